#pragma once
// Runs an encoder call and turns either of the encoder's exceptions into
// the text the recorder logs.
#include "capture/encoder/NVENCException.h"
#include "capture/encoder/TextureEncoder.h"
#include "foundation/text/String.h"

// True when `body` raised nothing; otherwise `failure` holds the text.
template <typename Body>
bool RunEncoderCall(Body&& body, String& failure) {
    try {
        body();
        return true;
    } catch (const Exception& exception) {
        failure = exception.Message();
    } catch (const NVENCException& exception) {
        failure = exception.what();
    }
    return false;
}

#pragma once
// The failure of an encoder session call: the message names the function,
// the text and the place of the check, "<function> : <text> at <file>:<line>",
// and the status is the encoder library's.
#include <exception>

#include "capture/encoderapi/NvEncodeApi.h"
#include "foundation/text/String.h"

class NVENCException : public std::exception {
public:
    NVENCException(String message, NVENCSTATUS errorCode) : message_(std::move(message)), errorCode_(errorCode) {}

    // `file` may be a path: only its last component goes into the message.
    static NVENCException makeNVENCException(const String& errorText, NVENCSTATUS errorCode, const char* function,
                                             const char* file, int line);

    const char* what() const noexcept override { return message_.c_str(); }
    NVENCSTATUS getErrorCode() const { return errorCode_; }

private:
    String message_;
    NVENCSTATUS errorCode_;
};

// Raises the failure with this place of the code. `function` is the
// qualified name, "NvEncoder::CreateEncoder".
#define NVENC_THROW_ERROR(function, errorText, errorCode) \
    throw NVENCException::makeNVENCException((errorText), (errorCode), (function), __FILE__, __LINE__)

// Makes a library call; any status but success raises with the call's own
// text, "<call> returned error <status>".
#define NVENC_API_CALL(function, call)                                                                      \
    do {                                                                                                    \
        const NVENCSTATUS callStatus = (call);                                                              \
        if (callStatus != NV_ENC_SUCCESS)                                                                   \
            NVENC_THROW_ERROR(function, String(#call " returned error ") + String(callStatus), callStatus); \
    } while (false)

#pragma once
// Reads texts aloud. The program keeps one instance for the whole run (the
// GUI makes it with its first label). When the engine cannot start, the
// object is not ready and every call does nothing. Speak and Stop may be
// called from any thread; they are serialised, and neither waits while
// the text is spoken.
#include <memory>
#include <mutex>

#include "foundation/text/String.h"
#include "platform/speech/SpeechEngine.h"

class TextToSpeech {
public:
    // Speaks through espeak-ng to the sound device.
    TextToSpeech();
    // Speaks through `engine`; a null engine is never ready.
    explicit TextToSpeech(std::unique_ptr<platform::SpeechEngine> engine);
    virtual ~TextToSpeech();
    TextToSpeech(const TextToSpeech&) = delete;
    TextToSpeech& operator=(const TextToSpeech&) = delete;

    // Cuts off whatever is being spoken, then starts speaking `text` as
    // plain text; an empty text only cuts off.
    virtual void Speak(String text);
    // Cuts off whatever is being spoken.
    virtual void Stop();

    bool IsReady() const { return ready_; }

private:
    std::mutex lock_;
    const std::unique_ptr<platform::SpeechEngine> engine_;
    const bool ready_;
};

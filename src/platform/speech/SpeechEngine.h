#pragma once
// A speech synthesiser as TextToSpeech drives it. espeak-ng serves the
// program; tests drive TextToSpeech with engines of their own.
#include <string>

namespace platform {

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Prepares the engine; false when it cannot speak. Called once.
    virtual bool Initialise() = 0;
    // Drops whatever is being spoken or waits to be spoken.
    virtual void Cancel() = 0;
    // Starts speaking plain text (no markup) and returns.
    virtual void Speak(const std::string& text) = 0;
};

}  // namespace platform

#pragma once
// Speech through espeak-ng. The library is one per process and initialised
// once, for one kind of output: to the sound device, where synthesis runs on
// the library's own thread and Speak returns at once, or into memory, where
// Speak synthesises on the calling thread and hands each piece of samples
// (16-bit mono) to a receiver. Every call into the library is serialised.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/speech/SpeechEngine.h"

namespace platform {

enum class SpeechOutput { SoundDevice, Memory };

using SpeechSamplesReceiver = std::function<void(const std::int16_t* samples, std::size_t count)>;

class EspeakEngine : public SpeechEngine {
public:
    explicit EspeakEngine(SpeechOutput output = SpeechOutput::SoundDevice,
                          SpeechSamplesReceiver receiver = {});
    ~EspeakEngine() override;

    // Initialises espeak-ng the first time; false when that failed or the
    // library was initialised for the other kind of output.
    bool Initialise() override;
    void Cancel() override;
    void Speak(const std::string& text) override;

    // Samples per second of the synthesised speech; 0 before Initialise.
    int SampleRate() const;

private:
    const SpeechOutput output_;
    SpeechSamplesReceiver receiver_;
};

}  // namespace platform

#include "platform/speech/EspeakEngine.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

// espeak-ng keeps one state per process and is not made for calls from
// several threads at once.
std::mutex g_libraryLock;

struct LibraryState {
    bool initialised = false;
    SpeechOutput output = SpeechOutput::SoundDevice;
    int sampleRate = 0;  // <= 0: initialisation failed
    // The receiver of the memory engine whose Speak runs now. Memory output
    // synthesises on the calling thread, within the lock, so the library's
    // callback reads it under that lock.
    SpeechSamplesReceiver* receiver = nullptr;
};

LibraryState& Library() {
    static LibraryState state;
    return state;
}

int ReceiveSamples(short* samples, int count, espeak_EVENT*) {
    // Called inside espeak_Synth, with g_libraryLock held by Speak.
    LibraryState& library = Library();
    if (samples && count > 0 && library.receiver && *library.receiver)
        (*library.receiver)(reinterpret_cast<const std::int16_t*>(samples), std::size_t(count));
    return 0;  // go on synthesising
}

}  // namespace

EspeakEngine::EspeakEngine(SpeechOutput output, SpeechSamplesReceiver receiver)
    : output_(output), receiver_(std::move(receiver)) {}

EspeakEngine::~EspeakEngine() = default;

bool EspeakEngine::Initialise() {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    LibraryState& library = Library();
    if (!library.initialised) {
        library.initialised = true;
        library.output = output_;
        const espeak_AUDIO_OUTPUT mode =
            output_ == SpeechOutput::Memory ? AUDIO_OUTPUT_SYNCHRONOUS : AUDIO_OUTPUT_PLAYBACK;
        library.sampleRate = espeak_Initialize(mode, 0, nullptr, 0);
        // Sound-device output plays on the library's own thread and hands
        // no samples out: no callback there.
        if (library.sampleRate > 0 && output_ == SpeechOutput::Memory)
            espeak_SetSynthCallback(ReceiveSamples);
    }
    return library.sampleRate > 0 && library.output == output_;
}

void EspeakEngine::Cancel() {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    if (Library().sampleRate > 0) espeak_Cancel();
}

void EspeakEngine::Speak(const std::string& text) {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    LibraryState& library = Library();
    if (library.sampleRate <= 0 || library.output != output_) return;
    library.receiver = &receiver_;
    // Plain text: no markup flag; the encoding is recognised (UTF-8, else
    // one character per byte).
    espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO, nullptr,
                 nullptr);
    library.receiver = nullptr;
}

int EspeakEngine::SampleRate() const {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    return Library().sampleRate > 0 ? Library().sampleRate : 0;
}

}  // namespace platform

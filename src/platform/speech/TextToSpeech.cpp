/*
 * Guards one speech engine with a lock, so that the cancel and the new text of one Speak cannot be
 * split by another thread's call.
 */
#include "platform/speech/TextToSpeech.h"

#include <utility>

#include "platform/speech/EspeakEngine.h"

TextToSpeech::TextToSpeech() : TextToSpeech(std::make_unique<platform::EspeakEngine>()) {}

// engine_ is declared before ready_ and so is already set when ready_ initialises it.
TextToSpeech::TextToSpeech(std::unique_ptr<platform::SpeechEngine> engine)
    : engine_(std::move(engine)), ready_(engine_ && engine_->Initialise()) {}

TextToSpeech::~TextToSpeech() = default;

void TextToSpeech::Speak(String text) {
    if (!ready_) return;
    std::lock_guard<std::mutex> hold(lock_);
    engine_->Cancel();
    if (!text.empty()) engine_->Speak(text);
}

void TextToSpeech::Stop() {
    if (!ready_) return;
    std::lock_guard<std::mutex> hold(lock_);
    engine_->Cancel();
}

/*
 * Keeps one shared speech object behind a mutex; readers get their own shared_ptr, so an object in
 * use outlives its replacement.
 */
#include "gui/widgets/Speech.h"

#include <mutex>

namespace {

std::mutex speechLock;
std::shared_ptr<TextToSpeech> speechObject;

}  // namespace

std::shared_ptr<TextToSpeech> GetTextToSpeech() {
    std::lock_guard lock(speechLock);
    return speechObject;
}

void SetTextToSpeech(std::shared_ptr<TextToSpeech> speech) {
    std::lock_guard lock(speechLock);
    speechObject = std::move(speech);
}

void EnsureTextToSpeech() {
    std::lock_guard lock(speechLock);
    if (!speechObject) speechObject = std::make_shared<TextToSpeech>();
}

#pragma once
// The program's one TextToSpeech, made by the first label. Any thread may
// read or set it.
#include <memory>

#include "platform/speech/TextToSpeech.h"

// Empty until made or set.
std::shared_ptr<TextToSpeech> GetTextToSpeech();
// Replaces it (tests set an engine of their own; empty lets the next label
// make the espeak-ng one).
void SetTextToSpeech(std::shared_ptr<TextToSpeech> speech);
// Makes the espeak-ng one when none is set yet.
void EnsureTextToSpeech();

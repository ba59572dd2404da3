#pragma once
// The other hand as the panels ask about it: a tree keeps the highlight a
// hand made while the other hand's thumb still rests on its touchpad. The
// VR document knows the hands (its controller controls, in device order)
// and answers once it has made one; the panels sit below it and ask here.
#include <cstdint>
#include <functional>

// True when the other hand of `device` rests its thumb on its touchpad.
using OtherHandTouchingQuery = std::function<bool(std::uint32_t device)>;

// Replaces the answer; empty for none. Any thread.
void SetOtherHandTouchingQuery(OtherHandTouchingQuery query);
// The answer for `device`; false while nobody answers. Any thread (the VR
// input thread).
bool IsOtherHandTouching(std::uint32_t device);

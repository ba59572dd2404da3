#pragma once
// Whether the main loop's pass draws a frame. A pass draws when anything
// asked for one (FrameDemand: input, a task, an animation), when something
// outside the asking runs (a headset, a recording, a capture device, passive
// stereo, a screenshot waiting), or when what the frame draws from is not
// what the last frame drew from (the draw settings, the lighting, the main
// view's camera, the window's size). Otherwise it waits for the window's
// next event, one display period at most, and the window keeps its picture.
// Main thread.
#include <glm/mat4x4.hpp>

#include <cstdint>

#include "gl/view/CurrentDrawSettings.h"
#include "volume/lighting/LightingSettings.h"

// What a frame draws from that changes without asking for a frame: a form,
// a server or a tool writes it from its own thread.
struct FrameInputs {
    const void* document = nullptr;
    CurrentDrawSettings settings;
    LightingSettings lighting;
    bool mainViewPublished = false;
    glm::dmat4 mainView{1.0};
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t screenshotCount = 0;

    static FrameInputs Now();
    // Every field alike, the draw settings byte for byte: a frame drawn
    // from either looks the same. A difference that does not show (a
    // negative zero) costs a frame, never a stale picture.
    bool operator==(const FrameInputs& other) const;
};

// Whether this pass draws; `handledInput` when it dispatched a message or a
// timer, which starts a settling period of frames.
bool FrameWanted(bool handledInput);
// Before a frame is drawn: what it draws from, for the next pass to
// compare. Taken before rather than after, so that whatever the frame
// itself changes (a camera's step, a view's placement) is drawn once more.
void NoteFrameDrawing();

// How long a pass that draws nothing waits for the window's next event.
constexpr int kIdleWaitMilliseconds = 16;

#pragma once
// The mask tool's two settings that the volume drawing reads every frame:
// how opaque the scan stays outside the mask, and the colour of the mask's
// edge. The tool writes them from the mouse input thread, so they are
// atomic values rather than guarded by a lock the drawing would wait on.
#include <atomic>

#include "foundation/text/Color.h"

// 0..1; the volume drawing raises it to the power 0.33.
extern std::atomic<float> MaskOpacity;
extern std::atomic<Color> MaskEdgeColor;

static_assert(std::atomic<float>::is_always_lock_free && std::atomic<Color>::is_always_lock_free,
              "the volume drawing reads the mask settings every frame and must never wait for the tool");

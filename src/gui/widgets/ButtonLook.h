#pragma once
// What push buttons and toggle buttons share in their look: the caption's
// offsets and placement flags, the bevelled face raised or pressed in, and
// the caption placed by those flags. Main thread for the drawing.
#include <atomic>
#include <cstdint>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"

class Control;

// Caption placement flags; 1 wins over 4 over 2, 8 over 0x10 over 0x20.
// The offsets are the caption's distances from the edges the flags name.
class CaptionPlacement {
public:
    static constexpr std::int32_t PlaceLeft = 0x1;
    static constexpr std::int32_t PlaceCentreX = 0x2;
    static constexpr std::int32_t PlaceRight = 0x4;
    static constexpr std::int32_t PlaceTop = 0x8;
    static constexpr std::int32_t PlaceBottom = 0x10;
    static constexpr std::int32_t PlaceCentreY = 0x20;

    std::atomic<std::int32_t> topOffset{2};
    std::atomic<std::int32_t> leftOffset{2};
    std::atomic<std::int32_t> rightOffset{2};
    std::atomic<std::int32_t> bottomOffset{2};
    std::atomic<std::int32_t> placement{PlaceCentreX | PlaceCentreY};

    // The caption in DefaultFont, in the colour, where the flags put it in a
    // control of w x h; nothing for an empty caption.
    void DrawCaption(const String& caption, Color colour, int w, int h) const;
};

namespace ButtonLook {

constexpr Color BevelLight{153, 153, 153, 255};
constexpr Color BevelDark{10, 10, 10, 255};
constexpr Color FaceReleased{51, 51, 51, 255};
constexpr Color FacePressed{86, 86, 86, 255};
constexpr Color FaceDisabled{24, 24, 24, 255};
constexpr Color CaptionDisabled{128, 128, 128, 255};

// The face filled, light edges top and left and dark ones (doubled) bottom
// and right; the disabled face when the control is disabled.
void DrawRaised(Control& control);
// Pressed in: the pressed face, the edge colours swapped and the inner dark
// line along the top and left.
void DrawPressed(Control& control);

}  // namespace ButtonLook

#pragma once
// The part of a control's frame that shows while the control draws. A
// scrolling control cuts its content to its visible area; a long list there
// would still draw every item each frame, only for the scissor to discard
// all but the few in view. While a DrawnArea is alive, the control's
// children lying wholly outside the area (widened by Margin, for items that
// draw a little beyond their own rectangle) are not drawn, expanded ones
// (an open drop-down list) excepted.
//
// Main thread only, like drawing: the area is the drawing thread's own and
// an inner area replaces the outer one until it ends.
#include <cstdint>

class Control;

class DrawnArea {
public:
    // Items drawing this far beyond their rectangle still draw all of it.
    static constexpr std::int32_t Margin = 32;

    // The rectangle in the control's frame (GUI units, y down).
    DrawnArea(const Control& control, int left, int top, int width, int height);
    ~DrawnArea();
    DrawnArea(const DrawnArea&) = delete;
    DrawnArea& operator=(const DrawnArea&) = delete;

    // Whether the child of `parent` is wholly outside the parent's area;
    // false when no area is set for that parent.
    static bool HidesChild(const Control& parent, const Control& child);

private:
    const Control* control;
    int left, top, right, bottom;
    const DrawnArea* outer;
};

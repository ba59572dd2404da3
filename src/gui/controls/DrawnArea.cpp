/*
 * Keeps the innermost visible rectangle per thread, each area remembering the one it replaced, so
 * scopes must end in reverse order of creation. HidesChild consults only that innermost area.
 */
#include "gui/controls/DrawnArea.h"

#include "gui/controls/Control.h"

namespace {

thread_local const DrawnArea* currentArea = nullptr;

}  // namespace

DrawnArea::DrawnArea(const Control& drawn, int leftValue, int topValue, int widthValue, int heightValue)
    : control(&drawn),
      left(leftValue - Margin),
      top(topValue - Margin),
      right(leftValue + widthValue + Margin),
      bottom(topValue + heightValue + Margin),
      outer(currentArea) {
    currentArea = this;
}

DrawnArea::~DrawnArea() { currentArea = outer; }

bool DrawnArea::HidesChild(const Control& parent, const Control& child) {
    const DrawnArea* area = currentArea;
    if (!area || area->control != &parent) return false;
    const int x = child.left, y = child.top;
    // With left 0 and width 100 the area runs from -32 to 132: a child starting at x 132 is
    // hidden, one at 131 is drawn.
    return x >= area->right || y >= area->bottom || x + child.width <= area->left || y + child.height <= area->top;
}

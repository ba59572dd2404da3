/*
 * Works out the minimum width from the button row and passes it to the window only when the limits
 * would change. The row is held weakly, so once it is destroyed the width falls back by itself.
 */
#include "app/shell/WindowMinimumSize.h"

#include "app/document/GLDocument.h"
#include "gl/window/MainWindow.h"
#include "gui/controls/Control.h"
#include "platform/window/GLWindow.h"

std::weak_ptr<Control> AreaOfInterestButtonRow;

namespace {

constexpr int kWidthWithoutRow = 910;
constexpr int kNarrowestWithRow = 912;
constexpr int kRowMargin = 40;

}  // namespace

int MinimumWindowWidth() {
    const std::shared_ptr<Control> row = AreaOfInterestButtonRow.lock();
    if (!PrimaryDocument || !row) return kWidthWithoutRow;
    // A row 900 wide gives 940; one 860 wide gives 900, which is raised to 912.
    const int width = row->GetWidth() + kRowMargin;
    return width > kNarrowestWithRow ? width : kNarrowestWithRow;
}

void UpdateMinimumWindowSize() {
    if (!GL::Window) return;
    const int width = MinimumWindowWidth();
    int currentWidth = 0, currentHeight = 0;
    GL::Window->GetMinimumSize(&currentWidth, &currentHeight);
    if (currentWidth == width && currentHeight == kMinimumWindowHeight) return;
    GL::Window->SetMinimumSize(width, kMinimumWindowHeight);
}

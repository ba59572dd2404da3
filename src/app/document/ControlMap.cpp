#include "app/document/ControlMap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gl/view/Viewport.h"
#include "gui/controls/Control.h"
#include "gui/root/HeadControl.h"

namespace {

// `left` and `top` are the control's parent's place in the root, GUI units.
void Describe(Control& control, const std::string& parentPath, double left, double top, std::string& text) {
    if (control.hidden) return;
    const std::string path = parentPath.empty() ? std::string(control.name) : parentPath + "." + control.name;
    left += control.GetLeft();
    top += control.GetTop();
    const float scaleX = GL::GetCellScaleX(), scaleY = GL::GetCellScaleY();
    text += path + "\t" + std::to_string(std::lround(left * scaleX)) + " " + std::to_string(std::lround(top * scaleY)) +
            " " + std::to_string(std::lround(control.GetWidth() * scaleX)) + " " +
            std::to_string(std::lround(control.GetHeight() * scaleY)) + "\n";
    for (const Control::ControlPtr& child : control.CopyChildren()) Describe(*child, path, left, top, text);
}

}  // namespace

std::string DescribeShownControls(Control& root, const std::shared_ptr<Control>& openMenu) {
    std::string text;
    // The root's own place is the window's origin.
    if (!root.hidden) {
        text += std::string(root.name) + "\t0 0 " + std::to_string(std::lround(root.GetWidth() * GL::GetCellScaleX())) +
                " " + std::to_string(std::lround(root.GetHeight() * GL::GetCellScaleY())) + "\n";
        for (const Control::ControlPtr& child : root.CopyChildren()) Describe(*child, root.name, 0, 0, text);
        // The menu's place is given in the root's units, as it is drawn.
        if (openMenu) Describe(*openMenu, root.name, 0, 0, text);
    }
    return text;
}

void WriteControlMapWhenAsked(Control& root) {
    static const char* const file = std::getenv(kControlMapVariable);
    if (!file || !*file) return;
    static std::string written;
    // Written after the frame drew the tree and the menu: a menu listed here
    // is on the screen.
    std::string text = DescribeShownControls(root, HeadControl::GetOpenMenu());
    if (text == written) return;
    const std::filesystem::path target(file);
    std::filesystem::path partial = target;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) return;
    }
    std::error_code error;
    std::filesystem::rename(partial, target, error);
    if (!error) written = std::move(text);
}

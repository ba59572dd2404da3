#pragma once
// A root as the program's document is one: a HeadControl that draws no
// background of its own, and that records every handler of its own that
// runs (the root must never take a click itself).
#include <string>
#include <vector>

#include "gui/root/HeadControl.h"

namespace guitest {

class RecordingDocument : public HeadControl {
public:
    void DrawBackground(const Color&) override {}

    void OnMouseMove(MouseEventArgs& e) override { Record("Move", e); }
    void OnLeftClick(MouseEventArgs& e) override { Record("LeftClick", e); }
    void OnRightClick(MouseEventArgs& e) override { Record("RightClick", e); }
    void OnMiddleClick(MouseEventArgs& e) override { Record("MiddleClick", e); }
    void OnLeftDrag(MouseEventArgs& e) override { Record("LeftDrag", e); }
    void OnRightDrag(MouseEventArgs& e) override { Record("RightDrag", e); }
    void OnMiddleDrag(MouseEventArgs& e) override { Record("MiddleDrag", e); }
    void OnMouseWheel(MouseEventArgs& e) override { Record("Wheel", e); }

    std::vector<std::string> handlers;
    MouseEventArgs lastEvent;

private:
    void Record(const char* handler, const MouseEventArgs& e) {
        handlers.push_back(handler);
        lastEvent = e;
    }
};

}  // namespace guitest

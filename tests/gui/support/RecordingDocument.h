#pragma once
// A root as the program's document is one: a HeadControl that draws no
// background of its own, and that records every handler of its own that
// runs (the root must never take a click itself).
#include <string>
#include <vector>

#include "gui/root/HeadControl.h"
#include "gui/support/RecordingMouseHandlers.h"

namespace guitest {

class RecordingDocument : public RecordingMouseHandlers<HeadControl> {
public:
    void DrawBackground(const Color&) override {}

    std::vector<std::string> handlers;
    MouseEventArgs lastEvent;

private:
    void Record(const char* handler, MouseEventArgs& e) override {
        handlers.push_back(handler);
        lastEvent = e;
    }
};

}  // namespace guitest

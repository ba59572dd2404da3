#pragma once
// Holds every control below a control while its children are cleared, and
// lets them go only when the keeper goes. Clearing runs under DrawLock (the
// relayout), and the last release of a tile's picture on a thread without a
// context posts its deletion to the render task queue, which must never
// happen under DrawLock: the keeper is made before the lock and so outlives
// it.
#include <vector>

#include "gui/controls/Control.h"

class SubtreeKeeper {
public:
    SubtreeKeeper() = default;
    explicit SubtreeKeeper(Control& root) { Keep(root); }
    // Adds the control's children, and theirs, to what is held.
    void Keep(Control& root) {
        for (const Control::ControlPtr& child : root.CopyChildren()) {
            held_.push_back(child);
            Keep(*child);
        }
    }

private:
    std::vector<Control::ControlPtr> held_;
};

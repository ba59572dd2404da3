#pragma once
// Stand-in children for layout tests, of the two kinds a layout meets: one
// that keeps its own size when placed (as a label or a button does) and one
// that takes the rectangle it is offered. Both remember what they were
// offered and how Show was last called.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

#include "gui/controls/Control.h"
#include "gui/layouts/LinePlacement.h"

// Failure messages show boxes as (top, left, width x height).
inline void PrintTo(const Box& b, std::ostream* out) {
    *out << "(top " << b.top << ", left " << b.left << ", " << b.width << " x " << b.height << ")";
}

namespace guitest {

inline Box BoxOf(const Control& c) { return Box{c.top, c.left, c.width, c.height}; }

enum class Kind { KeepsSize, TakesSize };

class StandIn : public Control {
public:
    StandIn(Kind kind, int width, int height) : Control(Name(kind), 0, 0, width, height), kind_(kind) {}

    void SetBounds(int t, int l, int w, int h) override {
        offered = Box{t, l, w, h};
        if (kind_ == Kind::TakesSize) {
            Control::SetBounds(t, l, w, h);
        } else {
            SetTop(t);
            SetLeft(l);
        }
    }

    void Show(bool bringToFront) override {
        lastShowBringsToFront = bringToFront;
        Control::Show(bringToFront);
    }

    std::optional<Box> offered;
    std::optional<bool> lastShowBringsToFront;

private:
    static String Name(Kind kind) { return kind == Kind::KeepsSize ? "KeepsSize" : "TakesSize"; }

    Kind kind_;
};

inline std::shared_ptr<StandIn> Keeps(int width, int height) {
    return std::make_shared<StandIn>(Kind::KeepsSize, width, height);
}

inline std::shared_ptr<StandIn> Takes(int width, int height) {
    return std::make_shared<StandIn>(Kind::TakesSize, width, height);
}

}  // namespace guitest

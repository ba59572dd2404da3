#pragma once
// An empty control of a fixed size that leaves a gap in a layout. It never
// draws and never changes size (SetBounds still moves it), so one spacer
// may stand in several layouts at once: each pass only moves it.
#include "gui/controls/Control.h"

template <int W, int H>
class Spacer : public Control {
public:
    explicit Spacer(String name) : Control(std::move(name), 0, 0, W, H) {}

    void Update() override {}
    void Draw() override {}
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
};

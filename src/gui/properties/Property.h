#pragma once
// One row of a property grid: a key label (200 wide, right-aligned) beside
// a value label (500 wide, left-aligned; a longer value shows its start and
// "...", the whole value as the tooltip). The row always takes the
// preferred size of its two labels, whatever size it is offered.
#include <memory>

#include "gui/widgets/Panel.h"

class Label;

class Property : public Panel {
public:
    static constexpr int KeyWidth = 200;
    static constexpr int ValueWidth = 500;

    Property(String name, String key, String value);
    ~Property() override;

    // At (top, left) with the labels' preferred size; the requested size is
    // ignored.
    void SetBounds(int top, int left, int width, int height) override;

    std::shared_ptr<Label> keyLabel;
    std::shared_ptr<Label> valueLabel;
};

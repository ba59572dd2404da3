#pragma once
// The layouts filled after construction by appending children (AddChild):
// rows and columns, equal cells, and rows that wrap.
#include <atomic>
#include <cstdint>

#include "gui/layouts/AutoLayout.h"
#include "gui/layouts/LinePlacement.h"

// Each child in turn is offered what its predecessors left of the length;
// the layout takes the sum of the lengths by the largest breadth.
class LineLayout : public AutoLayout {
public:
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

protected:
    LineLayout(String name, Axis axis);

private:
    const Axis axis_;
};

// Left to right.
class HorizontalLayout : public LineLayout {
public:
    HorizontalLayout();
};

// Top to bottom.
class VerticalLayout : public LineLayout {
public:
    VerticalLayout();
};

// Equal cells `gap` apart; a cell follows the length its predecessor took.
// Without children a pass only takes the offered rectangle, and the
// preferred length is -gap.
class EqualLayout : public AutoLayout {
public:
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    std::atomic<std::int32_t> gap;

protected:
    EqualLayout(String name, Axis axis, int gap);

private:
    const Axis axis_;
};

class EqualHorizontalLayout : public EqualLayout {
public:
    explicit EqualHorizontalLayout(int gap);
};

class EqualVerticalLayout : public EqualLayout {
public:
    EqualVerticalLayout();
};

// Rows that wrap, from (0, 0) of the frame it is given: its own top and left
// are stored but not used as origin. Its width becomes the right end of the
// longest row; the preferred size is the children's right and bottom ends,
// so its own height carries no meaning.
class DynamicLayout : public AutoLayout {
public:
    DynamicLayout();
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    std::atomic<std::int32_t> gap{0};
};

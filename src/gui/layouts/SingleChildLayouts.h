#pragma once
// The layouts that wrap one child: fixed, stretched and aligned cells. Each
// stands for its child where a caller asks for the control (GetShared), and
// places only the first child; without one, it places nothing.
#include <atomic>
#include <cstdint>

#include "gui/layouts/AutoLayout.h"

class SingleChildLayout : public AutoLayout {
public:
    // The wrapped child; empty when there is none.
    ControlPtr GetShared() override;

protected:
    SingleChildLayout(String name, const ControlPtr& child);

    // Moves the layout to (top, left); the first child gets the offered
    // size, or its preferred size in a kept direction, and the layout takes
    // the child's resulting size. Without a child the size stays as it was.
    void PlaceKeeping(int top, int left, int width, int height, bool keepWidth, bool keepHeight);
    // As above, but the offered size is forced on the child in a stretched
    // direction first, so even a child that keeps its size fills the cell.
    void PlaceStretching(int top, int left, int width, int height, bool stretchWidth, bool stretchHeight);
};

// The child's preferred width and the offered height. Its size changes
// only through SetBounds.
class FixedWidthLayout : public SingleChildLayout {
public:
    explicit FixedWidthLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    void SetWidth(int value) override;
};

// The offered width and the child's preferred height.
class FixedHeightLayout : public SingleChildLayout {
public:
    explicit FixedHeightLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    void SetHeight(int value) override;
};

// The child's preferred size in both directions.
class FixedSizeLayout : public SingleChildLayout {
public:
    explicit FixedSizeLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    void SetWidth(int value) override;
    void SetHeight(int value) override;
};

// Fills the offered width. It prefers a width of 16 whatever its child, so a
// column of them takes its width from its other rows.
class StretchHorizontalLayout : public SingleChildLayout {
public:
    explicit StretchHorizontalLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
};

class StretchVerticalLayout : public SingleChildLayout {
public:
    explicit StretchVerticalLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    int GetHeight() override;
};

class StretchFullLayout : public SingleChildLayout {
public:
    explicit StretchFullLayout(const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;
};

// Moves its child to a side or the middle of the cell. The whole cell is
// offered to the child, so only a child that keeps its own size (or sits in
// a fixed layout) is really aligned. Without a flag in a direction the
// layout takes the child's size in that direction, with one it keeps the
// cell's.
class AlignLayout : public SingleChildLayout {
public:
    static constexpr int Top = 1;
    static constexpr int Bottom = 2;
    static constexpr int Left = 4;
    static constexpr int Right = 8;
    static constexpr int CenterHorizontal = 0x10;
    static constexpr int CenterVertical = 0x20;

    AlignLayout(int alignment, const ControlPtr& child);
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    std::atomic<std::int32_t> alignment;
};

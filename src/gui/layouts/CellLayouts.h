#pragma once
// The layouts whose children sit in named cells, given at construction:
// four quadrants, content with its right and bottom bars, and the priority
// splits, which give the named child its preferred size and the other
// children what remains. Empty children are left out of the child list.
//
// The priority layouts read every child after placing it, so they need all
// of them: an empty one is a programming error.
#include <atomic>
#include <cstdint>

#include "gui/layouts/AutoLayout.h"
#include "gui/layouts/LinePlacement.h"

// Four equal cells `gap` apart; empty cells are skipped.
class QuadLayout : public AutoLayout {
public:
    QuadLayout(const ControlPtr& upperLeft, const ControlPtr& upperRight, const ControlPtr& lowerLeft,
               const ControlPtr& lowerRight, int gap);
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    const ControlPtr upperLeft;
    const ControlPtr upperRight;
    const ControlPtr lowerLeft;
    const ControlPtr lowerRight;
    std::atomic<std::int32_t> gap;

protected:
    QuadLayout(String name, const ControlPtr& upperLeft, const ControlPtr& upperRight, const ControlPtr& lowerLeft,
               const ControlPtr& lowerRight, int gap);

    // The four cells from the column widths and the row heights.
    void PlaceQuadrants(int top, int left, int leftWidth, int rightWidth, int upperHeight, int lowerHeight);
};

// The content takes what the right bar, the bottom bar and their corner
// leave; the bars keep their preferred breadth (the larger of the bar's and
// the corner's).
class ContentLayout : public QuadLayout {
public:
    ContentLayout(const ControlPtr& content, const ControlPtr& right, const ControlPtr& bottom,
                  const ControlPtr& corner, int gap);
    void SetBounds(int top, int left, int width, int height) override;
};

// Two children along an axis: the second keeps its preferred length, the
// first gets the rest, `gap` apart.
class PriorityPairLayout : public AutoLayout {
public:
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    const ControlPtr first;
    const ControlPtr second;
    std::atomic<std::int32_t> gap;

protected:
    PriorityPairLayout(String name, Axis axis, const ControlPtr& first, const ControlPtr& second, int gap);

private:
    const Axis axis_;
};

// The right child keeps its preferred width.
class RightPriorityLayout : public PriorityPairLayout {
public:
    RightPriorityLayout(const ControlPtr& leftChild, const ControlPtr& rightChild, int gap);
};

// The lower child keeps its preferred height.
class BottomPriorityLayout : public PriorityPairLayout {
public:
    BottomPriorityLayout(const ControlPtr& upperChild, const ControlPtr& lowerChild, int gap);
};

// The centre child keeps its preferred width; the two outer children share
// the rest equally.
class CenterPriorityLayout : public AutoLayout {
public:
    CenterPriorityLayout(const ControlPtr& leftChild, const ControlPtr& centreChild, const ControlPtr& rightChild);
    void SetBounds(int top, int left, int width, int height) override;
    int GetWidth() override;
    int GetHeight() override;

    const ControlPtr leftChild;
    const ControlPtr centreChild;
    const ControlPtr rightChild;
    std::atomic<std::int32_t> gap{4};
};

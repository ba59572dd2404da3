#pragma once
// One row of the structure tree: two side boxes that switch the row's
// structure (and everything below it) on the left and right body side, the
// connector columns of its ancestors, an expand arrow and the name. Rows
// are made anew on every build of the tree; nobody keeps one.
//
// Threads: the row and cell handlers run on the mouse input thread and
// change the element registry's highlight and visibility (which guard
// themselves) and the node's expanded flag (NodeFlags.h); an expand asks
// the tree for a rebuild, which runs on the main thread. Drawing runs on
// the main thread.
#include <cstdint>
#include <memory>

#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"

class CheckBox;
class HierarchyControl;
class HierarchyNode;
class HorizontalLayout;
class TextureHandle;

class HierarchyItemControl : public Panel {
public:
    // Expanded and collapsed icons.
    static constexpr int ExpandedPicture = 125;
    static constexpr int CollapsedPicture = 127;

    // The row's cells; each keeps a weak link to its row.
    class ChildVerticalBar : public Control {
    public:
        explicit ChildVerticalBar(bool blankValue);
        void OnDraw() override;
        void OnMouseEnter() override;
        void OnMouseLeave() override;
        void OnMouseMove(MouseEventArgs& e) override;
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;
        void OnMouseWheel(MouseEventArgs& e) override;

        const bool blank;
        std::weak_ptr<HierarchyItemControl> row;
    };

    class ChildArrow : public Control {
    public:
        ChildArrow(std::int32_t relativeDepthValue, bool topLevelValue, bool lastChildValue, bool hasChildrenValue,
                   bool expandedValue);
        ~ChildArrow() override;
        void OnDraw() override;
        void OnMouseEnter() override;
        void OnMouseLeave() override;
        void OnMouseMove(MouseEventArgs& e) override;
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;
        void OnMouseWheel(MouseEventArgs& e) override;

        const std::int32_t relativeDepth;
        const bool topLevel, lastChild, hasChildren, expanded;
        const std::int32_t iconSize;
        std::weak_ptr<HierarchyItemControl> row;

    private:
        std::unique_ptr<TextureHandle> collapsedIcon_;
        std::unique_ptr<TextureHandle> expandedIcon_;
    };

    class ChildLabel : public Label {
    public:
        ChildLabel(String labelName, int widthValue, String textValue, HierarchyNode* nodeValue);
        void OnDraw() override;
        void OnMouseEnter() override;
        void OnMouseLeave() override;
        void OnMouseMove(MouseEventArgs& e) override;
        void OnLeftClick(MouseEventArgs& e) override;
        void OnRightClick(MouseEventArgs& e) override;
        // The text colour: link blue under the mouse or while the structure
        // is highlighted, the structure's colour while it is shown (grey for
        // black), white otherwise.
        Color LabelColour();

        HierarchyNode* const node;
        std::weak_ptr<HierarchyItemControl> row;
    };

    static const Color LinkBlue;
    static const Color ShownBlackGrey;

    explicit HierarchyItemControl(String rowName);
    ~HierarchyItemControl() override;

    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnLeftClick(MouseEventArgs& e) override;
    void OnRightClick(MouseEventArgs& e) override;
    void OnLeftDrag(MouseEventArgs& e) override;
    void OnRightDrag(MouseEventArgs& e) override;
    void OnMouseWheel(MouseEventArgs& e) override;
    // Flips the node's expanded flag and emits HierarchyChanged.
    virtual void ToggleExpanded();

    // Builds the row for a node of a tree whose hidden root has that depth.
    // Once, after the row is shared.
    void Initialize(HierarchyNode* nodeValue, std::uint16_t baseDepth);
    // A side box changed: its side of the node's subtree follows the box.
    // A node without a structure has unbound boxes; its subtree then takes
    // the box's own state.
    void OnCheckChanged(const std::shared_ptr<CheckBox>& box);
    void SetTree(const std::shared_ptr<HierarchyControl>& tree);

    HierarchyNode* GetNode() const { return node_; }
    std::shared_ptr<CheckBox> GetLeftBox() const { return leftBox_; }
    std::shared_ptr<CheckBox> GetRightBox() const { return rightBox_; }
    // The cells in row order after the boxes: the connector columns, the
    // arrow and the label.
    std::vector<std::shared_ptr<Control>> GetCells() const { return cells_; }

    // Keeps the tree the node belongs to alive while the row lives (the
    // runtime-object tree is replaced on every group change).
    std::shared_ptr<const void> treeOwner;

private:
    std::shared_ptr<HorizontalLayout> rowLayout_;
    HierarchyNode* node_ = nullptr;
    std::shared_ptr<CheckBox> leftBox_;
    std::shared_ptr<CheckBox> rightBox_;
    std::vector<std::shared_ptr<Control>> cells_;
    std::weak_ptr<HierarchyControl> tree_;
};

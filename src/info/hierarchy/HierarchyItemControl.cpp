/*
 * Makes one tree row and turns mouse input on it into changes of colour, visibility, selection,
 * highlight or expansion. The row must already be held by a shared pointer when it is initialised,
 * because its boxes and cells get weak pointers to it. The bar and arrow cells pass their clicks
 * on to the row. An expansion change does not alter the row: it flips the node's flag and signals,
 * and the tree control then builds new rows. Visibility and highlight live in the structures and
 * are announced by their own signals.
 */
#include "info/hierarchy/HierarchyItemControl.h"

#include <algorithm>
#include <vector>

#include "anatomy/reference/HierarchyNode.h"
#include "foundation/logging/Log.h"
#include "gl/textures/TextureManager.h"
#include "gui/colour/ColorForm.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Menu.h"
#include "info/hierarchy/HierarchyControl.h"
#include "info/hierarchy/HierarchyState.h"
#include "info/hierarchy/NodeFlags.h"
#include "info/shared/InfoSlots.h"
#include "info/shared/StructureLabelColour.h"
#include "platform/input/Cursors.h"
#include "platform/input/VirtualKeys.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

const Color HierarchyItemControl::LinkBlue = StructureLinkBlue;
// The leading :: is needed: inside the class's scope the bare name would mean the member being
// initialised.
const Color HierarchyItemControl::ShownBlackGrey = ::ShownBlackGrey;

namespace {

// Cell widths and row heights are multiples of this; 16 stands in until a font is there.
int LineUnit() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

// False for a node without a parent, so a root never counts as a last child.
bool IsLastChild(const HierarchyNode* node) {
    return node->parent && !node->parent->children.empty() && node->parent->children.back() == node;
}

// The structure's own name wins; the node's name serves when there is no structure uid or its name
// is empty.
String DisplayName(const HierarchyNode* node) {
    if (node->elementUid != 0) {
        const String name = Element::FindOrCreate(node->elementUid)->GetName();
        if (!name.empty()) return name;
    }
    return node->name;
}

}  // namespace

HierarchyItemControl::HierarchyItemControl(String rowName) : Panel(std::move(rowName), 0, 0, 200, LineUnit()) {
    drawBorder = false;
    drawBackground = false;
    clip = false;
    margin = 0;
}

HierarchyItemControl::~HierarchyItemControl() = default;

// Kept weakly: the tree owns its rows, and a strong pointer back would keep both alive for ever.
void HierarchyItemControl::SetTree(const std::shared_ptr<HierarchyControl>& tree) { tree_ = tree; }

// Runs inside the build, which holds the expansion lock while the node's flag is read. The cells
// are added in the order they appear: the two boxes, the ancestor bars, the arrow, the label.
void HierarchyItemControl::Initialize(HierarchyNode* nodeValue, std::uint16_t baseDepth) {
    rowLayout_ = std::make_shared<HorizontalLayout>();
    node_ = nodeValue;
    const String displayName = DisplayName(node_);
    SetText(displayName);

    const std::shared_ptr<HierarchyItemControl> self = SharedAs<HierarchyItemControl>();
    const std::weak_ptr<HierarchyItemControl> weak = self;
    leftBox_ = std::make_shared<CheckBox>("LeftCheck", 0, 0);
    rightBox_ = std::make_shared<CheckBox>("RightCheck", 0, 0);
    // The boxes work directly on the structure's two flags. A row without a structure leaves them
    // unbound, and OnCheckChanged passes their state to the subtree.
    if (Element* structure = node_->element) {
        leftBox_->Bind(AtomicField(structure->shownLeft), false);
        rightBox_->Bind(AtomicField(structure->shownRight), false);
    }
    // The row owns the boxes, so a strong capture in their signal would make a cycle.
    for (const auto& box : {leftBox_, rightBox_})
        box->changed.connect([weak](std::shared_ptr<CheckBox> sender, bool) {
            if (const auto row = weak.lock()) row->OnCheckChanged(sender);
        });

    // Outermost ancestor first: column k continues the line of the ancestor
    // at level k while it has siblings further down.
    std::vector<std::shared_ptr<ChildVerticalBar>> bars;
    // With base depth 1, a node of depth 4 has ancestors of depth 3, 2 and 1; only depth 3 exceeds
    // 2, so it gets one bar. An ancestor that is a last child gives a blank bar, as its line has
    // ended.
    for (HierarchyNode* above = node_->parent; above; above = above->parent)
        if (above->depth > baseDepth + 1) bars.push_back(std::make_shared<ChildVerticalBar>(IsLastChild(above)));
    std::reverse(bars.begin(), bars.end());

    const bool topLevel = node_->depth <= baseDepth + 1;
    // The arrow gets the expansion state as of now; a later change shows when the rebuild makes a
    // new arrow.
    auto arrow = std::make_shared<ChildArrow>(node_->depth - baseDepth, topLevel, IsLastChild(node_),
                                              node_->hasChildren != 0, IsNodeExpanded(node_));
    const int labelWidth = (DefaultFont ? DefaultFont->GetTextWidth(displayName) : 0) + 20;
    auto label = std::make_shared<ChildLabel>("LabelText", labelWidth, displayName, node_);

    rowLayout_->AddChild(std::make_shared<FixedSizeLayout>(leftBox_));
    rowLayout_->AddChild(std::make_shared<FixedSizeLayout>(rightBox_));
    for (const auto& bar : bars) {
        bar->row = weak;
        cells_.push_back(bar);
        rowLayout_->AddChild(std::make_shared<FixedSizeLayout>(bar));
    }
    arrow->row = weak;
    cells_.push_back(arrow);
    rowLayout_->AddChild(std::make_shared<FixedSizeLayout>(arrow));
    label->row = weak;
    cells_.push_back(label);
    rowLayout_->AddChild(std::make_shared<FixedHeightLayout>(label));

    SetContent(rowLayout_);
    SetHeight(GetHeight());
    Relayout();
}

// The flag is flipped before the signal, since the rebuild that the signal asks for reads it.
void HierarchyItemControl::ToggleExpanded() {
    FlipNodeExpanded(node_);
    HierarchyChanged()();
}

void HierarchyItemControl::OnMouseEnter() {
    Element* structure = node_ ? node_->element : nullptr;
    if (!node_) return;
    // Still on the same node with its highlight in place: only the cursor is set, which spares
    // clearing and signalling again. If something else has cleared the structure's highlight, the
    // full path runs.
    if (node_->uid == HoveredHierarchyUid() && (!structure || structure->highlighted)) {
        platform::SetMouseCursor(platform::kArrowCursor);
        return;
    }
    HoveredHierarchyUid() = node_->uid;
    Element::ClearHighlights(false);
    // Highlights the node's whole subtree, after the old highlights are cleared and before the
    // change is announced.
    node_->HighlightRecursive();
    ElementHighlightChanged()();
    platform::SetMouseCursor(platform::kArrowCursor);
}

void HierarchyItemControl::OnMouseLeave() {
    HoveredHierarchyUid() = 0;
    Element::ClearHighlights(false);
    ElementHighlightChanged()();
}

// The modifiers are tried in the order Alt, Shift, Control. Alt on a row without a structure does
// nothing, while Control on a row without a structure uid falls through to expanding. The event is
// consumed in each case.
void HierarchyItemControl::OnLeftClick(MouseEventArgs& e) {
    if (e.consumed || !node_) return;
    Element* structure = node_->element;
    if (e.altKey) {
        if (structure)
            if (const std::shared_ptr<ColorForm> form = TheColorForm)
                form->Open(structure->ColorField(), [structure](Color colour) { structure->SetColor(colour); });
    } else if (e.shiftKey) {
        // Shows both sides only when neither box is ticked; with one or both ticked it hides both,
        // for the whole subtree.
        const bool show = !leftBox_->IsChecked() && !rightBox_->IsChecked();
        node_->SetVisibleRecursive(true, true, show, show, true);
        ElementVisibilityChanged()();
    } else if (e.controlKey && node_->elementUid != 0) {
        Log("Info Item: Info Item Clicked - URL=" + String(node_->elementUid));
        // Without the hook the click is only logged.
        if (const auto select = GetInfoHooks().setSelectedElement) select(node_->elementUid);
    } else if (node_->hasChildren) {
        ToggleExpanded();
    }
    e.consumed = true;
}

void HierarchyItemControl::OnRightClick(MouseEventArgs& e) {
    if (e.consumed || !node_) return;
    const String scope = "Info Item: Info Item Right Clicked (Text=" + GetText() + ")";
    LogBegin(scope);
    // The menu maker expects a node with a structure: other rows get none.
    if (node_->element)
        if (const auto make = GetInfoHooks().makeElementMenu)
            if (const std::shared_ptr<Menu> menu = make(node_)) menu->Show(true);
    // Consumed even when no menu came up, so the click goes no further.
    e.consumed = true;
    LogEnd(scope);
}

// A button that has just been released during a drag counts as a click, so a small movement
// between press and release does not lose it. The right button works the same way.
void HierarchyItemControl::OnLeftDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.leftButton && e.leftChanged) OnLeftClick(e);
}

void HierarchyItemControl::OnRightDrag(MouseEventArgs& e) {
    if (!e.consumed && !e.rightButton && e.rightChanged) OnRightClick(e);
}

// The row does not scroll itself; the wheel goes to the tree, and is dropped when the tree is
// gone.
void HierarchyItemControl::OnMouseWheel(MouseEventArgs& e) {
    if (e.consumed) return;
    if (const std::shared_ptr<HierarchyControl> tree = tree_.lock()) tree->OnMouseWheel(e);
}

void HierarchyItemControl::OnCheckChanged(const std::shared_ptr<CheckBox>& box) {
    if (!box || !node_) return;
    // A structure row's box has written the structure's flag already; a row
    // without a structure gives its subtree the box's own state.
    const bool left = box == leftBox_;
    const bool value = box->IsChecked();
    // The first two arguments choose the side, the next two give its state: unticking the right
    // box passes false, true, false, false, so the left side stays untouched.
    node_->SetVisibleRecursive(left, !left, value, value, true);
    if (!node_->element) ElementVisibilityChanged()();
}

// --- Cells ---

namespace {

// Holds the row for as long as the handler runs, so it cannot be destroyed halfway; a cell whose
// row is gone ignores the event.
template <class Handler>
void ToRow(const std::weak_ptr<HierarchyItemControl>& row, Handler handler) {
    if (const auto r = row.lock()) handler(*r);
}

}  // namespace

HierarchyItemControl::ChildVerticalBar::ChildVerticalBar(bool blankValue)
    : Control("ChildVerticalBar", 0, 0, LineUnit(), LineUnit()), blank(blankValue) {}

void HierarchyItemControl::ChildVerticalBar::OnMouseEnter() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseEnter(); });
}
void HierarchyItemControl::ChildVerticalBar::OnMouseLeave() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseLeave(); });
}
void HierarchyItemControl::ChildVerticalBar::OnMouseMove(MouseEventArgs&) {}
void HierarchyItemControl::ChildVerticalBar::OnLeftClick(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnLeftClick(e); });
}
void HierarchyItemControl::ChildVerticalBar::OnRightClick(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnRightClick(e); });
}
void HierarchyItemControl::ChildVerticalBar::OnMouseWheel(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnMouseWheel(e); });
}

// A top-level arrow is one line unit wide, a nested one two, leaving room for the branch line. The
// icon is four less than the unit but at least 16: a unit of 24 gives 20, a unit of 18 gives 16.
HierarchyItemControl::ChildArrow::ChildArrow(std::int32_t relativeDepthValue, bool topLevelValue,
                                             bool lastChildValue, bool hasChildrenValue, bool expandedValue)
    : Control("ChildArrow", 0, 0, topLevelValue ? LineUnit() : 2 * LineUnit(), LineUnit()),
      relativeDepth(relativeDepthValue),
      topLevel(topLevelValue),
      lastChild(lastChildValue),
      hasChildren(hasChildrenValue),
      expanded(expandedValue),
      iconSize(std::max(LineUnit() - 4, 16)),
      collapsedIcon_(TextureManager::Instance().GetResource(CollapsedPicture)),
      expandedIcon_(TextureManager::Instance().GetResource(ExpandedPicture)) {}

HierarchyItemControl::ChildArrow::~ChildArrow() = default;

void HierarchyItemControl::ChildArrow::OnMouseEnter() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseEnter(); });
}
void HierarchyItemControl::ChildArrow::OnMouseLeave() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseLeave(); });
}
void HierarchyItemControl::ChildArrow::OnMouseMove(MouseEventArgs&) {}
void HierarchyItemControl::ChildArrow::OnLeftClick(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnLeftClick(e); });
}
void HierarchyItemControl::ChildArrow::OnRightClick(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnRightClick(e); });
}
void HierarchyItemControl::ChildArrow::OnMouseWheel(MouseEventArgs& e) {
    ToRow(row, [&e](HierarchyItemControl& r) { r.OnMouseWheel(e); });
}

HierarchyItemControl::ChildLabel::ChildLabel(String labelName, int widthValue, String textValue,
                                             HierarchyNode* nodeValue)
    : Label(std::move(labelName), 0, 0, widthValue, std::move(textValue), Label::AlignLeft), node(nodeValue) {}

// Worked out on every draw, so a change of the structure or the mouse position shows without a
// rebuild.
Color HierarchyItemControl::ChildLabel::LabelColour() {
    return StructureLabelColour(node ? node->element : nullptr, IsMouseOver());
}

void HierarchyItemControl::ChildLabel::OnDraw() { DrawText(LabelColour()); }

void HierarchyItemControl::ChildLabel::OnMouseEnter() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseEnter(); });
}
void HierarchyItemControl::ChildLabel::OnMouseLeave() {
    ToRow(row, [](HierarchyItemControl& r) { r.OnMouseLeave(); });
}
void HierarchyItemControl::ChildLabel::OnMouseMove(MouseEventArgs&) {}
// Unlike the bars and the arrow, the label does not pass clicks to the row itself; it leaves the
// event unconsumed.
void HierarchyItemControl::ChildLabel::OnLeftClick(MouseEventArgs&) {}
void HierarchyItemControl::ChildLabel::OnRightClick(MouseEventArgs&) {}

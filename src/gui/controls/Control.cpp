// Construction, the tree, geometry, hit testing, paths, text and tooltip.
#include "gui/controls/Control.h"

#include <algorithm>

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"

Control::Control(String controlName) : name(std::move(controlName)) {}

Control::Control(String controlName, int topValue, int leftValue, int widthValue, int heightValue)
    : name(std::move(controlName)) {
    // The rectangle goes through the setters, so a negative size becomes 0.
    Control::SetTop(topValue);
    Control::SetLeft(leftValue);
    Control::SetWidth(widthValue);
    Control::SetHeight(heightValue);
}

Control::~Control() = default;

Control::ControlPtr Control::GetShared() { return shared_from_this(); }

void Control::ClearChildren() {
    // The loop walks a copy, so the child list is not locked while the children empty their own
    // subtrees.
    for (const ControlPtr& child : CopyChildren()) child->ClearChildren();
    UseChildren::ClearChildren();
}

// The control itself, not what GetShared answers: a control that answers an
// inner control there (a picture thumbnail its picture) still enters its
// parent whole.
void Control::AddToParent(const ControlPtr& parent) { parent->AddChild(shared_from_this()); }

void Control::AddChild(const ControlPtr& child) { UseChildren::AddChild(child); }

void Control::RemoveChild(const ControlPtr& child) { UseChildren::RemoveChild(child); }

bool Control::HasChild(const ControlPtr& child) const {
    std::lock_guard lock(ChildListLock);
    return std::find(children.begin(), children.end(), child) != children.end();
}

// Takes the event by value, so the caller's event stays in the parent's frame. A control at left
// 100, top 50 turns the point (130, 60) into (30, 10).
MouseEventArgs Control::ToOwnFrame(MouseEventArgs e) const {
    e.x -= left;
    e.y -= top;
    return e;
}

// Searches depth first and front to back, so where siblings overlap the topmost wins; the control
// itself is tried last.
Control::ControlPtr Control::GetControlAt(const MouseEventArgs& e) {
    const MouseEventArgs own = ToOwnFrame(e);
    // Only children whose own rectangle is hit are asked, so the part of a
    // child outside this control is never found. A child the mouse input
    // thread moves away between its hit test and its own search finds
    // nothing; the search then goes on rather than losing the point.
    for (const ControlPtr& child : CopyChildren())
        if (child && !child->hidden && child->HitTest(own))
            if (ControlPtr found = child->GetControlAt(own)) return found;
    // The hidden test is needed beside HitTest, which answers true for an alwaysHit control even
    // when it is hidden. GetShared lets a control that stands for an inner one report that one.
    if (!hidden && HitTest(e)) return GetShared();
    return nullptr;
}

// A hidden control stops the walk for its whole subtree, so a MatrixForm that is hidden counts no
// updates here. The control's own OnUpdate runs before its children's.
void Control::Update() {
    if (hidden) return;
    OnUpdate();
    for (const ControlPtr& child : CopyChildren()) child->Update();
}

bool Control::IsMouseOver() { return GetMouseOver().get() == this; }

// Expects the point in the parent's frame. alwaysHit is tested first and so overrides both hidden
// and consumed. With left 10 and width 20, x from 10 to 30 hits.
bool Control::HitTest(const MouseEventArgs& e) {
    if (alwaysHit) return true;
    if (hidden || e.consumed) return false;
    // Both edges count: the right and bottom edge belong to the control.
    return top <= e.y && e.y <= top + height && left <= e.x && e.x <= left + width;
}

bool Control::IsExpanded() { return false; }

bool Control::ChildHitTest(const MouseEventArgs& e) {
    const MouseEventArgs own = ToOwnFrame(e);
    const ChildList list = CopyChildren();
    return std::any_of(list.begin(), list.end(), [&](const ControlPtr& child) { return child->HitTest(own); });
}

// Searches the whole subtree and counts the control itself, unlike HasChild, which looks at direct
// children only.
bool Control::Contains(const ControlPtr& control) {
    if (control.get() == this) return true;
    const ChildList list = CopyChildren();
    return std::any_of(list.begin(), list.end(), [&](const ControlPtr& child) { return child->Contains(control); });
}

void Control::PreviewMouseEvent(MouseEventArgs&) {}

// Sets the present rectangle again through the virtual SetBounds, so an override there can place
// its content anew; DrawLock keeps Draw from walking the children meanwhile.
void Control::Relayout() {
    std::lock_guard lock(DrawLock);
    SetBounds(top, left, width, height);
}

void Control::SetBounds(int topValue, int leftValue, int widthValue, int heightValue) {
    SetTop(topValue);
    SetLeft(leftValue);
    SetWidth(widthValue);
    SetHeight(heightValue);
}

void Control::OnUpdate() {}

int Control::GetRight() { return left + width; }

int Control::GetBottom() { return top + height; }

void Control::SetHidden(bool hide) {
    if (hide)
        Hide();
    else
        Show(false);
}

void Control::Hide() { hidden = true; }

void Control::Show(bool bringToFront) {
    hidden = false;
    if (bringToFront) BringToFront();
}

bool Control::IsHidden() { return hidden; }

void Control::Disable() { disabled = true; }

void Control::Enable() { disabled = false; }

void Control::SetTop(int value) { top = value; }

void Control::SetPosition(int topValue, int leftValue) {
    SetTop(topValue);
    SetLeft(leftValue);
}

void Control::SetLeft(int value) { left = value; }

void Control::SetWidth(int value) { width = std::max(value, 0); }

void Control::SetHeight(int value) { height = std::max(value, 0); }

int Control::GetTop() { return top; }

int Control::GetLeft() { return left; }

int Control::GetWidth() { return width; }

int Control::GetHeight() { return height; }

// The target is not used here; it is there for overrides whose offset depends on which child is
// meant.
MouseEventArgs Control::ToChildEvent(MouseEventArgs e, const ControlPtr&) { return ToOwnFrame(e); }

String Control::GetPathTo(const ControlPtr& target) {
    if (target.get() == this) return name;
    for (const ControlPtr& child : CopyChildren()) {
        // An empty answer means the target is not in that child's subtree. Once it is found, each
        // level puts its own name in front: "ButtonOK", then "VolumeForm.ButtonOK".
        const String path = child->GetPathTo(target);
        if (!path.empty()) return name + "." + path;
    }
    return String();
}

String Control::GetBoundsText() {
    String bounds("(");
    bounds += String(int(left)) + "x" + String(int(top)) + ", " + String(int(width)) + "x" + String(int(height));
    bounds += ")";
    return bounds;
}

void Control::Focus() { SetFocused(GetShared()); }

// Clears the focus whichever control has it, not just when this one does.
void Control::ClearFocus() { SetFocused(nullptr); }

void Control::SetTooltip(String value) {
    std::lock_guard lock(tooltipLock);
    tooltip = std::move(value);
}

String Control::GetTooltip() {
    std::lock_guard lock(tooltipLock);
    return tooltip;
}

int Control::GetTooltipDelay() { return 1; }

bool Control::ShowsTooltipWhilePressed() { return false; }

// Returns a copy made under the lock, so the caller's string is unaffected by a later SetText on
// another thread.
String Control::GetText() const {
    std::lock_guard lock(textLock);
    return text;
}

void Control::SetText(String value) {
    std::lock_guard lock(textLock);
    text = std::move(value);
}

Control::ControlPtr Control::GetFocused() { return GetFocusControl(); }

void Control::SetFocused(const ControlPtr& control) { SetFocusControl(control); }

Control::ControlPtr Control::GetMouseOver() { return GetMouseOverControl(); }

// Strictly greater, so controls with equal keys have no order between them and a stable sort
// leaves them as MoveToFront placed them.
bool Control::CompareZOrder(const ControlPtr& a, const ControlPtr& b) { return a->zOrder > b->zOrder; }

// The chain must come in empty, because a non-empty chain is the sign that the target was found.
// For a button in a form in the document, the innermost call puts in the button, then the form and
// the document are appended as the recursion returns.
void Control::GetAncestors(const ControlPtr& root, const ControlPtr& target, Chain& chain) {
    if (target == root) {
        chain.insert(chain.begin(), root);
        return;
    }
    for (const ControlPtr& child : root->CopyChildren()) {
        GetAncestors(child, target, chain);
        if (!chain.empty()) {
            chain.push_back(root);
            return;
        }
    }
}

MouseEventArgs Control::ToDescendantEvent(MouseEventArgs e, const Chain& chain, const ControlPtr& target) {
    // The chain is stored target first, so it is walked backwards from the root. Stopping before
    // the target leaves the point in the frame HitTest expects: with the document at 0, 0 and a
    // form at left 100, top 50, (130, 60) becomes (30, 10) for a button in the form.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (*it == target) break;
        e = (*it)->ToChildEvent(e, target);
    }
    return e;
}

namespace {

// The sum of one coordinate over the control and its ancestors up to the
// document; false without a document.
template <typename Part>
bool SumOverAncestors(const Control::ControlPtr& control, Part part, int& sum) {
    const Control::ControlPtr document = GetLockedDocument();
    if (!document) return false;
    Control::Chain chain;
    Control::GetAncestors(document, control, chain);
    // The sum includes the control's own coordinate. A control that is not below the document
    // leaves the chain empty, giving a sum of 0 and still true.
    sum = 0;
    for (const Control::ControlPtr& c : chain) sum += part(*c);
    return true;
}

}  // namespace

int Control::GetAbsoluteLeft(const ControlPtr& control) {
    int sum = 0;
    if (!SumOverAncestors(control, [](Control& c) { return c.GetLeft(); }, sum)) return 0;
    // The second eye's cell of passive stereo lies one GUI width to the right.
    if (GL::StereoMode == 1 && GL::CurrentCell == GL::PackCell(1, 0)) sum += GL::ScaledCellWidth;
    return sum;
}

int Control::GetAbsoluteTopInverted(const ControlPtr& control) {
    int sum = 0;
    if (!SumOverAncestors(control, [](Control& c) { return c.GetTop(); }, sum)) return 0;
    // With a cell height of 600, a form at top 50 and a button in it at top 10, the sum is 60 and
    // the result 540.
    return GL::ScaledCellHeight - sum;
}

int Control::GetAbsoluteBottomInverted(const ControlPtr& control) {
    // The bottom edge lies below the top, so counting upwards it is the smaller value: a top of
    // 540 and a height of 20 give 520.
    return GetAbsoluteTopInverted(control) - control->GetHeight();
}

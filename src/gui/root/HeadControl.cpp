// The root's life, the standard forms, the hooks and the visibility stack.
#include "gui/root/HeadControl.h"

#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"

namespace {

// Hooks are set at start-up and in tests, and read on the mouse input thread.
std::mutex hookLock;
std::function<Control::ControlPtr()> openMenuSource;
HeadControl::InputThreadHooks inputThreadHooks;
std::map<int, HeadControl::StandardFormMaker> standardFormMakers;

// Returns a copy so that the hooks run without hookLock; a hook that sets hooks itself would
// otherwise block on a lock its own thread holds.
HeadControl::InputThreadHooks CopyInputThreadHooks() {
    std::lock_guard hold(hookLock);
    return inputThreadHooks;
}

}  // namespace

HeadControl::HeadControl() : Control("Doc", 0, 0, GL::WindowWidth, GL::WindowHeight) {
    drawBackground = true;
    // The start hook receives the root while its constructor is still running, so this stays the
    // last step.
    StartInputThread();
}

// The stop hook runs in the destructor's body, while the root's members still exist.
HeadControl::~HeadControl() { StopInputThread(); }

void HeadControl::StartInputThread() {
    const InputThreadHooks hooks = CopyInputThreadHooks();
    if (hooks.start) hooks.start(*this);
}

void HeadControl::StopInputThread() {
    const InputThreadHooks hooks = CopyInputThreadHooks();
    if (hooks.stop) hooks.stop(*this);
}

void HeadControl::SetInputThreadHooks(InputThreadHooks hooks) {
    std::lock_guard hold(hookLock);
    inputThreadHooks = std::move(hooks);
}

void HeadControl::SetOpenMenuSource(std::function<ControlPtr()> source) {
    std::lock_guard hold(hookLock);
    openMenuSource = std::move(source);
}

namespace {

// The control is held weakly, so the record alone does not keep it alive; once it is gone,
// GetOpenList returns null and DrawOpenList skips the callback.
struct OpenList {
    std::weak_ptr<Control> control;
    std::function<void()> draw;
};

std::mutex openListLock;
OpenList openList;

}  // namespace

void HeadControl::SetOpenList(const ControlPtr& control, std::function<void()> draw) {
    std::lock_guard hold(openListLock);
    openList = OpenList{control, std::move(draw)};
}

void HeadControl::ClearOpenList(const Control* control) {
    std::lock_guard hold(openListLock);
    const ControlPtr current = openList.control.lock();
    // Clears the record only if it belongs to this control or its control is gone. When list B has
    // replaced list A, a late ClearOpenList for A leaves B registered.
    if (!current || current.get() == control) openList = OpenList{};
}

Control::ControlPtr HeadControl::GetOpenList() {
    std::lock_guard hold(openListLock);
    return openList.control.lock();
}

void HeadControl::DrawOpenList() {
    std::function<void()> draw;
    {
        std::lock_guard hold(openListLock);
        if (openList.control.expired()) return;
        // Copied under the lock and called after it is released, so the callback may set or clear
        // the open list itself.
        draw = openList.draw;
    }
    if (draw) draw();
}

Control::ControlPtr HeadControl::GetOpenMenu() {
    std::function<ControlPtr()> source;
    {
        std::lock_guard hold(hookLock);
        source = openMenuSource;
    }
    return source ? source() : nullptr;
}

// A second maker for the same place replaces the first, and an empty one removes the entry.
void HeadControl::RegisterStandardForm(int place, StandardFormMaker maker) {
    std::lock_guard hold(hookLock);
    if (maker)
        standardFormMakers[place] = std::move(maker);
    else
        standardFormMakers.erase(place);
}

std::map<int, HeadControl::StandardFormMaker> HeadControl::RegisteredStandardForms() {
    std::lock_guard hold(hookLock);
    return standardFormMakers;
}

void HeadControl::AfterStartup() {}

void HeadControl::ReservedHook() {}

void HeadControl::AfterMouseEvent(MouseEventArgs&) {}

bool HeadControl::HitTest(const MouseEventArgs&) { return true; }

void HeadControl::HideAllChildren() {
    // The loop walks a copy from the last child to the first, so a Hide that alters the child list
    // does not disturb it.
    const ChildList list = CopyChildren();
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->Hide();
}

void HeadControl::GetVisibility(VisibilityMap& map) {
    for (const ControlPtr& child : CopyChildren()) map[child] = child->hidden;
}

// The flags are set directly, not through Hide and Show, so restoring brings
// nothing to the front.
void HeadControl::SetVisibility(VisibilityMap& map) {
    for (const ControlPtr& child : CopyChildren()) {
        const auto saved = map.find(child);
        // A child added since the map was filled has no entry and keeps its flag; entries of
        // children that have left are ignored.
        if (saved != map.end()) child->hidden = saved->second;
    }
}

void HeadControl::PushVisibility() {
    VisibilityMap map;
    // The map is filled before rootLock is taken, so the lock covers only the push.
    GetVisibility(map);
    std::lock_guard hold(rootLock);
    visibilityStack.push_back(std::move(map));
}

// Undoes the latest PushVisibility, and does nothing on an empty stack. The map is moved out under
// rootLock and applied after its release; children hidden since the push reappear if they were
// visible then.
void HeadControl::PopVisibility() {
    VisibilityMap map;
    {
        std::lock_guard hold(rootLock);
        if (visibilityStack.empty()) return;
        map = std::move(visibilityStack.back());
        visibilityStack.pop_back();
    }
    SetVisibility(map);
}

std::size_t HeadControl::VisibilityDepth() const {
    std::lock_guard hold(rootLock);
    return visibilityStack.size();
}

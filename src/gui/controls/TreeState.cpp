#include "gui/controls/TreeState.h"

#include <utility>

std::recursive_mutex ChildListLock;
HandOffRecursiveMutex DrawLock;
std::recursive_mutex DocumentLock;
std::atomic<std::uint8_t> GuiOpacity{255};

namespace {

std::shared_ptr<Control> LockedDocument;

// One small lock for the two weak references and the event copy: each is
// held only for a copy, never while calling out.
std::mutex stateLock;
std::weak_ptr<Control> MouseOverControl;
std::weak_ptr<Control> FocusControl;
MouseEventArgs CurrentMouseEvent(0, 0, 0);

std::atomic<double> HoverStartTime{0};

std::shared_ptr<Control> Read(const std::weak_ptr<Control>& reference) {
    std::lock_guard lock(stateLock);
    return reference.lock();
}

void Write(std::weak_ptr<Control>& reference, const std::shared_ptr<Control>& control) {
    std::lock_guard lock(stateLock);
    reference = control;
}

}  // namespace

std::shared_ptr<Control> GetLockedDocument() {
    std::lock_guard lock(DocumentLock);
    return LockedDocument;
}

void SetLockedDocument(std::shared_ptr<Control> document) {
    // The old root may be the last holder of its tree: it is released after
    // the unlock, so no control's destructor runs under DocumentLock.
    std::shared_ptr<Control> previous;
    {
        std::lock_guard lock(DocumentLock);
        previous = std::exchange(LockedDocument, std::move(document));
    }
}

std::shared_ptr<Control> GetMouseOverControl() { return Read(MouseOverControl); }

void SetMouseOverControl(const std::shared_ptr<Control>& control) { Write(MouseOverControl, control); }

std::shared_ptr<Control> GetFocusControl() { return Read(FocusControl); }

void SetFocusControl(const std::shared_ptr<Control>& control) { Write(FocusControl, control); }

double GetHoverStartTime() { return HoverStartTime.load(); }

void SetHoverStartTime(double milliseconds) { HoverStartTime.store(milliseconds); }

MouseEventArgs GetCurrentMouseEvent() {
    std::lock_guard lock(stateLock);
    return CurrentMouseEvent;
}

void SetCurrentMouseEvent(const MouseEventArgs& event) {
    std::lock_guard lock(stateLock);
    CurrentMouseEvent = event;
}

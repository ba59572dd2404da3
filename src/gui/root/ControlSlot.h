#pragma once
// One shared control that the main thread sets and the mouse input thread
// reads: a reader gets either the old or the new control, whole, and keeps
// it alive while it uses it.
#include <memory>
#include <mutex>
#include <utility>

class Control;

class ControlSlot {
public:
    std::shared_ptr<Control> Get() const {
        std::lock_guard hold(lock_);
        return control_;
    }

    // The control that leaves the slot is released after the unlock, so its
    // destructor never runs under the lock.
    void Set(std::shared_ptr<Control> control) {
        std::lock_guard hold(lock_);
        control_.swap(control);
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<Control> control_;
};

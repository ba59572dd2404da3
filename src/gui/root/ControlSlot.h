#pragma once
// One shared object that one thread sets and another reads (the main thread
// and the mouse input thread): a reader gets either the old or the new
// object, whole, and keeps it alive while it uses it.
#include <memory>
#include <mutex>
#include <utility>

class Control;

template <typename T>
class SharedSlot {
public:
    std::shared_ptr<T> Get() const {
        std::lock_guard hold(lock_);
        return object_;
    }

    // The object that leaves the slot is released after the unlock, so its
    // destructor never runs under the lock.
    void Set(std::shared_ptr<T> object) {
        std::lock_guard hold(lock_);
        object_.swap(object);
    }

private:
    mutable std::mutex lock_;
    std::shared_ptr<T> object_;
};

using ControlSlot = SharedSlot<Control>;

#pragma once
// A child list shared between the drawing thread and the mouse input thread.
// Every operation takes ChildListLock (re-entrant); walkers take a copy and
// walk it without the lock, so a handler may change the list meanwhile.
// Entries leaving the list are released after the lock is given up, so no
// destructor runs under it.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/controls/TreeState.h"

template <typename T>
class UseChildren {
public:
    using Child = std::shared_ptr<T>;
    using ChildList = std::vector<Child>;

    // Appends at the back: the bottom-most child.
    void AddChild(Child child) {
        std::lock_guard lock(ChildListLock);
        children.push_back(std::move(child));
    }

    // Removes every entry equal to the child; whether any was.
    bool RemoveChild(const Child& child) {
        ChildList removed;
        std::lock_guard lock(ChildListLock);
        return TakeOut(child, removed);
    }

    // When the child was in the list, it becomes the front (topmost) one.
    void MoveToFront(const Child& child) {
        ChildList removed;
        std::lock_guard lock(ChildListLock);
        if (TakeOut(child, removed)) children.insert(children.begin(), child);
    }

    // When the child was in the list, it becomes the back one.
    void MoveToBack(const Child& child) {
        ChildList removed;
        std::lock_guard lock(ChildListLock);
        if (TakeOut(child, removed)) children.push_back(child);
    }

    Child GetFirst() const {
        std::lock_guard lock(ChildListLock);
        return children.empty() ? Child() : children.front();
    }

    // Stable: children that compare equal keep their order. Lists are laid
    // out far more often than they change, so an ordered list is only checked.
    template <typename Compare>
    void SortChildren(Compare compare) {
        std::lock_guard lock(ChildListLock);
        if (std::is_sorted(children.begin(), children.end(), compare)) return;
        std::stable_sort(children.begin(), children.end(), compare);
    }

    void ClearChildren() {
        ChildList removed;
        std::lock_guard lock(ChildListLock);
        removed.swap(children);
    }

    ChildList CopyChildren() const {
        std::lock_guard lock(ChildListLock);
        return children;
    }

protected:
    UseChildren() = default;
    ~UseChildren() = default;

    // Front first. Guarded by ChildListLock.
    ChildList children;

private:
    // Moves every entry equal to the child into `removed`; the caller's
    // `removed` outlives its lock guard.
    bool TakeOut(const Child& child, ChildList& removed) {
        const auto end = std::stable_partition(children.begin(), children.end(),
                                               [&](const Child& c) { return c != child; });
        if (end == children.end()) return false;
        removed.assign(std::make_move_iterator(end), std::make_move_iterator(children.end()));
        children.erase(end, children.end());
        return true;
    }
};

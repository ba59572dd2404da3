#pragma once
// The child list of a tree node with its recursive lock. Lists are copied
// under the lock and walked without it, so filing threads wait for readers
// no longer than a copy. A node may call into its children while holding
// its list lock, never into its parent: locks are taken parent first.
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

template <class Child>
class DicomChildList {
public:
    using Pointer = std::shared_ptr<Child>;

    std::vector<Pointer> Copy() const {
        std::lock_guard guard(lock);
        return items;
    }
    std::size_t Count() const {
        std::lock_guard guard(lock);
        return items.size();
    }
    // Empty when `index` is past the end.
    Pointer At(std::size_t index) const {
        std::lock_guard guard(lock);
        return index < items.size() ? items[index] : nullptr;
    }
    void Reserve(std::size_t count) {
        std::lock_guard guard(lock);
        items.reserve(count);
    }
    void Append(Pointer child) {
        std::lock_guard guard(lock);
        items.push_back(std::move(child));
    }
    // The children are released after the lock: releasing the last hold of
    // a subtree runs every destructor below it.
    void Clear() {
        std::vector<Pointer> dropped;
        std::lock_guard guard(lock);
        dropped.swap(items);
    }

    // The first child `matches` accepts, or, when there is none, the one
    // `create` makes, appended; `created` tells which. `create` runs without
    // the lock: making a node files its first file and classifies it, which
    // decodes a picture, and readers of the list must not wait for that. The
    // new node is complete (first file filed) before anyone can see it. The
    // search is made again under the lock before the append, so two threads
    // filing the first files of one new node end with one node: the later
    // one's node is dropped and it gets the winner. The caller announces a
    // new node after this returns, unlocked.
    template <class Matches, class Create>
    Pointer FindOrCreate(Matches&& matches, Create&& create, bool& created) {
        created = false;
        if (Pointer found = FindLocked(matches)) return found;
        Pointer made = create();
        std::lock_guard guard(lock);
        if (Pointer found = FindLocked(matches)) return found;
        items.push_back(made);
        created = true;
        return made;
    }

    // Files into the child `matches` accepts through `addTo`, or makes one
    // with `create` (FindOrCreate) and hands it to `announce` once the lock
    // is released. A node made but dropped for another thread's twin is
    // forgotten and the file goes to the twin. True when a child was made.
    template <class Matches, class Create, class Announce, class AddTo>
    bool AddToChild(Matches&& matches, Create&& create, Announce&& announce, AddTo&& addTo) {
        bool created = false;
        const Pointer child = FindOrCreate(matches, create, created);
        if (created)
            announce(child);
        else
            addTo(*child);
        return created;
    }

    // The first child of a copy of the list that `matches` accepts.
    template <class Matches>
    Pointer Find(Matches&& matches) const {
        for (const Pointer& child : Copy())
            if (matches(*child)) return child;
        return nullptr;
    }

    // The first non-empty answer of `ask` over a copy of the list, in order;
    // empty when every child answers empty.
    template <class Ask>
    auto FirstAnswer(Ask&& ask) const -> decltype(ask(std::declval<Child&>())) {
        for (const Pointer& child : Copy())
            if (auto answer = ask(*child)) return answer;
        return nullptr;
    }

    // For work on the list itself (sorting, classifying) under the lock.
    std::recursive_mutex& Mutex() const { return lock; }
    std::vector<Pointer>& ItemsLocked() { return items; }
    const std::vector<Pointer>& ItemsLocked() const { return items; }

private:
    template <class Matches>
    Pointer FindLocked(Matches&& matches) const {
        std::lock_guard guard(lock);
        for (const Pointer& child : items)
            if (matches(*child)) return child;
        return nullptr;
    }

    mutable std::recursive_mutex lock;
    std::vector<Pointer> items;
};

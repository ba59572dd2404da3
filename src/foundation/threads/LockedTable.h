#pragma once
// A process-wide table that start-up fills, or replaces whole, while other
// threads read it: every use holds the table's lock for as long as it runs.
#include <mutex>
#include <utility>

template <typename Value>
class LockedTable {
public:
    // Calls `use` with the table under its lock and gives back what it returns.
    template <typename Use>
    decltype(auto) With(Use&& use) {
        std::lock_guard<std::mutex> hold(lock_);
        return std::forward<Use>(use)(value_);
    }

    // Swaps `replacement` in; the old contents are destroyed after the lock
    // is let go, so that readers wait only for the swap.
    void Replace(Value replacement) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            std::swap(value_, replacement);
        }
    }

    Value Copy() {
        std::lock_guard<std::mutex> hold(lock_);
        return value_;
    }

private:
    std::mutex lock_;
    Value value_{};
};

// The one table of type `Value` that `Owner` names, never destroyed: readers
// may still ask while the process exits.
template <typename Owner, typename Value>
LockedTable<Value>& ProcessTable() {
    static LockedTable<Value>* const table = new LockedTable<Value>();
    return *table;
}

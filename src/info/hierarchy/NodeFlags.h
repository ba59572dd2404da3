#pragma once
// The expanded flag of a tree node, read and written whole: the rows flip
// it on the mouse input thread while the main thread builds rows from it.
// HierarchyNode's own walks (collapse, expand to a depth, reveal, save and
// restore the expansion) read and write it plainly, on whichever thread
// loads a hierarchy or an information document: every such walk, every
// flip and every build of rows holds the expansion lock. Nothing is posted
// and no signal is emitted under it; a build takes it inside the render
// task queue's drain.
#include <atomic>
#include <cstdint>
#include <mutex>

#include "anatomy/reference/HierarchyNode.h"

inline bool IsNodeExpanded(HierarchyNode* node) { return std::atomic_ref<std::uint8_t>(node->expanded).load() != 0; }

inline void SetNodeExpanded(HierarchyNode* node, bool value) {
    std::atomic_ref<std::uint8_t>(node->expanded).store(value ? 1 : 0);
}

// The lock of every tree's expanded flags (see above).
inline std::mutex& NodeExpansionLock() {
    static std::mutex lock;
    return lock;
}

// Flips the flag under the expansion lock; the new value.
inline bool FlipNodeExpanded(HierarchyNode* node) {
    std::lock_guard hold(NodeExpansionLock());
    return (std::atomic_ref<std::uint8_t>(node->expanded).fetch_xor(1) ^ 1) != 0;
}

#pragma once
// The expanded flag of a tree node, read and written whole: the rows flip
// it on the mouse input thread while the main thread builds rows from it.
#include <atomic>
#include <cstdint>

#include "anatomy/reference/HierarchyNode.h"

inline bool IsNodeExpanded(HierarchyNode* node) { return std::atomic_ref<std::uint8_t>(node->expanded).load() != 0; }

inline void SetNodeExpanded(HierarchyNode* node, bool value) {
    std::atomic_ref<std::uint8_t>(node->expanded).store(value ? 1 : 0);
}

// Flips the flag; the new value.
inline bool FlipNodeExpanded(HierarchyNode* node) {
    return (std::atomic_ref<std::uint8_t>(node->expanded).fetch_xor(1) ^ 1) != 0;
}

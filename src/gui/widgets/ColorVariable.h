#pragma once
// A caller's Color variable that a widget writes on the mouse input thread
// while the main thread reads it to draw. Color is four plain bytes with no
// alignment of its own, so each byte is loaded and stored whole; a reader
// between two channel stores may see the old and the new colour mixed for
// one frame, never a torn byte.
#include <atomic>

#include "foundation/text/Color.h"

inline Color LoadColor(const Color* variable) {
    Color* v = const_cast<Color*>(variable);
    return Color(std::atomic_ref<uint8_t>(v->r).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->g).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->b).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->a).load(std::memory_order_relaxed));
}

inline void StoreColor(Color* variable, const Color& value) {
    std::atomic_ref<uint8_t>(variable->r).store(value.r, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->g).store(value.g, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->b).store(value.b, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->a).store(value.a, std::memory_order_relaxed);
}

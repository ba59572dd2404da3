#pragma once
// A caller's Color variable that a widget writes on the mouse input thread
// while the main thread reads it to draw. A variable on a four-byte boundary
// (one declared alignas(4), as an element's colour is) is loaded and stored
// as one word, so a reader sees the old or the new colour, never a mix.
// Color itself has no alignment, so any other variable is loaded and stored
// byte by byte: a reader between two channel stores may then see the old
// and the new colour mixed for one frame, never a torn byte. A variable is
// always accessed the same way, since its address decides.
#include <atomic>
#include <cstdint>

#include "foundation/text/Color.h"

namespace colorvariable {

inline bool IsWholeWord(const Color* variable) {
    return reinterpret_cast<std::uintptr_t>(variable) % std::atomic_ref<Color>::required_alignment == 0;
}

}  // namespace colorvariable

inline Color LoadColor(const Color* variable) {
    Color* v = const_cast<Color*>(variable);
    if (colorvariable::IsWholeWord(v)) return std::atomic_ref<Color>(*v).load(std::memory_order_relaxed);
    return Color(std::atomic_ref<uint8_t>(v->r).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->g).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->b).load(std::memory_order_relaxed),
                 std::atomic_ref<uint8_t>(v->a).load(std::memory_order_relaxed));
}

inline void StoreColor(Color* variable, const Color& value) {
    if (colorvariable::IsWholeWord(variable)) {
        std::atomic_ref<Color>(*variable).store(value, std::memory_order_relaxed);
        return;
    }
    std::atomic_ref<uint8_t>(variable->r).store(value.r, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->g).store(value.g, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->b).store(value.b, std::memory_order_relaxed);
    std::atomic_ref<uint8_t>(variable->a).store(value.a, std::memory_order_relaxed);
}

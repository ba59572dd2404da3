#pragma once
// What a slider or a check box is bound to: a plain variable, a field of a
// live record (read through Read, written through Update, so nobody points
// into the locked record), or an atomic. An accessor is two plain function
// pointers and a context: making and rebinding one allocates nothing, so
// forms may rebind their controls every frame.
//
// Threads: the owner rebinds on the main thread while the mouse input
// thread reads and writes through the binding, so the binding itself sits
// behind a small lock; the value is read and written outside it.
#include <atomic>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "gl/view/LiveRecord.h"

template <class T>
struct FieldAccessor {
    T (*read)(void* context) = nullptr;
    void (*write)(void* context, T value) = nullptr;
    void* context = nullptr;

    bool IsBound() const { return read && write && context; }
    bool operator==(const FieldAccessor&) const = default;
};

// A plain variable that other threads read and write whole.
template <class T>
FieldAccessor<T> VariableField(T* variable) {
    if (!variable) return {};
    return {[](void* c) { return std::atomic_ref<T>(*static_cast<T*>(c)).load(); },
            [](void* c, T value) { std::atomic_ref<T>(*static_cast<T*>(c)).store(value); }, variable};
}

template <class T>
FieldAccessor<T> AtomicField(std::atomic<T>& value) {
    return {[](void* c) { return static_cast<std::atomic<T>*>(c)->load(); },
            [](void* c, T v) { static_cast<std::atomic<T>*>(c)->store(v); }, &value};
}

// A field of a live record, e.g. LiveField<&CurrentDrawSettings::VolumeUsePreInt>(CurrentSettings).
template <auto Member, class Record>
auto LiveField(LiveRecord<Record>& record) {
    using T = std::remove_cvref_t<decltype(std::declval<Record&>().*Member)>;
    return FieldAccessor<T>{
        [](void* c) { return static_cast<LiveRecord<Record>*>(c)->Read([](const Record& r) { return r.*Member; }); },
        [](void* c, T value) {
            static_cast<LiveRecord<Record>*>(c)->Update([value](Record& r) { r.*Member = value; });
        },
        &record};
}

template <class T>
class BoundField {
public:
    void Bind(FieldAccessor<T> accessor) {
        std::lock_guard hold(lock_);
        accessor_ = accessor;
    }
    FieldAccessor<T> Get() const {
        std::lock_guard hold(lock_);
        return accessor_;
    }
    bool IsBound() const { return Get().IsBound(); }
    // Empty while unbound.
    std::optional<T> Read() const {
        const FieldAccessor<T> accessor = Get();
        if (!accessor.IsBound()) return std::nullopt;
        return accessor.read(accessor.context);
    }
    // False while unbound.
    bool Write(T value) const {
        const FieldAccessor<T> accessor = Get();
        if (!accessor.IsBound()) return false;
        accessor.write(accessor.context, value);
        return true;
    }

private:
    mutable std::mutex lock_;
    FieldAccessor<T> accessor_;
};

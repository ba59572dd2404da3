#include "gl/view/CurrentDrawSettings.h"

#include <algorithm>
#include <optional>
#include <type_traits>

#include "gl/view/DrawSettingsFields.h"
#include "gl/view/LiveDrawSettings.h"

std::recursive_mutex DrawSettingsLock;
std::atomic<float> TransitionSeconds{5.0f};

namespace {

template <class T>
struct BlendScalar {
    using type = std::conditional_t<std::is_floating_point_v<T>, T, void>;
};
template <glm::length_t L, class V, glm::qualifier Q>
struct BlendScalar<glm::vec<L, V, Q>> {
    using type = std::conditional_t<std::is_floating_point_v<V>, V, void>;
};

// Only floating-point scalars and vectors can blend; the visitors below are
// instantiated for every field type, so they test this before doing sums.
template <class T>
constexpr bool IsBlendable = !std::is_void_v<typename BlendScalar<T>::type>;

// The running transition: where it started and, while it runs, where it
// goes; a finished transition drops its target. It is kept out of the record
// so that the record stays a plain value, and it is touched only under
// DrawSettingsLock.
CurrentDrawSettings TransitionStart;
std::optional<CurrentDrawSettings> TransitionTarget;

void CopyNumericFields(const CurrentDrawSettings& from, CurrentDrawSettings& to) {
    ForEachDrawSettingsField([&](const auto& field) {
        if (field.group == TransitionGroup::Blended) field.Of(to) = field.Of(from);
    });
}

void CopyFlagFields(const CurrentDrawSettings& from, CurrentDrawSettings& to) {
    ForEachDrawSettingsField([&](const auto& field) {
        using T = std::decay_t<decltype(field.Of(from))>;
        if (field.group == TransitionGroup::Switched) field.Of(to) = field.Of(from);
        if constexpr (std::is_same_v<T, bool>) {
            if (field.group == TransitionGroup::SwitchedOff) field.Of(to) = false;
        }
    });
}

}  // namespace

void CurrentDrawSettings::SetDefaults() {
    const bool spareMode = SpareMode;
    *this = CurrentDrawSettings();
    ClipSphereRadius = 0.0f;
    SpareMode = spareMode;
}

CurrentDrawSettings& CurrentDrawSettings::operator+=(const CurrentDrawSettings& other) {
    ForEachDrawSettingsField([&](const auto& field) {
        using T = std::decay_t<decltype(field.Of(*this))>;
        if constexpr (IsBlendable<T>) {
            if (field.group == TransitionGroup::Blended) field.Of(*this) += field.Of(other);
        }
    });
    return *this;
}

CurrentDrawSettings& CurrentDrawSettings::operator*=(float factor) {
    ForEachDrawSettingsField([&](const auto& field) {
        using T = std::decay_t<decltype(field.Of(*this))>;
        if constexpr (IsBlendable<T>) {
            using Scalar = typename BlendScalar<T>::type;
            if (field.group == TransitionGroup::Blended) field.Of(*this) *= Scalar(factor);
        }
    });
    return *this;
}

void CurrentDrawSettings::ApplyNumeric(const CurrentDrawSettings& record) {
    CurrentSettings.Update([&](CurrentDrawSettings& live) { CopyNumericFields(record, live); });
}

void CurrentDrawSettings::ApplyFlags(const CurrentDrawSettings& record) {
    CurrentSettings.Update([&](CurrentDrawSettings& live) { CopyFlagFields(record, live); });
}

void CurrentDrawSettings::Apply(const CurrentDrawSettings& record) {
    std::lock_guard lock(DrawSettingsLock);
    TransitionTarget = record;
    // The start and the switched fields in one step, so that no writer
    // slips in between the start the blend leaves from and the live record.
    CurrentSettings.Update([&](CurrentDrawSettings& live) {
        TransitionStart = live;
        CopyFlagFields(record, live);
    });
}

void CurrentDrawSettings::Interpolate(float seconds) {
    std::lock_guard lock(DrawSettingsLock);
    if (!TransitionTarget) return;
    const float duration = TransitionSeconds.load();
    if (seconds > duration) {
        const CurrentDrawSettings target = *TransitionTarget;
        TransitionTarget.reset();
        CurrentSettings.Update([&](CurrentDrawSettings& live) {
            CopyNumericFields(target, live);
            CopyFlagFields(target, live);
        });
        return;
    }
    // A zero or negative duration would divide into not-a-number and spread
    // it through every blended field; such a transition is simply complete.
    // Written so that a not-a-number time counts as the start.
    const float elapsed = seconds > 0.0f ? std::min(seconds, duration) : 0.0f;
    const float fraction = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    const CurrentDrawSettings blended = TransitionStart * (1.0f - fraction) + *TransitionTarget * fraction;
    CurrentSettings.Update([&](CurrentDrawSettings& live) {
        CopyNumericFields(blended, live);
        CopyFlagFields(*TransitionTarget, live);
    });
}

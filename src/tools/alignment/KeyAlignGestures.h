#pragma once
// The arithmetic of the key-point alignment gestures, apart from the view
// that receives them, so each rule is one function: which transform a
// gesture edits under the five mode flags, and what it does to that
// transform's rotation, translation or scale.
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "gl/view/CurrentDrawSettings.h"

// What a gesture edits: the images (the volume set's global transform), the
// anatomy (the body area's template transform), the view (its translation
// or its rotation), or nothing of the alignment (the base view's handling).
enum class AlignTarget { Images, Template, Pan, Rotate, None };

// Images before template, then (for gestures in the view itself) pan, then
// rotate. Handles offer only images and template.
AlignTarget ViewGestureTarget(const CurrentDrawSettings& modes);
AlignTarget HandleGestureTarget(const CurrentDrawSettings& modes);

// The three direction vectors of a slice view, each with w = 0.
struct PlaneAxes {
    glm::dvec4 h;
    glm::dvec4 v;
    glm::dvec4 n;
};

// (h dx + v dy) / (6 zoom): six units of drag move the target one unit.
glm::dvec4 DragMove(const PlaneAxes& axes, double dx, double dy, double zoom);
// Rot((dx + dy) / 18 degrees, n) · R: eighteen units turn by one degree.
glm::dmat4 DragTurn(const glm::dmat4& rotation, const glm::dvec4& normal, double dx, double dy);
// The depth part of a translation: each component times |n|, w kept. The
// normal's sign is a direction of the view, not of the translation, and w
// is the point's own.
glm::dvec4 KeepDepth(const glm::dvec4& translation, const glm::dvec4& normal);
// The template scale after a resize handle moved by `amount` along `axis`:
// grown by axis · amount / 300 (shrunk for the left and top handles). A
// component that would come within 1e-3 of zero stops at 1e-3 on the side it
// came from, so the template matrix never becomes singular; the next step
// onwards crosses zero and mirrors the template.
glm::dvec4 ResizeScale(const glm::dvec4& scale, const glm::dvec4& axis, double amount, bool grow);
// axis + (1 - axis) ⊙ scale: the scale along the handle's axis back to 1.
glm::dvec4 ResetScaleAlong(const glm::dvec4& scale, const glm::dvec4& axis);

// The smallest magnitude a resize stores in a template scale component.
constexpr double SmallestResizeScale = 1e-3;

#include "tools/alignment/KeyAlignGestures.h"

#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/vec3.hpp>

AlignTarget ViewGestureTarget(const CurrentDrawSettings& modes) {
    const AlignTarget handle = HandleGestureTarget(modes);
    if (handle != AlignTarget::None) return handle;
    if (modes.PanMode) return AlignTarget::Pan;
    if (modes.RotateMode) return AlignTarget::Rotate;
    return AlignTarget::None;
}

AlignTarget HandleGestureTarget(const CurrentDrawSettings& modes) {
    if (modes.AlignTextureMode) return AlignTarget::Images;
    if (modes.AlignMode) return AlignTarget::Template;
    return AlignTarget::None;
}

glm::dvec4 DragMove(const PlaneAxes& axes, double dx, double dy, double zoom) {
    return (axes.h * dx + axes.v * dy) / (6.0 * zoom);
}

glm::dmat4 DragTurn(const glm::dmat4& rotation, const glm::dvec4& normal, double dx, double dy) {
    const double radians = glm::radians((dx + dy) / 18.0);
    return glm::rotate(glm::dmat4(1.0), radians, glm::dvec3(normal)) * rotation;
}

glm::dvec4 KeepDepth(const glm::dvec4& translation, const glm::dvec4& normal) {
    const glm::dvec4 depth = translation * glm::abs(normal);
    return glm::dvec4(depth.x, depth.y, depth.z, translation.w);
}

glm::dvec4 ResizeScale(const glm::dvec4& scale, const glm::dvec4& axis, double amount, bool grow) {
    const glm::dvec4 step = axis * amount / 300.0;
    const glm::dvec4 wanted = grow ? scale + step : scale - step;
    glm::dvec4 stored = wanted;
    for (int i = 0; i < 3; ++i) {
        // Held at the floor on the side it came from: the next step onwards
        // crosses zero however small the steps are, where keeping the old
        // value would stick at a step that lands on zero each time.
        if (std::abs(wanted[i]) < SmallestResizeScale)
            stored[i] = std::abs(scale[i]) < SmallestResizeScale ? scale[i] : std::copysign(SmallestResizeScale, scale[i]);
    }
    return stored;
}

glm::dvec4 ResetScaleAlong(const glm::dvec4& scale, const glm::dvec4& axis) {
    return axis + (glm::dvec4(1.0) - axis) * scale;
}

#pragma once
// Where a volume sits in the scene: the image orientation, the origin, the
// user's alignment and the physical size, and the matrices made from them.
// A volume keeps its placement under the volume lock and hands out copies,
// so a frame works with one placement from start to end while other threads
// re-align the volume.
//
// Matrices are column-major 4 x 4 doubles acting on column vectors: in A * B,
// B applies first. T(v) translates by the first three components of v, S(v)
// scales by them.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// The user's alignment of a volume, applied about its centre.
struct LocalPlacement {
    glm::dmat4 rotation{1.0};
    glm::dvec4 translation{0.0, 0.0, 0.0, 1.0};
    glm::dvec4 scale{1.0, 1.0, 1.0, 1.0};

    bool operator==(const LocalPlacement&) const = default;
};

struct VolumePlacement {
    // The image orientation: the conversions set it from the image's direction.
    glm::dmat4 fixedMatrix{1.0};
    // The inverse of the local placement about the centre (LocalTransform),
    // kept by the volume's RebuildTransform.
    glm::dmat4 transform{1.0};
    // The conversions store the negated image origin with 1 as fourth component.
    glm::dvec4 origin{0.0, 0.0, 0.0, 0.0};
    LocalPlacement local;
    // dimensions * spacing once the textures exist.
    glm::dvec3 physicalSize{1.0, 1.0, 1.0};

    // Half the physical size, with 1 as fourth component.
    glm::dvec4 HalfExtent() const;
    // Scene coordinates to the volume's physical frame (millimetres along the
    // image axes from the first voxel): fixed * T(origin) * transform.
    glm::dmat4 ModelMatrix() const;
    // S(1 / physical size).
    glm::dmat4 SizeScaleMatrix() const;
    // Scene coordinates to texture coordinates 0..1.
    glm::dmat4 TextureMatrix() const;
    // The inverse of T(h) * T(translation) * S(scale) * rotation * T(-h), h
    // the half extent: what the transform is once the local placement is
    // applied.
    glm::dmat4 LocalTransform() const;
};

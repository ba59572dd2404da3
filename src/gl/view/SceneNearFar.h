#pragma once
// The scene's projection near and far distances. They never change during a
// run; the 3D view, the ray caster, the VR eyes and the depth pictures of
// the texture viewer all use the same two values, so they live here once.
namespace GL {

struct NearFar {
    float nearDistance;
    float farDistance;
};

inline constexpr NearFar SceneNearFar{0.00625f, 10.24f};

}  // namespace GL

#pragma once
// The one root of the 3D interface: the tree of 3D controls the eyes draw
// and the ray hover the input thread moves. The controls themselves come
// later; for now the root has no children, draws nothing and never hovers.
#include <cstdint>
#include <memory>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

class PrimaryControl3D {
public:
    // The process's root, made on first use. Any thread.
    static std::shared_ptr<PrimaryControl3D> GetInstance();

    // Draws the tree under the parent matrix. Main thread, context current.
    void Draw(const glm::mat4& parent);
    // Moves the hover along a device's ray (origin and unit direction in
    // tracking space); true when a control is hovered. VR input thread.
    bool UpdateHover(std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction);
};

#pragma once
// The one root of the 3D interface: the tree of 3D controls the eyes draw,
// the keeper of the one hovered control that a pointing controller's ray
// rests on, and the user's surroundings (a checkered floor and a wire dome).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "vr/controls/Control3D.h"

class ComplexObject;

class PrimaryControl3D : public Control3D {
public:
    // The process's root, made on first use. Any thread.
    static std::shared_ptr<PrimaryControl3D> GetInstance();
    // Clears the hover of every live root that hovers this control; the
    // destructor of every control calls it.
    static void ForgetControl(const Control3D* control);

    PrimaryControl3D();
    ~PrimaryControl3D() override;

    // The hovered control, read without the lock; the tree keeps it alive.
    Control3D* GetHovered() const;
    // Milliseconds since the hovered control last changed.
    std::int32_t GetHoverTime() const;
    // Under the root's lock: for a pointing controller, moves the hover to
    // the control (null: none), with leave and enter calls and a new stamp.
    void SetHovered(Control3D* control, std::int32_t device);
    // Picks the tree along the device's ray and hovers the nearest hit (the
    // lower address at equal distances), backdrops only when nothing else
    // is hit; true when the hover changed.
    // Nothing changes while carrying. VR input thread.
    bool UpdateHover(std::uint32_t device, const glm::vec4& origin, const glm::vec4& direction);

    // Floor and dome. Main thread, context current.
    void DrawContent(const glm::mat4& world) override;
    // How many times the floor and dome meshes were made (once).
    int MeshBuildCount() const { return meshBuilds_; }

    std::atomic<bool> Carrying{false};
    std::atomic<bool> ShowFloor{true};
    std::atomic<bool> ShowDome{true};

private:
    std::mutex lock_;
    std::atomic<Control3D*> hovered_{nullptr};
    std::atomic<std::int32_t> hoverStamp_;
    // Main thread only: made on the first draw.
    std::shared_ptr<ComplexObject> dome_;
    std::shared_ptr<ComplexObject> floor_;
    int meshBuilds_ = 0;
};

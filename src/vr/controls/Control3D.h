#pragma once
// The base of every control drawn inside the VR scene. A control has a
// local placement, an optional attachment to a tracked device, a list of
// children and virtual operations for placement, drawing, ray picking and
// hover notification. All child lists share one lock, held only to copy or
// change a list; no control code runs under it.
//
// The input thread writes a device-attached control's matrix and flags
// while the main thread draws, so the per-control state sits under a small
// lock of its own.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "vr/input/Interaction3D.h"
#include "vr/sim/OpenVR.h"

class Control3D;
using Control3DHits = std::vector<std::pair<float, Control3D*>>;

class Control3D : public std::enable_shared_from_this<Control3D> {
public:
    Control3D(Control3D* parent, const glm::mat4& local, std::int32_t deviceIndex);
    Control3D(const Control3D&) = delete;
    Control3D& operator=(const Control3D&) = delete;
    virtual ~Control3D();

    // Makes a control and, when it follows a device, registers the device
    // handlers bound to a weak pointer: a destroyed control is skipped. Then
    // the control registers its own input handlers.
    template <typename T, typename... Args>
    static std::shared_ptr<T> Make(Args&&... args) {
        std::shared_ptr<T> control = std::make_shared<T>(std::forward<Args>(args)...);
        control->AttachToDevice();
        static_cast<Control3D&>(*control).RegisterHandlers();
        return control;
    }

    virtual bool IsHidden() const { return hidden_.load(); }
    // Local matrix times the attachment (no device) or the device matrix.
    // Picks and draws read this for every control: the published copy
    // spares them the lock, which is left to the rare read that meets a
    // setter at work.
    virtual glm::mat4 GetLocalMatrix() const {
        glm::mat4 matrix;
        return ReadPublishedComposed(matrix) ? matrix : LockedLocalMatrix();
    }
    // Ignored for device-attached controls.
    virtual void SetAttachedMatrix(const glm::mat4& matrix);
    // The local +Z axis in the parent's frame.
    virtual glm::vec4 GetForward() const;
    virtual glm::mat4 GetWorldMatrix() const;
    virtual void SetPosition(const glm::vec4& point);
    virtual void SetTranslation(const glm::vec3& point);
    virtual void SetLocalMatrix(const glm::mat4& matrix);
    virtual void Draw(const glm::mat4& parentWorld);
    virtual void DrawContent(const glm::mat4& world);
    virtual void DrawOverlay(const glm::mat4& world);
    virtual void DrawBackground(const glm::mat4& world);
    // The hits (distance, control) of the subtree along the ray. Hidden
    // and invisible subtrees take no part.
    virtual Control3DHits Pick(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                               const glm::vec4& direction);
    virtual void OnHoverEnter(std::int32_t device);
    virtual void OnHoverLeave(std::int32_t device);
    virtual bool IsVisible() const { return visible_.load(); }
    // Drawn beneath every other control whatever its depth (the scene's
    // picture laid over the whole eye): a hit on it is taken only when no
    // other control lies along the ray, as the user sees the others in
    // front of it.
    virtual bool IsBackdrop() const { return false; }
    virtual std::int32_t GetDeviceIndex() const;

    void SetHidden(bool hidden);
    void SetVisible(bool visible);

    // How many changes any control's placement, visibility or child list,
    // and the root's hover, have seen in the process: a picture of the
    // tree taken at the same count (and the same device poses and inputs)
    // shows the same placements. Any thread.
    static std::uint64_t TreeChanges();
    // Counts one more change, for state a picture shows that the setters
    // above do not see. Any thread.
    static void NoteTreeChange();
    glm::mat4 GetAttachmentMatrix() const;
    glm::mat4 GetDeviceMatrix() const;
    glm::mat4 GetOwnLocalMatrix() const;

    void AddChild(const std::shared_ptr<Control3D>& child);
    // Moves a listed child to the front, once; an absent child is not added.
    void MoveChildToFront(const std::shared_ptr<Control3D>& child);
    // Takes a listed child out; an absent child changes nothing.
    void RemoveChild(const std::shared_ptr<Control3D>& child);
    // A copy of the child list, taken under the global child-list lock.
    std::vector<std::shared_ptr<Control3D>> CopyChildren() const;

protected:
    using ChildList = std::vector<std::shared_ptr<Control3D>>;
    // The child list as it is now, for a walk that needs no copy of it
    // (a change makes a new list); null for a control without children,
    // which is then passed without the child-list lock.
    std::shared_ptr<const ChildList> ChildrenForWalk() const;
    // Whether the control has children, without the child-list lock: most
    // controls of a tree have none, and a walk passes them by.
    bool HasChildren() const { return childCount_.load(std::memory_order_acquire) != 0; }
    // The version of the matrix GetLocalMatrix answers: even, and unchanged
    // as long as no setter has run since (it grows by two per set, so it
    // comes back only after 2^31 sets). What a pick works out of the
    // matrix can be kept while the version stays.
    std::uint32_t LocalMatrixVersion() const { return composedVersion_.load(std::memory_order_acquire); }
    // GetLocalMatrix of this class, with the version it belongs to; an odd
    // version, which no later read matches, when a setter was at work.
    glm::mat4 ReadLocalMatrix(std::uint32_t& version) const {
        glm::mat4 matrix;
        if (ReadPublishedComposed(matrix, version)) return matrix;
        version = 1u;
        return LockedLocalMatrix();
    }

    // The first half of picking: false for a hidden or invisible control;
    // otherwise the world matrix and the children's hits, appended.
    bool PickChildren(std::int32_t device, const glm::mat4& parentWorld, const glm::vec4& origin,
                      const glm::vec4& direction, Control3DHits& hits, glm::mat4& world);
    // Follows the device's pose: visible = valid and connected.
    void TakeDevicePose(const vr::TrackedDevicePose_t& pose);
    // Registrations this control made with the handler registry; removed
    // when the control dies.
    void RememberRegistration(Interaction3D::HandlerId id);
    // Called once by Make, after construction, so that handlers can hold a
    // weak pointer to the control. Nothing by default.
    virtual void RegisterHandlers() {}

private:
    void AttachToDevice();
    // The child list as it is now; a change makes a new list, so a walk of
    // this one (a pick on the input thread, a draw) needs no copy of it.
    std::shared_ptr<const ChildList> ChildrenNow() const;
    // The local matrix times the attachment or device matrix; under the
    // placement's lock.
    void ComposeLocked();
    // GetLocalMatrix without the lock: a consistent copy of the published
    // composed matrix, or false while a setter is publishing a new one.
    bool ReadPublishedComposed(glm::mat4& matrix) const {
        std::uint32_t version;
        return ReadPublishedComposed(matrix, version);
    }
    // The same, with the version the copy belongs to.
    bool ReadPublishedComposed(glm::mat4& matrix, std::uint32_t& version) const {
        const std::uint32_t before = composedVersion_.load(std::memory_order_acquire);
        version = before;
        if (before & 1u) return false;
        // The loads acquire, so the version is checked again after them; a
        // value from a setter at work implies its odd version. Float by
        // float, so that a matrix product takes them straight from memory.
        const auto column = [this](std::size_t index) {
            const std::atomic<float>* values = &publishedComposed_[index * 4];
            return glm::vec4(values[0].load(std::memory_order_acquire), values[1].load(std::memory_order_acquire),
                             values[2].load(std::memory_order_acquire), values[3].load(std::memory_order_acquire));
        };
        matrix = glm::mat4(column(0), column(1), column(2), column(3));
        return composedVersion_.load(std::memory_order_relaxed) == before;
    }
    // GetLocalMatrix under the placement's lock.
    glm::mat4 LockedLocalMatrix() const;

    // What a pick or draw reads of every control sits together at the
    // front, so a walk over a large tree touches few cache lines per control.
    // The flags are atomics; the matrices sit under the placement's lock, and the
    // composed one is also published for readers that take no lock: the
    // setters (under that lock) make the version odd, store the values and
    // make it even again; a reader takes the lock instead when the version
    // was odd or changed under it.
    std::atomic<bool> hidden_{false};
    std::atomic<bool> visible_{true};
    std::atomic<std::uint32_t> composedVersion_{0};
    // The length of children_, set with it under the child-list lock: a
    // walk passes a childless control (most of a tree) without the lock.
    std::atomic<std::size_t> childCount_{0};
    // Column by column.
    std::array<std::atomic<float>, 16> publishedComposed_{};
    std::shared_ptr<const ChildList> children_ = std::make_shared<const ChildList>();
    Control3D* const parent_;
    const std::int32_t deviceIndex_;

    // Written by the setters and read back by the rarer getters: kept out
    // of line, so that the control itself stays small for the walks.
    struct Placement {
        std::mutex lock;
        glm::mat4 local{1.0f};
        glm::mat4 attachment{1.0f};
        glm::mat4 device{1.0f};
        // What GetLocalMatrix answers, kept up to date by the setters.
        glm::mat4 composed{1.0f};
    };
    const std::unique_ptr<Placement> placement_ = std::make_unique<Placement>();

    struct Registrations {
        std::mutex lock;
        std::vector<Interaction3D::HandlerId> ids;
        std::weak_ptr<Interaction3D> registry;
    };
    const std::unique_ptr<Registrations> registrations_ = std::make_unique<Registrations>();
};

// Picks may keep, per control, what they work out of its placement (world
// matrices, bounds) for the next pick. Such keeps are read and written by
// one thread at a time: the one holding the turn, a process-wide lock. A
// hover update takes the turn when no other thread has it; every other
// pick, and a hover update that finds the turn taken, works out everything
// afresh and touches no keep. Production picks come from the VR input
// thread alone, so it nearly always has the turn.
class PickCacheTurn {
public:
    // Takes the turn if it is free; a turn this thread already holds is
    // left to its outer holder.
    PickCacheTurn();
    ~PickCacheTurn();
    PickCacheTurn(const PickCacheTurn&) = delete;
    PickCacheTurn& operator=(const PickCacheTurn&) = delete;
    // Whether the calling thread holds the turn now.
    static bool HeldHere();

private:
    bool taken_ = false;
};

// A hint for walks over many controls, which are bound by fetching each
// control from memory: asks for the control's first two cache lines, where
// the fields a pick reads sit, while the walk is busy with another.
inline void PrefetchControl(const Control3D* control) {
    const char* front = reinterpret_cast<const char*>(control);
    __builtin_prefetch(front);
    __builtin_prefetch(front + 64);
}

// The runtime's row-major 3x4 device-to-tracking matrix as a column-major 4x4.
glm::mat4 ConvertPoseMatrix(const vr::HmdMatrix34_t& pose);

// Places the control at the point with its local +Z towards the tracking
// origin. At the origin or on the x axis there is no such placement: the
// control keeps its matrices and a log line names the point.
void PlaceFacingOrigin(Control3D* control, const glm::vec3& point);

// Limits what is drawn after the call to where `mask` draws. Each begin
// clears the stencil: clips do not nest. The target needs a stencil buffer.
void BeginStencilClip(const std::function<void()>& mask);
void EndStencilClip();

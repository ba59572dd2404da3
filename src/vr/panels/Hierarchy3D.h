#pragma once
// The structure tree inside the 3D interface: one row per hierarchy node
// below the selected root, each with a round check button (shown or
// hidden), an expand arrow for nodes with children and the name. A
// pointing controller's thumb on the touchpad highlights the row's
// structures, the trigger acts on the button, arrow or name under the ray,
// and pressing the touchpad scrolls. The nodes are the desktop tree's, so
// expanding a row here expands it there (and back, through
// HierarchyChanged).
//
// Rebuilds run on whichever thread asks (the VR input thread, the mouse
// input thread, a body-area start); drawing on the main thread; the
// controller handler on the VR input thread. The atom list and the extent
// sit under the tree lock and are replaced whole; atoms are shared, so an
// atom a handler holds survives a rebuild. Atom actions run outside the
// lock: a slot that waits for the main thread must not meet a draw that
// waits for the lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "vr/input/Interaction3D.h"
#include "vr/panels/Menu3D.h"

class Font;
class HierarchyNode;
struct HierarchyState;
class TextureHandle;

class Hierarchy3D : public Menu3D {
public:
    // One piece of a row; position and size in content pixels (y downward).
    class HierarchyAtom {
    public:
        explicit HierarchyAtom(HierarchyNode* rowNode) : node(rowNode) {}
        virtual ~HierarchyAtom() = default;
        // Highlights the row's structures once per node and names them in
        // the highlight text, which the headset tooltip shows (see the .cpp).
        virtual bool OnHover();
        virtual bool OnClick() = 0;
        virtual void Draw(Font& font) = 0;

        glm::vec4 position{0.0f};
        glm::vec2 size{0.0f};
        HierarchyNode* const node;
    };
    class HierarchyButton3D;
    class HierarchyArrow3D;
    class HierarchyLink3D;

    using ScrollGetter = std::function<float()>;
    using ScrollSetter = std::function<void(float)>;

    // Connects Rebuild to HierarchyChanged, registers the handlers (key
    // 250) and takes the loaded hierarchy forest (of `forest` when given,
    // else the process's).
    Hierarchy3D(Control3D* parent, const glm::mat4& local, HierarchyState* forest = nullptr);
    ~Hierarchy3D() override;

    // Selects the root whose children are listed; no rebuild. Any thread.
    void SetHierarchy(std::int32_t id);
    // Lays the rows out anew from the selected root. Any thread.
    void Rebuild();
    // Content pixels to the inner area, origin at its top left corner.
    glm::mat4 GetContentMatrix() const;
    // Main thread.
    void DrawContent(const glm::mat4& world) override;
    // VR input thread: hover, clicks and scrolling (see the .cpp).
    bool HandleControllerEvent(const vr::VREvent_t& event, const vr::TrackedDevicePose_t& pose,
                               const vr::VRControllerState001_t& state);

    // Both empty until the owner sets them: then nothing scrolls. Any thread.
    void SetScrollCallbacks(ScrollGetter getter, ScrollSetter setter);
    // The owner's setter as given (may be empty).
    ScrollSetter GetScrollSetter() const;

    std::vector<std::shared_ptr<HierarchyAtom>> GetAtoms() const;
    glm::vec2 GetContentExtent() const;
    HierarchyNode* GetSelectedRoot() const { return selectedRoot_.load(); }

    // The node whose structures were last highlighted from VR; 0 for none.
    // Shared by every tree. Any thread.
    static std::atomic<std::int32_t>& LastHighlightedNode();

    // Set by the owner before the first rebuild.
    std::shared_ptr<Font> TextFont;
    // One content pixel is one point divided by this, in metres.
    float TextScale = 1.0f / 6.0f;
    float HorizontalMargin = 0.05f;
    float VerticalMargin = 0.05f;

private:
    void AddAtoms(HierarchyNode* node, glm::vec4& cursor, int rootDepth, float lineHeight,
                  std::vector<std::shared_ptr<HierarchyAtom>>& atoms) const;
    float ScrollFraction(bool& present) const;
    // The ray's point on the inner area in content pixels; false on a miss.
    bool ContentPointAlongRay(const vr::TrackedDevicePose_t& pose, glm::vec4& point) const;

    HierarchyNode* forest_ = nullptr;
    std::atomic<HierarchyNode*> selectedRoot_{nullptr};

    mutable std::mutex treeLock_;
    std::vector<std::shared_ptr<HierarchyAtom>> atoms_;
    glm::vec2 extent_{0.0f};

    mutable std::mutex scrollLock_;
    ScrollGetter scrollGetter_;
    ScrollSetter scrollSetter_;

    std::vector<Interaction3D::HandlerId> handlers_;
    std::weak_ptr<Interaction3D> registry_;
    // Last: the slot is cut before any member goes.
    boost::signals2::scoped_connection rebuildOnChange_;
};

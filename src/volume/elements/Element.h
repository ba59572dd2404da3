#pragma once
// One structure of the scene, kept in a process-wide registry by uid. The
// registry owns every element for the life of the process, so lists, groups
// and volumes hold plain pointers. Custom elements (tool markers, volume
// frames) take negative uids counting down.
//
// Only what the volume code needs is here: the registry, name and colour,
// the display flags, the shown list, and the mesh with its kind bits and
// bounds. Tools, forms and loading tasks change an element while the frame
// draws it: the display flags and the colour are atomics, the mesh, kind and
// bounds change together under the mesh lock, and name and parent are set
// under the registry lock.
//
// VTK stays out of this header: callers of GetBounds include vtkBoundingBox.h.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/meshes/ComplexObject.h"

class FrameBufferObject;
class vtkBoundingBox;

class Element {
public:
    // The parent uid custom elements are filed under.
    static constexpr std::int32_t CustomParentUid = 0x3FFFFFFF;
    // The uid the first custom element takes.
    static constexpr std::int32_t FirstCustomUid = -1000000;

    // Kind bits of attached meshes.
    static constexpr std::uint8_t KindReference = 1;
    static constexpr std::uint8_t KindTool = 2;
    static constexpr std::uint8_t KindCalculated = 4;

    // A change of the display flags: a side left empty keeps its flag.
    struct VisibilityChange {
        std::optional<bool> left{};
        std::optional<bool> right{};
        // Raise the visibility-changed signal afterwards.
        bool emit = false;
    };

    explicit Element(std::int32_t uid = 0);
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Null when the registry has no such uid; nothing is created.
    static Element* Find(std::int32_t uid);
    // Never null: a missing uid is entered with all defaults.
    static Element* FindOrCreate(std::int32_t uid);
    // A new element with the next custom uid, the name and the custom parent uid.
    static Element* CreateCustom(const String& name);

    // Sets the sides the change names. An element shown on a side it was set
    // for is appended to the shown list; emit raises the visibility-changed
    // signal. Null is ignored.
    static void SetVisible(Element* element, const VisibilityChange& change);
    // The first mesh is shared as it is; a further one is merged with the
    // present mesh into a new object. Kind bits accumulate, the bounds follow
    // the mesh, and the element joins the mesh list once.
    static void AttachObject(Element* element, const ComplexObject::Pointer& mesh, std::uint8_t kind);
    // Drops the mesh and leaves the mesh list; kind, bounds and colour stay.
    static void DetachObject(Element* element);

    // Gets or makes the window-sized framebuffer "ElementFBO" (two texture
    // pairs) and keeps it, so it follows the window size. Main thread (the
    // thread that first asks for it), with the render context current;
    // debug builds check both.
    static void CreateElementFBO();
    // Main thread only, as above.
    static std::shared_ptr<FrameBufferObject> GetElementFBO();

    // Elements shown since start, in order, an element possibly more than once.
    static std::vector<Element*> GetShownList();
    // Elements that carry a mesh, in order of first attach, without duplicates.
    static std::vector<Element*> GetMeshList();

    std::int32_t GetUid() const { return uid; }
    std::int32_t GetParentUid() const;
    String GetName() const;
    Color GetColor() const { return color.load(); }
    void SetColor(const Color& c) { color.store(c); }
    // The colour the structure tables show for the element.
    Color GetTableColor() const { return tableColor.load(); }
    void SetTableColor(const Color& c) { tableColor.store(c); }
    // Kind bits and bounds of the attached meshes, under the mesh lock.
    std::uint8_t GetKind() const;
    vtkBoundingBox GetBounds() const;
    // A copy of the mesh under the mesh lock; empty without one.
    ComplexObject::Pointer GetObjectLocked() const;

    bool IsShown() const { return shownLeft || shownRight || highlighted; }

    // The element's own drawing into a framebuffer target and its per-frame
    // update, given by whatever owns the element (a tool, a structure).
    // Either may be empty. Set from any thread; the call runs on the drawing
    // thread with no element lock held, so a callback may change its element.
    using DrawCallback = std::function<void(Element& element, const std::shared_ptr<FrameBufferObject>& target)>;
    using UpdateCallback = std::function<void(Element& element)>;
    void SetDrawCallback(DrawCallback callback);
    void SetUpdateCallback(UpdateCallback callback);
    void CallDraw(const std::shared_ptr<FrameBufferObject>& target);
    void CallUpdate();

    // Each flag stands alone: a frame may see one side change before the other.
    std::atomic<bool> shownLeft{false};
    std::atomic<bool> shownRight{false};
    std::atomic<bool> highlighted{false};

private:
    std::int32_t uid;
    // Under the registry lock.
    std::int32_t parentUid = -1;
    String name;
    std::atomic<Color> color{Color(255, 0, 255, 255)};
    std::atomic<Color> tableColor{Color(255, 0, 255, 255)};
    // Under the mesh lock: a vtkBoundingBox's six bounds, empty until a mesh
    // is attached.
    std::array<double, 6> bounds;
    std::uint8_t kind = 0;
    ComplexObject::Pointer mesh;
    // Guards the two callbacks, which are copied out before they are called.
    std::mutex callbackLock;
    std::shared_ptr<const DrawCallback> drawCallback;
    std::shared_ptr<const UpdateCallback> updateCallback;
};

#pragma once
// One structure of the scene, kept in a process-wide registry by uid. The
// registry owns every element for the life of the process, so lists, groups
// and volumes hold plain pointers. Custom elements (tool markers, volume
// frames) take negative uids counting down.
//
// Only what the volume code needs is here: the registry, name and colour,
// the display flags, the shown list, and the mesh with its kind bits and
// bounds. The flags and the colour are plain bytes that drawing code reads
// without a lock.
#include <vtkBoundingBox.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/Color.h"
#include "foundation/text/String.h"
#include "gl/meshes/ComplexObject.h"

class FrameBufferObject;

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

    explicit Element(std::int32_t uid = 0) : uid(uid) {}
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Null when the registry has no such uid; nothing is created.
    static Element* Find(std::int32_t uid);
    // Never null: a missing uid is entered with all defaults.
    static Element* FindOrCreate(std::int32_t uid);
    // A new element with the next custom uid, the name and the custom parent uid.
    static Element* CreateCustom(const String& name);

    // When setLeft the left flag := left, when setRight the right flag :=
    // right. An element shown on a side it was set for is appended to the
    // shown list; emit raises the visibility-changed signal. Null is ignored.
    static void SetVisible(Element* element, bool setLeft, bool setRight, bool left, bool right, bool emit);
    // The first mesh is shared as it is; a further one is merged with the
    // present mesh into a new object. Kind bits accumulate, the bounds follow
    // the mesh, and the element joins the mesh list once.
    static void AttachObject(Element* element, const ComplexObject::Pointer& mesh, std::uint8_t kind);
    // Drops the mesh and leaves the mesh list; kind, bounds and colour stay.
    static void DetachObject(Element* element);

    // Gets or makes the window-sized framebuffer "ElementFBO" (two texture
    // pairs) and keeps it, so it follows the window size. Main thread, with
    // the render context current.
    static void CreateElementFBO();
    static std::shared_ptr<FrameBufferObject> GetElementFBO();

    // Elements shown since start, in order, an element possibly more than once.
    static std::vector<Element*> GetShownList();
    // Elements that carry a mesh, in order of first attach, without duplicates.
    static std::vector<Element*> GetMeshList();

    std::int32_t GetUid() const { return uid; }
    std::int32_t GetParentUid() const { return parentUid; }
    String GetName() const { return name.Trim(); }
    Color GetColor() const { return color; }
    void SetColor(const Color& c) { color = c; }
    std::uint8_t GetKind() const { return kind; }
    vtkBoundingBox GetBounds() const;
    // A copy of the mesh under the mesh lock; empty without one.
    ComplexObject::Pointer GetObjectLocked() const;

    bool IsShown() const { return shownLeft || shownRight || highlighted; }

    bool shownLeft = false;
    bool shownRight = false;
    bool highlighted = false;

private:
    std::int32_t uid;
    std::int32_t parentUid = -1;
    String name;
    Color color{255, 0, 255, 255};
    vtkBoundingBox bounds;
    std::uint8_t kind = 0;
    ComplexObject::Pointer mesh;
};

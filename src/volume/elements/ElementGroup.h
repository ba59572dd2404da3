#pragma once
// A named set of elements filed by parent uid. Volumes and volume sets keep
// their own structures (their frames, filter results) in one. A group never
// frees its elements: the element registry owns them.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"

class Element;
class FrameBufferObject;

class ElementGroup {
public:
    // The root uid of tool and object groups.
    static constexpr std::int32_t ToolRootUid = 0x7FFFFFFF;

    using MemberMap = std::map<std::int32_t, std::vector<Element*>>;
    // uid -> the member's mesh point nearest to a probe.
    using NearestPoints = std::map<std::int32_t, glm::dvec3>;

    ElementGroup(const String& name, bool registered, std::int32_t rootUid);
    virtual ~ElementGroup() = default;
    ElementGroup(const ElementGroup&) = delete;
    ElementGroup& operator=(const ElementGroup&) = delete;

    // The element with the root uid becomes the root; any other joins the
    // list of its parent uid once. emit raises the group-changed signal
    // whenever the element was not already a member. Null is ignored.
    static void AddElement(ElementGroup* group, Element* element, bool emit);

    // The shown and highlighted members (an element counts once), each
    // through its draw callback into target, with depth test off and
    // blending on; the GL state is restored afterwards. Drawing thread.
    static void DrawHighlighted(ElementGroup* group, const std::shared_ptr<FrameBufferObject>& target);
    // Each member's update callback, then the root element's. Null is ignored.
    static void UpdateElements(ElementGroup* group);
    // For each member with a mesh (with visibleOnly, only the shown ones),
    // its uid and the mesh point nearest to point (x, y, z, in the mesh's
    // own coordinates) into out. A mesh without cells has no nearest point
    // and is left out. Null is ignored.
    static void CollectNearestPoints(ElementGroup* group, const glm::dvec4& point, NearestPoints& out,
                                     bool visibleOnly);

    const String& GetName() const { return name; }
    bool IsRegistered() const { return registered; }
    std::int32_t GetRootUid() const { return rootUid; }
    Element* GetRootElement() const;
    MemberMap GetElements() const;
    std::size_t GetElementCount() const;

private:
    String name;
    bool registered;
    std::int32_t rootUid;
    mutable std::mutex lock;
    Element* rootElement = nullptr;
    MemberMap members;
};

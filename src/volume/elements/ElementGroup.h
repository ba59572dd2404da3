#pragma once
// A named set of elements filed by parent uid. The body area keeps its
// structures and tools in groups, volumes and volume sets their own objects
// (frames, filter results). A group never frees its elements: the element
// registry owns them.
//
// Locks: the group lock guards the member map and the root element, the
// view-cache lock the per-view records, the pick lock serialises screen
// picks. Queries work on a copy of the member map taken under the group
// lock, so none holds the group lock while it calls into an element, and
// Contains never takes the pick lock: a screen pick holds the pick lock and
// then takes the group lock for its copy.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "foundation/text/String.h"

class Element;
class FrameBufferObject;
struct StructurePhrase;

// One answer of an overlap query: which sides of the plane a structure was
// touched on (0 not touched, 1 only where the plane value is <= 0, 2 only
// where it is >= 0, 3 both, or touched when the structure has no sides),
// the structure and its report phrase (none when it has none).
struct OverlapInfo {
    std::int32_t sides = 0;
    Element* element = nullptr;
    const StructurePhrase* phrase = nullptr;
};

class ElementGroup {
public:
    // The root uid of tool and object groups.
    static constexpr std::int32_t ToolRootUid = 0x7FFFFFFF;
    // The hit point of a ray pick that met nothing, on every axis.
    static constexpr double NoHit = -3.4028234663852886e38;

    using MemberMap = std::map<std::int32_t, std::vector<Element*>>;
    // uid -> the member's mesh point nearest to a probe.
    using NearestPoints = std::multimap<std::int32_t, glm::dvec3>;

    // What a view drew the last time: the cutting plane and model matrix of
    // that draw and the members whose cross sections passed samples.
    struct ViewRecord {
        bool valid = false;
        glm::dvec4 planePosition{0.0};
        glm::dvec4 planeNormal{0.0};
        glm::dmat4 modelMatrix{0.0};
        std::vector<std::pair<std::uint32_t, Element*>> visible;
    };

    // Makes the group's own custom element, named like the group, and
    // connects ClearSecondMap to the group-changed and element-state-changed
    // signals.
    ElementGroup(const String& name, bool registered, std::int32_t rootUid);
    // Disconnects, leaves the group map (every entry of its name) and
    // empties the member map (with the group-changed signal when it held
    // anything). The elements stay in the registry.
    virtual ~ElementGroup();
    ElementGroup(const ElementGroup&) = delete;
    ElementGroup& operator=(const ElementGroup&) = delete;

    // A registered group enters the group map first. The element with the
    // root uid becomes the root; any other joins the list of its parent uid
    // once. emit raises the group-changed signal when the element was not
    // already a member. Null is ignored.
    static void AddElement(ElementGroup* group, Element* element, bool emit);
    // Removes the element from the list of its parent uid, with the
    // group-changed signal when it was there. The root element stays.
    static void RemoveElement(ElementGroup* group, Element* element);
    // Empties the member map, with the group-changed signal when it held
    // anything. The root element stays.
    void ClearElements();
    // The first member of that uid in map order, or null. Scans a copy of
    // the member map, so it may run while a screen pick holds the pick lock.
    Element* Contains(std::int32_t uid) const;
    // The first member named exactly so (names compare trimmed, as elements
    // keep them); otherwise a new custom element of that name, added with
    // the signal and shown on both sides with the signal.
    Element* FindOrCreateElement(const String& name);

    // The shown and highlighted members (an element counts once), each
    // through its draw callback into target, with depth test off and
    // blending on; the GL state is restored afterwards. Drawing thread.
    static void DrawHighlighted(ElementGroup* group, const std::shared_ptr<FrameBufferObject>& target);
    // Each member's update callback, then the root element's. Null is ignored.
    static void UpdateElements(ElementGroup* group);
    // For each member with a working mesh (with visibleOnly, only the shown
    // or highlighted ones), its uid and the mesh point nearest to point (x,
    // y, z, in the mesh's own coordinates) into out. A member for which the
    // mesh has no nearest point is left out. Null is ignored.
    static void FindNear(ElementGroup* group, const glm::dvec4& point, NearestPoints& out, bool visibleOnly);
    // Among the shown or highlighted members, the one whose working mesh the
    // segment p0-p1 meets first (smallest t), with the meeting point in hit.
    // Nothing met: null, and hit is NoHit on every axis.
    static Element* RayPick(ElementGroup* group, const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& hit);

    // Empties the view cache. Any group change and any change of highlight,
    // visibility or selection calls it; it takes only the view-cache lock,
    // since the signals are raised under other locks (a volume's).
    void ClearSecondMap();
    // The record of a view (by its framebuffer's GL name); an empty one when
    // the view has none.
    ViewRecord GetViewRecord(std::int32_t view) const;
    void StoreViewRecord(std::int32_t view, ViewRecord record);

    const String& GetName() const { return name; }
    bool IsRegistered() const { return registered; }
    std::int32_t GetRootUid() const { return rootUid; }
    Element* GetOwnElement() const { return ownElement; }
    Element* GetRootElement() const;
    MemberMap GetElements() const;
    std::size_t GetElementCount() const;

private:
    // A slot may still be running on another thread when its connection is
    // cut; the slots reach the group only through this, which the
    // destructor closes.
    struct SlotTarget {
        std::mutex lock;
        ElementGroup* group = nullptr;
    };
    std::shared_ptr<SlotTarget> slotTarget;
    boost::signals2::scoped_connection groupChangedConnection;
    boost::signals2::scoped_connection stateChangedConnection;
    String name;
    bool registered;
    Element* ownElement;
    std::int32_t rootUid;
    mutable std::mutex lock;
    Element* rootElement = nullptr;
    MemberMap members;
    mutable std::mutex viewCacheLock;
    std::map<std::int32_t, ViewRecord> viewCache;
    std::mutex pickLock;
};

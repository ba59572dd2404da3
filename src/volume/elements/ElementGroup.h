#pragma once
// A named set of elements filed by parent uid. The body area keeps its
// structures and tools in groups, volumes and volume sets their own objects
// (frames, filter results). A group never frees its elements: the element
// registry owns them.
//
// Locks: the group lock guards the member map and the root element, the
// view-cache lock the per-view records, the pick lock serialises screen
// picks. Queries work on a copy of the member map taken under the group
// lock, so none holds the group lock while it calls into an element.
// Lock order, outermost first: mesh lock (a drawing pass holds it
// throughout) or pick lock, then the group lock or the view-cache lock,
// never both. Contains never takes the pick lock: a screen pick holds the
// pick lock and then takes the group lock for its copy, and the element
// loader and tools call Contains while a pick runs on the mouse thread.
#include <cstddef>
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
#include "volume/elements/OverlapInfo.h"

class ComplexObject;
class Element;
class FrameBufferObject;
class ProgressIndicator;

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

    // The cross sections of a view (Element::CallDraw into view), with all
    // attributes pushed, depth test and writes off, blending on and the
    // meshes locked: the root element first; then, when the view's record
    // holds a completed draw with exactly the drawing state's plane, normal
    // and model matrix, only the members of its visible list; otherwise the
    // members that are shown, highlighted or taken by the wireframe toggle,
    // whose occlusion queries, read after all draws, make the new visible
    // list (sorted by parent uid, then samples passed, most first). Nothing
    // without a group or view. Main thread.
    static void DrawHighlighted(ElementGroup* group, const std::shared_ptr<FrameBufferObject>& view);
    // The solids of the 3D view (Element::CallUpdate) with the meshes
    // locked: the root element, then every member in map order; each
    // element decides by its flags whether it draws. Null is ignored. Main
    // thread.
    static void UpdateElements(ElementGroup* group);
    // The members near the point (Element::IsNear with the squared limit),
    // best first: shown left before not, shown right before not, larger
    // parent uid before smaller, smaller volume before larger. With a
    // completed draw recorded for the view (its framebuffer's GL name), only
    // its visible list is tested (and, with the wireframe toggle off, the
    // members filed under the wireframe parent uid); otherwise every shown,
    // highlighted or wireframe-parent member. Of neighbours with one uid the
    // later stays. Runs on the mouse thread, one pick at a time.
    std::vector<Element*> PickNear2D(std::int32_t view, const glm::dvec3& point, double squaredLimit);
    // Element::CreateElementFBO: the owners call it when their transforms
    // change, so the element framebuffer follows the window. Main thread.
    static void CreateElementFBO();
    // For each member with a working mesh (with visibleOnly, only the shown
    // or highlighted ones), its uid and the mesh point nearest to point (x,
    // y, z, in the mesh's own coordinates) into out. A member for which the
    // mesh has no nearest point is left out. The members are searched on
    // several threads at once (ParallelFor); out receives them in member
    // order. Null is ignored.
    static void FindNear(ElementGroup* group, const glm::dvec4& point, NearestPoints& out, bool visibleOnly);
    // Among the shown or highlighted members, the one whose working mesh the
    // segment p0-p1 meets first (smallest t), with the meeting point in hit.
    // Nothing met: null, and hit is NoHit on every axis.
    static Element* RayPick(ElementGroup* group, const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& hit);

    // What one ComputeOverlaps run did: the threads of its pool, the jobs
    // (one per member) and how many of them the bounding boxes settled
    // without a mesh test.
    struct OverlapRun {
        std::size_t threads = 0;
        std::size_t jobs = 0;
        std::size_t skippedByBox = 0;
    };
    // The structures the tool mesh touches (Element::ClassifyOverlap with the
    // plane, which splits sided structures into left and right), each
    // followed by copies of its answer for its report companions; out is
    // emptied first. Builds the tool's edge list first, then runs one job
    // per member (map order, lists from last to first) on a pool of
    // OverlapThreadCount threads made for the call, and returns when all are
    // done. Answers stand in the order the jobs finish. Progress: total the
    // member count, one step per job. The group lock is held only for the
    // copy of the member map; each job takes the meshes' own locks one at a
    // time. Null group or tool: out is emptied and nothing runs.
    static OverlapRun ComputeOverlaps(ElementGroup* group, ProgressIndicator& progress,
                                      const std::shared_ptr<ComplexObject>& tool, const glm::dvec4& plane,
                                      std::vector<OverlapInfo>& out);
    // max(1, 2 * processors - 1): the overlap tests wait on no input, so the
    // pool keeps every processor busy while the scheduler swaps threads.
    static std::size_t OverlapThreadCount(unsigned processors);

    // Each member's working mesh becomes a copy of its mesh with every point
    // p moved to p + (RGB of the displacement texture at p / volumeSize) x
    // volumeSize, computed on the GPU by transform feedback. Always from the
    // mesh, never from the working mesh, so applying a field twice is
    // applying it once. The volume comes as its 3D data texture's GL name
    // and its physical size: elements sit below the volume data. Members
    // whose mesh has no vertex array or no points are skipped; the drawn
    // meshes stay as they are. A thread with a current context (the main
    // thread or the OpenGL worker); without one it logs and does nothing.
    void ApplyDisplacement(std::uint32_t displacementTexture, const glm::dvec3& volumeSize);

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
    // A record copied for a pass and the count of clears at that moment:
    // the pass stores its result only when no clear came in between, so a
    // highlight change during a draw is never overwritten by a record of
    // the state before it.
    ViewRecord CopyViewRecord(std::int32_t view, std::uint64_t& clears) const;
    void StoreViewRecordUnlessCleared(std::int32_t view, ViewRecord record, std::uint64_t clears);

    mutable std::mutex viewCacheLock;
    std::map<std::int32_t, ViewRecord> viewCache;
    std::uint64_t viewCacheClears = 0;
    std::mutex pickLock;
};

/*
 * Keeps elements filed by parent uid and answers lookups, nearest-point searches, ray picks and
 * screen picks from copies of that map. Changes happen under the group lock and are announced
 * after it is released; the signal returns through the group's own slots and empties the per-view
 * records. A count of those clears lets a pass that copied a record find out whether its result is
 * already stale. The root element is held beside the map, and the queries here walk only the map.
 */
#include "volume/elements/ElementGroup.h"

#include <algorithm>
#include <limits>

#include "foundation/threads/ParallelFor.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementDrawState.h"
#include "volume/elements/ElementGroupMap.h"
#include "volume/elements/ElementGroupMembers.h"
#include "volume/elements/ElementSignals.h"

namespace {

// The members in map order, each once; the callbacks run on this copy, so a
// callback may add elements to the group.
std::vector<Element*> MemberList(const ElementGroup::MemberMap& members) {
    std::vector<Element*> list;
    for (const auto& [parent, elements] : members) {
        for (Element* element : elements) {
            // An element whose parent uid changed between two adds can stand in two lists, since
            // AddElement looks for duplicates only in the list of the present uid.
            if (std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
        }
    }
    return list;
}

}  // namespace

using elementgroups::MemberListLastFirst;

ElementGroup::ElementGroup(const String& name, bool registered, std::int32_t rootUid)
    : slotTarget(std::make_shared<SlotTarget>()),
      name(name),
      registered(registered),
      ownElement(Element::CreateCustom(name)),
      rootUid(rootUid) {
    slotTarget->group = this;
    // The slots take only the view-cache lock (and their target's): group
    // changes are raised under a volume's lock.
    const auto clear = [target = slotTarget] {
        // Held through the whole call, so the destructor cannot pass its own reset of the pointer
        // while a slot is still clearing; a slot that starts later finds null and does nothing.
        std::lock_guard guard(target->lock);
        if (target->group) target->group->ClearSecondMap();
    };
    groupChangedConnection = ElementGroupChanged().connect([clear](ElementGroup*) { clear(); });
    stateChangedConnection = ElementStateChanged().connect(clear);
}

ElementGroup::~ElementGroup() {
    groupChangedConnection.disconnect();
    stateChangedConnection.disconnect();
    {
        std::lock_guard guard(slotTarget->lock);
        slotTarget->group = nullptr;
    }
    // By now the group's own slots are cut, so the signal ClearElements may raise reaches only
    // other listeners.
    elementgroups::Unregister(name);
    ClearElements();
}

void ElementGroup::AddElement(ElementGroup* group, Element* element, bool emit) {
    if (!group || !element) return;
    if (group->registered) elementgroups::Register(group->name, group);
    {
        std::lock_guard guard(group->lock);
        if (element->GetUid() == group->rootUid) {
            // Replaces an earlier root and does not enter the member map, so Contains,
            // GetElementCount and the picks do not see it.
            group->rootElement = element;
        } else {
            std::vector<Element*>& list = group->members[element->GetParentUid()];
            if (std::find(list.begin(), list.end(), element) != list.end()) return;
            list.push_back(element);
        }
    }
    // Raised with the group lock released: the mutex is not recursive, so a listener on this
    // thread that calls GetElements would otherwise block on it.
    if (emit) ElementGroupChanged()(group);
}

void ElementGroup::RemoveElement(ElementGroup* group, Element* element) {
    if (!group || !element) return;
    {
        std::lock_guard guard(group->lock);
        // Looks only under the parent uid the element has now, so that must still be the one it
        // was filed under; otherwise nothing is removed and no signal is raised.
        auto found = group->members.find(element->GetParentUid());
        if (found == group->members.end()) return;
        std::vector<Element*>& list = found->second;
        auto position = std::find(list.begin(), list.end(), element);
        if (position == list.end()) return;
        list.erase(position);
        if (list.empty()) group->members.erase(found);
    }
    ElementGroupChanged()(group);
}

void ElementGroup::ClearElements() {
    bool held = false;
    {
        std::lock_guard guard(lock);
        // No list is ever left empty: RemoveElement drops a list it empties.
        held = !members.empty();
        members.clear();
    }
    if (held) ElementGroupChanged()(this);
}

Element* ElementGroup::Contains(std::int32_t uid) const {
    for (Element* element : MemberList(GetElements())) {
        if (element->GetUid() == uid) return element;
    }
    return nullptr;
}

Element* ElementGroup::FindOrCreateElement(const String& wanted) {
    const String trimmed = wanted.Trim();
    for (Element* element : MemberList(GetElements())) {
        // The wanted name is trimmed before comparing, so " Tool " finds a member named "Tool";
        // the comparison is otherwise exact.
        if (element->GetName() == trimmed) return element;
    }
    Element* element = Element::CreateCustom(wanted);
    AddElement(this, element, true);
    Element::SetVisible(element, {.left = true, .right = true, .emit = true});
    return element;
}

Element* ElementGroup::GetRootElement() const {
    std::lock_guard guard(lock);
    return rootElement;
}

ElementGroup::MemberMap ElementGroup::GetElements() const {
    std::lock_guard guard(lock);
    return members;
}

std::size_t ElementGroup::GetElementCount() const {
    std::lock_guard guard(lock);
    std::size_t count = 0;
    // Counts list entries, so an element filed under two parent uids counts twice here though
    // MemberList gives it once.
    for (const auto& [parent, list] : members) count += list.size();
    return count;
}

void ElementGroup::ClearSecondMap() {
    std::lock_guard guard(viewCacheLock);
    viewCache.clear();
    // Counts even when the cache was already empty, because a pass may be about to store a record
    // drawn from the older state.
    ++viewCacheClears;
}

ElementGroup::ViewRecord ElementGroup::GetViewRecord(std::int32_t view) const {
    std::lock_guard guard(viewCacheLock);
    auto found = viewCache.find(view);
    return found == viewCache.end() ? ViewRecord{} : found->second;
}

void ElementGroup::StoreViewRecord(std::int32_t view, ViewRecord record) {
    std::lock_guard guard(viewCacheLock);
    viewCache[view] = std::move(record);
}

ElementGroup::ViewRecord ElementGroup::CopyViewRecord(std::int32_t view, std::uint64_t& clears) const {
    std::lock_guard guard(viewCacheLock);
    // Read under the same lock as the record, so no clear can fall between the two.
    clears = viewCacheClears;
    auto found = viewCache.find(view);
    return found == viewCache.end() ? ViewRecord{} : found->second;
}

void ElementGroup::StoreViewRecordUnlessCleared(std::int32_t view, ViewRecord record, std::uint64_t clears) {
    std::lock_guard guard(viewCacheLock);
    // If the copy was taken at count 4 and a clear has made it 5 since, the record is dropped and
    // the view keeps no entry until a later store.
    if (clears == viewCacheClears) viewCache[view] = std::move(record);
}


void ElementGroup::FindNear(ElementGroup* group, const glm::dvec4& point, NearestPoints& out, bool visibleOnly) {
    if (!group) return;
    // Each mesh keeps its search structures, so the members are searched
    // side by side; the answers enter out in member order, as one walk
    // would give them.
    const std::vector<Element*> members = MemberListLastFirst(group->GetElements());
    // Each job writes only its own slot, so the vector needs no lock. A slot that still holds the
    // marker, as for a member skipped as not shown, is left out below.
    std::vector<glm::dvec3> nearest(members.size(), glm::dvec3(ComplexObject::NoClosestPoint));
    ParallelFor(members.size(), [&](std::size_t i) {
        if (visibleOnly && !members[i]->IsShown()) return;
        double squared = 0.0;
        nearest[i] = members[i]->FindClosestPoint(glm::dvec3(point), squared);
    });
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (nearest[i].x == ComplexObject::NoClosestPoint) continue;
        // The multimap keeps entries with equal uids in insertion order, so the member order
        // survives there too. Earlier contents of out stay.
        out.emplace(members[i]->GetUid(), nearest[i]);
    }
}

Element* ElementGroup::RayPick(ElementGroup* group, const glm::dvec3& p0, const glm::dvec3& p1, glm::dvec3& hit) {
    hit = glm::dvec3(NoHit);
    if (!group) return nullptr;
    Element* best = nullptr;
    double bestT = std::numeric_limits<double>::infinity();
    for (Element* element : MemberListLastFirst(group->GetElements())) {
        if (!element->IsShown()) continue;
        glm::dvec3 x;
        double t = 0.0;
        // A tie keeps the member found first: with t of 0.6, 0.3 and 0.3 in walking order, the
        // second wins. Since the walk takes lists from last to first, that is the later one within
        // a list.
        if (!element->IntersectWithLine(p0, p1, x, t) || t >= bestT) continue;
        best = element;
        bestT = t;
        hit = x;
    }
    return best;
}

std::vector<Element*> ElementGroup::PickNear2D(std::int32_t view, const glm::dvec3& point, double squaredLimit) {
    std::lock_guard pick(pickLock);
    std::vector<Element*> near;
    const auto test = [&](Element* element) {
        if (element->IsNear(point, squaredLimit)) near.push_back(element);
    };
    const std::int32_t wireframeParent = elementdrawing::WireframeParentUid();
    const ViewRecord record = GetViewRecord(view);
    // A valid record with an empty visible list also falls through to the full walk below.
    if (record.valid && !record.visible.empty()) {
        for (auto entry = record.visible.rbegin(); entry != record.visible.rend(); ++entry) test(entry->second);
        if (!elementdrawing::IsWireframe()) {
            // The copy needs a name, because the iterator found in it must stay valid through the
            // loop.
            const MemberMap members = GetElements();
            if (auto filed = members.find(wireframeParent); filed != members.end())
                std::for_each(filed->second.rbegin(), filed->second.rend(), test);
        }
    } else {
        for (const auto& [parent, elements] : GetElements()) {
            for (auto element = elements.rbegin(); element != elements.rend(); ++element) {
                if ((*element)->IsShown() || parent == wireframeParent) test(*element);
            }
        }
    }
    // Of neighbours with one uid the later stays.
    std::vector<Element*> kept;
    for (std::size_t i = 0; i < near.size(); ++i) {
        // Uids 7, 7, 9 leave the second 7 and the 9, while 7, 9, 7 stays whole, as only direct
        // neighbours are compared.
        if (i + 1 < near.size() && near[i + 1]->GetUid() == near[i]->GetUid()) continue;
        kept.push_back(near[i]);
    }
    // The keys are read once: flags may change meanwhile, and the volume is
    // a mesh query.
    struct Candidate {
        bool left, right;
        std::int32_t parentUid;
        double volume;
        Element* element;
    };
    std::vector<Candidate> candidates;
    for (Element* element : kept)
        candidates.push_back({element->shownLeft, element->shownRight, element->GetParentUid(), element->GetVolume(),
                              element});
    // The first differing key decides: among members shown on both sides, parent uid 9 comes
    // before 5 whatever the volumes, and under one parent a volume of 2 comes before 10. Full ties
    // keep the order in which they were tested.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.left != b.left) return a.left;
        if (a.right != b.right) return a.right;
        if (a.parentUid != b.parentUid) return a.parentUid > b.parentUid;
        return a.volume < b.volume;
    });
    std::vector<Element*> best;
    for (const Candidate& candidate : candidates) best.push_back(candidate.element);
    return best;
}

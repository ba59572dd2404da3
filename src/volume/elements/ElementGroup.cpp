#include "volume/elements/ElementGroup.h"

#include <GL/glew.h>

#include <algorithm>

#include "gl/window/GLState.h"

#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

ElementGroup::ElementGroup(const String& name, bool registered, std::int32_t rootUid)
    : name(name), registered(registered), rootUid(rootUid) {}

void ElementGroup::AddElement(ElementGroup* group, Element* element, bool emit) {
    if (!group || !element) return;
    {
        std::lock_guard guard(group->lock);
        if (element->GetUid() == group->rootUid) {
            group->rootElement = element;
        } else {
            std::vector<Element*>& list = group->members[element->GetParentUid()];
            if (std::find(list.begin(), list.end(), element) != list.end()) return;
            list.push_back(element);
        }
    }
    if (emit) ElementGroupChanged()(group);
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
    for (const auto& [parent, list] : members) count += list.size();
    return count;
}

namespace {

// The members in map order, each once; the callbacks run on this copy, so a
// callback may add elements to the group.
std::vector<Element*> MemberList(const ElementGroup::MemberMap& members) {
    std::vector<Element*> list;
    for (const auto& [parent, elements] : members) {
        for (Element* element : elements) {
            if (std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
        }
    }
    return list;
}

}  // namespace

void ElementGroup::DrawHighlighted(ElementGroup* group, const std::shared_ptr<FrameBufferObject>& target) {
    if (!group) return;
    const std::vector<Element*> members = MemberList(group->GetElements());
    GL::AttribGuard guard(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (Element* element : members) {
        if (element->IsShown()) element->CallDraw(target);
    }
}

void ElementGroup::UpdateElements(ElementGroup* group) {
    if (!group) return;
    for (Element* element : MemberList(group->GetElements())) element->CallUpdate();
    if (Element* root = group->GetRootElement()) root->CallUpdate();
}

void ElementGroup::CollectNearestPoints(ElementGroup* group, const glm::dvec4& point, NearestPoints& out,
                                        bool visibleOnly) {
    if (!group) return;
    for (Element* element : MemberList(group->GetElements())) {
        if (visibleOnly && !element->IsShown()) continue;
        const ComplexObject::Pointer mesh = element->GetObjectLocked();
        if (!mesh) continue;
        double squared = 0.0;
        const glm::dvec3 nearest = mesh->FindClosestPoint(glm::dvec3(point), squared);
        if (nearest.x == ComplexObject::NoClosestPoint) continue;
        out[element->GetUid()] = nearest;
    }
}

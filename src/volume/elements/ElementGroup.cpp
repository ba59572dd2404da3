#include "volume/elements/ElementGroup.h"

#include <algorithm>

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

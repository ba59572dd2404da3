#pragma once
// The member walks the group's queries share, over a copy of the member map.
#include <vector>

#include "volume/elements/ElementGroup.h"

namespace elementgroups {

// The picking and testing queries walk each list from its last member to
// its first, so the latest-added of equal candidates answers first.
inline std::vector<Element*> MemberListLastFirst(const ElementGroup::MemberMap& members) {
    std::vector<Element*> list;
    for (const auto& [parent, elements] : members) list.insert(list.end(), elements.rbegin(), elements.rend());
    return list;
}

}  // namespace elementgroups

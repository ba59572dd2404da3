#pragma once
// The areas of interest of one body area: the region elements in the order
// they were made and, at the same index, the overlap answers cached for
// each (empty until the first area query fills it). The tools read the
// list from their own tasks while the mouse handlers add to it, so both
// lists change and are read only under the lock.
#include <mutex>
#include <vector>

#include "volume/elements/ElementGroup.h"

class Element;

struct AreaOfInterestList {
    mutable std::mutex lock;
    std::vector<Element*> elements;
    std::vector<std::vector<OverlapInfo>> results;
};

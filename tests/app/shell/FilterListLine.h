#pragma once
// The line of a filter in a volume row's filter list, 1 for the first
// entry: the list shows the registry's names in their order, and the
// program registers the same library as the test program does here. The
// end to ends click that line, whatever filters come before it.
#include <algorithm>
#include <string>
#include <vector>

#include "filters/library/FilterLibrary.h"
#include "filters/registry/FilterInterface.h"

namespace apptest {

inline int FilterListLine(const std::string& filterName) {
    RegisterLibraryFilters();
    const std::vector<String> names = FilterInterface::GetFilterNames();
    return int(std::find(names.begin(), names.end(), String(filterName)) - names.begin()) + 1;
}

}  // namespace apptest

/*
 * Names the list file below the working directory and turns its text, handed in by the caller,
 * into numbers.
 */
#include "info/hierarchy/HierarchyList.h"

#include "foundation/files/File.h"

String HierarchyListPath() { return WorkingDirectory + "\\Viewer\\Data\\Hierarchies.dat"; }

std::vector<std::int32_t> ReadHierarchyList(const String& text) {
    std::vector<std::int32_t> entries;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == String::npos) comma = text.size();
        entries.push_back(static_cast<std::int32_t>(String(text.substr(start, comma - start)).ToInt()));
        // Steps past the comma: "5,,7" gives 5, 0, 7, and "5," only 5.
        start = comma + 1;
    }
    return entries;
}

#pragma once
// "Hierarchies.dat": which node of the anatomy hierarchy roots the tree of
// each body area. The file is one list of decimal numbers separated by
// commas; the n-th number (counted from 1) is the root node uid of body area
// n. Each piece is read as String::ToInt reads: an optional minus sign and
// digits from the piece's first character, stopping at the first other
// character, and 0 for a piece that does not start so or does not fit 32
// bits. So a line break or blank before a number makes that entry 0, one
// after it does no harm. An empty piece between commas reads 0; a comma at
// the very end adds no entry. Pure: no file, no state.
#include <cstdint>
#include <vector>

#include "foundation/text/String.h"

// The file name below the working directory.
String HierarchyListPath();

// The numbers of the text, body area 1 first.
std::vector<std::int32_t> ReadHierarchyList(const String& text);

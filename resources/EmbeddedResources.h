#pragma once
// Resources compiled into the program: shader documents and texts ("TEXT")
// and pictures ("PNG"), each under a number. The table is generated at build
// time from the files listed in resources/resources.txt.
#include <cstddef>
#include <span>
#include <string_view>

namespace resources {

struct EmbeddedResource {
    int number;
    std::string_view type;
    // The file the bytes came from, relative to the list's folder.
    std::string_view name;
    std::span<const unsigned char> bytes;
};

using ResourceTable = std::span<const EmbeddedResource>;

// The program's own resources.
ResourceTable BuiltInResources();

// The resource of that number and type, or null.
const EmbeddedResource* FindResource(ResourceTable table, int number, std::string_view type);

}  // namespace resources

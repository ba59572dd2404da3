/*
 * Looks up embedded resources by number and type, "TEXT" or "PNG"; the overloads without a table
 * pass on the built-in one.
 */
#include "foundation/files/Resource.h"

String LoadTextResource(int number) {
    return LoadTextResource(resources::BuiltInResources(), number);
}

String LoadTextResource(resources::ResourceTable table, int number) {
    const auto* resource = resources::FindResource(table, number, "TEXT");
    if (!resource) return String();
    return String(resource->bytes.size(), reinterpret_cast<const char*>(resource->bytes.data()));
}

std::span<const unsigned char> LoadBinaryResource(int number) {
    return LoadBinaryResource(resources::BuiltInResources(), number);
}

std::span<const unsigned char> LoadBinaryResource(resources::ResourceTable table, int number) {
    const auto* resource = resources::FindResource(table, number, "PNG");
    // A view of the table's own bytes, not a copy, so it must not outlive them.
    return resource ? resource->bytes : std::span<const unsigned char>();
}

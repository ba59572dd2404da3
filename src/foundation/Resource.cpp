/*
 * Looks up built-in resources by number and type, giving an empty result when there is none.
 */
#include "foundation/Resource.h"

#include "resources/EmbeddedResources.h"

String LoadTextResource(int number) {
    const auto* resource = resources::FindResource(resources::BuiltInResources(), number, "TEXT");
    if (!resource) return String();
    return String(resource->bytes.size(), reinterpret_cast<const char*>(resource->bytes.data()));
}

// Unlike the text, which is copied into a String, this is a view of the resource's own bytes.
std::span<const unsigned char> LoadBinaryResource(int number) {
    const auto* resource = resources::FindResource(resources::BuiltInResources(), number, "PNG");
    return resource ? resource->bytes : std::span<const unsigned char>();
}

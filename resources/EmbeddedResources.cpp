/*
 * Finds a resource by walking the table in order; the result points into the table's own storage.
 */
#include "resources/EmbeddedResources.h"

namespace resources {

const EmbeddedResource* FindResource(ResourceTable table, int number, std::string_view type) {
    for (const EmbeddedResource& resource : table) {
        if (resource.number == number && resource.type == type) return &resource;
    }
    return nullptr;
}

}  // namespace resources

/*
 * Keeps one process-wide table from filter name to filter pointer and holds the plumbing filters
 * use to describe their parameters. Constructing a filter only stores its name; lookups see it
 * once Register has run. Register, Find and GetFilterNames share the table and take its mutex for
 * their whole body.
 */
#include "filters/registry/FilterInterface.h"

#include <mutex>

#include "gui/controls/Control.h"

namespace {

// Made on first use, so a filter registering during static initialisation
// finds it whatever the order of the translation units.
struct Registry {
    std::mutex lock;
    // The pointers are borrowed: nothing here deletes a filter, so a registered one must outlive
    // every later lookup.
    std::map<String, FilterInterface*> filters;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Absent and stored-but-empty values look the same to the caller.
String ParameterValue(const ParameterMap& parameters, const String& name) {
    const auto found = parameters.find(name);
    return found == parameters.end() ? String() : found->second;
}

FilterParameter::FilterParameter(String nameValue, String descriptionValue, std::int32_t typeValue,
                                 String defaultText, std::vector<String> optionList)
    : name(std::move(nameValue)),
      description(std::move(descriptionValue)),
      type(typeValue),
      defaultValue(std::move(defaultText)),
      options(std::move(optionList)) {}

FilterInterface::FilterInterface(String displayName) : name(std::move(displayName)) {}

// Appending may reallocate the vector, so references to earlier parameters do not survive this
// call.
void FilterInterface::AddParameter(String parameterName, String description, std::int32_t type, String defaultText,
                                   std::vector<String> options) {
    parameters.emplace_back(std::move(parameterName), std::move(description), type, std::move(defaultText),
                            std::move(options));
}

void FilterInterface::Register(const String& name, FilterInterface* filter) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.filters.emplace(name, filter);
}

std::vector<String> FilterInterface::GetFilterNames() {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::vector<String> names;
    names.reserve(registry.filters.size());
    for (const auto& entry : registry.filters) names.push_back(entry.first);
    return names;
}

FilterInterface* FilterInterface::Find(const String& name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.filters.find(name);
    // The pointer is used after the lock is released, which works because entries are never
    // removed.
    return found == registry.filters.end() ? nullptr : found->second;
}

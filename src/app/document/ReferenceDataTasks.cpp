#include "app/document/ReferenceDataTasks.h"

#include <array>

#include "foundation/threads/TaskQueue.h"

namespace {

using Loader = void (*)();

// The loaders in their order; the anatomy area has none of them yet, so
// each place is empty and its task runs nothing. The places keep the order
// and the worker's log as they will be when the loaders arrive.
constexpr std::array<Loader, 5> kLoaders = {
    nullptr,  // ElementManager::Initialize: the element table, before the hierarchy links to it
    nullptr,  // LoadBodyAreaDefinitions
    nullptr,  // LoadTumorStages
    nullptr,  // LoadHierarchies
    nullptr,  // LoadDiagnosticInformation
};

}  // namespace

void PostReferenceDataTasks() {
    for (const Loader loader : kLoaders)
        PostBackgroundTask("GLDocument::GLDocument", [loader] {
            if (loader) loader();
        });
}

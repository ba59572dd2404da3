#include "app/document/ReferenceDataTasks.h"

#include <array>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "foundation/threads/TaskQueue.h"

namespace {

using Loader = void (*)();

// The loaders in their order: the element table first, since the hierarchy
// links its rows to the elements. An empty place runs nothing and keeps the
// order and the worker's log.
constexpr std::array<Loader, 5> kLoaders = {
    nullptr,  // ElementManager::Initialize
    &LoadBodyAreaDefinitions,
    &LoadTumorStages,
    &LoadHierarchies,
    &LoadDiagnosticInformation,
};

}  // namespace

void PostReferenceDataTasks() {
    for (const Loader loader : kLoaders)
        PostBackgroundTask("GLDocument::GLDocument", [loader] {
            if (loader) loader();
        });
}

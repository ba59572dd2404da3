#include "app/document/ReferenceDataTasks.h"

#include <array>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/reference/DiagnosticInformation.h"
#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/Hierarchies.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "foundation/threads/TaskQueue.h"

namespace {

using Loader = void (*)();

// The loaders in their order: the element table first, since the hierarchy
// links its rows to the elements.
constexpr std::array<Loader, 5> kLoaders = {
    &ElementManager::Initialize,
    &LoadBodyAreaDefinitions,
    &LoadTumorStages,
    &LoadHierarchies,
    &LoadDiagnosticInformation,
};

}  // namespace

void PostReferenceDataTasks() {
    for (const Loader loader : kLoaders)
        PostBackgroundTask("GLDocument::GLDocument", [loader] { loader(); });
}

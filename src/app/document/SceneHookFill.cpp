/*
 * Fills four hooks so that lower areas can reach the document and the import code without
 * including them. The centring hook is bound to one document when it is filled, while the
 * structure hooks look up the current document or call a static method.
 */
#include "app/document/SceneHookFill.h"

#include <memory>

#include "anatomy/scene/SceneHooks.h"
#include "app/document/GLDocument.h"
#include "import/bodyarea/SeriesSet.h"
#include "import/preview/ImportVolumeHook.h"
#include "import/seriesimport/PACSImport.h"
#include "volumeforms/shared/StructureHooks.h"

void FillSceneHooks() {
    // PrimaryDocument must be set by now: a weak pointer taken from an empty one never locks.
    SetCenterOnTargetHook([weak = std::weak_ptr<GLDocument>(PrimaryDocument)] {
        if (const std::shared_ptr<GLDocument> document = weak.lock()) document->CenterOnTarget();
    });
    SetBodyAreaSeriesLoader([](const String& folder, const String& id) -> std::shared_ptr<BasicVolumeTexture> {
        const auto series = std::make_shared<SeriesSet>();
        // A failed load gives null, not a half-read series.
        if (!series->Load(folder, id)) return nullptr;
        return series;
    });
    SetImportVolumeHook([](const std::shared_ptr<ImportDicomSeries>& series) { PACSImport::AskImportMode(series); });
    SetStructureHooks({[](std::int32_t uid) {
                           if (const std::shared_ptr<GLDocument> document = GetDocument())
                               document->SetSelectedElement(uid);
                       },
                       [](Element* structure) { return GLDocument::MakeStructureMenu(structure, nullptr); }});
}

// Body-area switching: the load on the main thread, the structure loading
// on the OpenGL worker, and the change that leaves a body area.
#include <memory>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/ProgressBarForm.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/elements/Element.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/set/VolumeTexture.h"

namespace {

void HideCrosshair(Element* element) {
    if (element) Element::SetVisible(element, {false, false, true});
}

}  // namespace

// Works through the slots in a fixed order: the area and volume set are made if missing, the
// definition is applied, the structures are queued, the scans are read and the alignment is
// restored last. The structures arrive through a task posted by PostElementLoading, so nothing
// after that call may rely on them being loaded.
void DataSynk::LoadBodyArea(std::int32_t n, std::int32_t globalRiskUid, std::int32_t dataOrientation) {
    if (!GetBodyArea()) bodyArea_.Set(BodyArea::Make());
    if (!GetVolumeTexture()) volumes_.Set(std::make_shared<VolumeTexture>());
    const std::shared_ptr<BodyArea> area = GetBodyArea();

    Log("Loading Body Area");
    EquipBodyArea(*area);
    area->SetupFromDefinition(n);
    Element::MakeCrossSectionShaders();
    // Without a body area no structure task is posted, so the view is centred here. Otherwise the
    // task centres it once the structures are in.
    if (NoBodyArea)
        CenterOnTarget();
    else
        PostElementLoading(n);

    Log("Loading Volume");
    if (!NoBodyAreaTexture) LoadScanSeries(n, globalRiskUid, dataOrientation);

    Log("Loading Typical Elements");
    OnUpdate();

    // Identity first, for a scan set without a document; then the alignment
    // the user made for this scan set, read before anything is written: the
    // save after it writes only what differs from the stored document (a
    // first open writes the identity alignment).
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->ResetTransform();
    area->ResetAlignment();
    LoadAlignmentInformation();
    SaveAlignmentInformation();
    HideCrosshair(area->GetOriginCrosshair());
    HideCrosshair(area->GetClickCrosshair());
}

// Tries a complete series first and falls back to the slices of the folder. The present volumes
// are cleared only after a replacement has loaded, so a folder with neither leaves the set as it
// was. The volume slot must be filled beforehand, as LoadBodyArea does.
void DataSynk::LoadScanSeries(std::int32_t n, std::int32_t globalRiskUid, std::int32_t dataOrientation) {
    const String folder = WorkingDirectory + "\\Viewer\\Scans\\";
    const String id = String(n);
    const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture();
    if (const std::shared_ptr<BasicVolumeTexture> series = LoadBodyAreaSeries(folder, id)) {
        volumes->Clear(false);
        volumes->AddVolume(series);
        return;
    }
    const auto slices = std::make_shared<BMPSet>();
    if (!slices->LoadFolder(folder, id)) return;
    slices->LoadDynamicTextures(n, globalRiskUid, dataOrientation);
    volumes->Clear(false);
    volumes->AddVolume(slices);
}

void DataSynk::PostElementLoading(std::int32_t n) {
    // The task owns a share of the area, so the area outlives a ChangeBodyArea that empties the
    // slot before the task runs.
    PostGLTask("DataSynk::LoadBodyArea", [area = GetBodyArea(), n] {
        const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
        // Integer arithmetic on the cell size: a cell of 1600 by 900 passes 450 and 800 - 200 =
        // 600.
        const std::shared_ptr<ProgressBarForm> form = MakeProgressBarForm("ElementsProgressBarForm", h / 2, w / 2 - w / 8);
        const ControlLifetime attached(GetLockedDocument(), form);
        form->Show(true);

        form->SetMessage("Clearing Loaded Anatomical Objects...");
        // The former structures go first, so those of two body areas are not loaded together. The
        // same bar serves both steps.
        ElementManager::UnloadElements(*form->bar);
        form->SetMessage("Loading Anatomical Objects...");
        const bool loaded = ElementManager::LoadBodyAreaElements(&area->GetAnatomicalStructures(), *form->bar,
                                                                 BodyAreaElementsPath(n));
        if (!loaded)
            if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
                box->ShowMessage("Loading Body Area Structures", "Unable to load body area anatomical structures.");
        CenterOnTarget();
    });
}

// Leaves the present area and enters area n. Asking for the current number does nothing; zero or a
// negative number only leaves, ending with empty slots and no load.
void DataSynk::ChangeBodyArea(std::int32_t n) {
    if (n == CurrentBodyAreaNumber.load()) return;
    if (const std::shared_ptr<BodyArea> area = GetBodyArea()) {
        area->ResetView();
        area->ClearDrawing();
        EquipBodyArea(*area);
    }
    CurrentSettings.Update([](CurrentDrawSettings& settings) { settings.SetDefaults(); });
    LightingSettings::SetDefaults();
    // LoadBodyArea makes a new area and volume set only where a slot is empty, so without these
    // two lines it would reuse the old ones.
    bodyArea_.Set(nullptr);
    volumes_.Set(nullptr);
    Element::ClearHighlights(true);
    Element::HideAll();
    CurrentBodyAreaNumber = n;
    if (n > 0) LoadBodyArea(n, 0, -1);
}

// The document's game pad: the reader made and started with the document,
// and what its reports reach. The reports arrive on the reader's polling
// thread; the scene controller, its body area and the forms are taken from
// their slots for each one.
#include <cmath>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/GLDocument.h"
#include "gui/frames/Form.h"
#include "volume/set/VolumeTexture.h"

// Without a source the controller falls back to its default constructor. Both signals are
// connected before StartPolling, so the polling thread cannot deliver a report that has no handler
// yet. The handlers hold a plain this, so the document has to outlive them.
void GLDocument::StartGamePad(std::shared_ptr<PadSource> source) {
    GamePad = source ? std::make_shared<Controller>(std::move(source)) : std::make_shared<Controller>();
    GamePad->buttonSignal.connect(
        [this](Controller::ControllerButton code, double value) { OnGamePadButton(code, value); });
    GamePad->stickSignal.connect(
        [this](Controller::ControllerButton code, double x, double y) { OnGamePadStick(code, x, y); });
    GamePad->StartPolling();
}

// Gathers what a button may act on at this moment. Without a scene controller or its volumes the
// default reach is returned, so the form and preset operations are left out too, not just the
// scene's.
GamePadReach GLDocument::CurrentGamePadReach() {
    GamePadReach reach;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return reach;
    reach.sceneReady = true;
    const glm::dvec3 size = volumes->GetMaxSize();
    // The length of the volume's diagonal: a size of 3, 4 and 12 gives 13.
    reach.sceneSize = float(std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z));
    if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea()) {
        // Each operation owns a share of the body area, which therefore stays alive as long as the
        // reach does.
        reach.nextScanSlice = [area] { area->NextScanSlice(); };
        reach.previousScanSlice = [area] { area->PreviousScanSlice(); };
        reach.resetView = [area] { area->ResetView(); };
    }
    if (const auto form = std::dynamic_pointer_cast<Form>(TheKeyAlignForm.Get()))
        reach.toggleKeyAlignForm = [form] { form->ToggleVisible(true); };
    reach.windowingFormExists = TheWindowingForm.Get() != nullptr;
    const DocumentHooks hooks = GetDocumentHooks();
    reach.previousPreset = hooks.previousPresentationPreset;
    reach.nextPreset = hooks.nextPresentationPreset;
    return reach;
}

void GLDocument::OnGamePadButton(Controller::ControllerButton code, double value) {
    gamePadBindings_.OnButton(code, value, CurrentGamePadReach());
}

// Unlike a button, a stick report is passed on without a reach, so no slot is looked up for it.
void GLDocument::OnGamePadStick(Controller::ControllerButton code, double x, double y) {
    gamePadBindings_.OnStick(code, x, y);
}

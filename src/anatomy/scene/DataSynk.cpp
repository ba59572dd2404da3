#include "anatomy/scene/DataSynk.h"

#include <GL/glew.h>

#include <optional>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/SceneMouseEvent.h"
#include "foundation/threads/FrameDemand.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/time/Clock.h"
#include "gl/view/Camera.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/shadereditor/SceneViewFlags.h"
#include "gui/textureviewer/SceneMouse.h"
#include "platform/input/VirtualKeys.h"
#include "volume/raycast/VolumeDepthPeel.h"
#include "volume/set/VolumeTexture.h"

SharedSlot<DataSynk> TheDataSynk;

std::shared_ptr<BodyArea> CurrentBodyArea() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetBodyArea() : nullptr;
}

std::shared_ptr<VolumeTexture> CurrentVolumeTexture() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    return synk ? synk->GetVolumeTexture() : nullptr;
}

namespace {

void SetEnabled2D(bool enabled) {
    CurrentSettings.Update([enabled](CurrentDrawSettings& settings) { settings.Enabled2D = enabled; });
}

// The shader editor reads and keeps the scene's view flags through these
// while a controller exists.
SceneViewFlagHooks ViewFlagHooks() {
    SceneViewFlagHooks hooks;
    hooks.read = []() -> std::optional<SceneViewFlags> {
        if (!TheDataSynk.Get()) return std::nullopt;
        const CurrentDrawSettings settings = CurrentSettings.Copy();
        return SceneViewFlags{settings.Enabled2D, settings.Enabled3D};
    };
    hooks.write = [](SceneViewFlags flags) {
        CurrentSettings.Update([flags](CurrentDrawSettings& settings) {
            settings.Enabled2D = flags.view2D;
            settings.Enabled3D = flags.view3D;
        });
    };
    return hooks;
}

}  // namespace

DataSynk::DataSynk() : Control("DataSynk", 0, 0, 0, 0), transitionStart_(MonotonicMilliseconds()) {
    alwaysHit = true;
    bodyArea_.Set(BodyArea::Make());
    volumes_.Set(std::make_shared<VolumeTexture>());
    rayCaster_.Set(std::make_shared<VolumeDepthPeel>());
    ConnectTriggers();
    SetEnabled2D(false);
    auxiliaryVolumes_.Set(std::make_shared<VolumeTexture>());
    RegisterSliceKeys();
    SetSceneViewFlagHooks(ViewFlagHooks());
}

DataSynk::~DataSynk() {
    // The texture viewer's hook must not outlive the controller's body area.
    if (hooked_) SetSceneMouseHandlers({});
}

void DataSynk::ConnectTriggers() {
    // A burst of transform changes within one frame saves once, at the
    // next drain.
    const auto postSave = [] {
        RenderTaskQueue::PostOrReplace(
            [] {
                if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->SaveAlignmentInformation();
            },
            "DataSynk::SaveAlignmentInformation");
    };
    bodyAreaTransformChanged_ = BodyArea::TransformChanged().connect(postSave);
    volumesTransformChanged_ = VolumeTexture::TransformChangedSignal().connect(postSave);
    texturesChanged_ = VolumeTexture::TexturesModifiedSignal().connect([] {
        if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) synk->LoadAlignmentInformation();
    });
}

void DataSynk::RegisterSliceKeys() {
    const auto step = [](bool next) {
        return [next](HotkeyManager::HotkeyInfo&, unsigned int) {
            const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
            if (!synk) return;
            const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
            if (!area) return;
            if (next)
                area->NextScanSlice();
            else
                area->PreviousScanSlice();
        };
    };
    const std::shared_ptr<HotkeyManager> keys = HotkeyManager::Instance();
    keys->Register(platform::VK_PRIOR, false, false, false, step(true));
    keys->Register(platform::VK_UP, false, false, false, step(true));
    keys->Register(platform::VK_NEXT, false, false, false, step(false));
    keys->Register(platform::VK_DOWN, false, false, false, step(false));
}

std::shared_ptr<BodyArea> DataSynk::GetBodyArea() const { return bodyArea_.Get(); }
std::shared_ptr<VolumeTexture> DataSynk::GetVolumeTexture() const { return volumes_.Get(); }
std::shared_ptr<VolumeTexture> DataSynk::GetAuxiliaryVolumeTexture() const { return auxiliaryVolumes_.Get(); }
std::shared_ptr<VolumeDepthPeel> DataSynk::GetRayCaster() const { return rayCaster_.Get(); }

std::int32_t DataSynk::GetCurrentSlice() const {
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    return area ? area->GetCurrentSlice() : -1;
}

void DataSynk::GoToElement(std::int32_t uid) {
    if (const std::shared_ptr<BodyArea> area = GetBodyArea()) area->GoToElement(uid);
}

glm::dvec4 DataSynk::GetSliceNormal() const {
    // Row 2 of a column-major matrix: the third component of each column.
    return glm::dvec4(orientation2D_[0][2], orientation2D_[1][2], orientation2D_[2][2], 0.0);
}

glm::dmat4 DataSynk::Get2DMouseMatrix() const {
    std::lock_guard hold(matrixLock_);
    return mouseMatrix2D_;
}

void DataSynk::EquipBodyArea(BodyArea& area) const {
    area.SetRayCaster(GetRayCaster());
    area.SetScanVolumes(GetVolumeTexture());
    // The tools' and filters' volumes are drawn in the slices with the scans.
    area.SetAuxiliaryVolumes(GetAuxiliaryVolumeTexture());
}

void DataSynk::OnMouseEvent(MouseEventArgs& e) {
    SetLastSceneMouseEvent(e);
    Control::OnMouseEvent(e);
}

bool DataSynk::OnKey(int) { return true; }

void DataSynk::AdvanceTransition() {
    std::lock_guard hold(lock_);
    if (transitionLanded_.load()) return;
    // Each step blends on the clock; the one that lands comes after the
    // last step that changed anything but the windows.
    FrameDemand::Request();
    const float elapsed = float((MonotonicMilliseconds() - transitionStart_.load()) / 1000.0);
    // The frames inside the duration only approach the target: the first
    // frame past it takes one more step, which lands the view and the
    // windows on the preset, and then the transition rests.
    if (elapsed > TransitionSeconds.load()) transitionLanded_ = true;
    CurrentDrawSettings::Interpolate(elapsed);
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->BlendWindows(elapsed);
}

void DataSynk::OnUpdate() {
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    if (area) EquipBodyArea(*area);
    EquipMouse(area);
    AdvanceTransition();
    if (area) {
        // The 2D pass draws translation(Translate2D) x A x B: the mouse
        // goes back through the inverse.
        const glm::dvec2 pan = CurrentSettings.Copy().Translate2D;
        const glm::dmat4 matrix = glm::inverse(area->GetRotation2DMatrix()) * glm::inverse(area->GetZoom2DMatrix()) *
                                  glm::translate(glm::dmat4(1.0), glm::dvec3(-pan.x, -pan.y, 0.0));
        std::lock_guard hold(matrixLock_);
        mouseMatrix2D_ = matrix;
    }
    if (const std::shared_ptr<Camera>& camera = Camera::FindOrInsert("MainView")) {
        Keyboard::Refresh();
        camera->UpdateAnimation();
    }
    // The middle drag of the 2D view turns this camera in free look.
    if (const std::shared_ptr<Camera>& camera2D = Camera::FindOrInsert("Camera2D")) camera2D->ApplyPendingLooks();
    if (area) area->Update();
    if (const std::shared_ptr<VolumeTexture> volumes = GetVolumeTexture()) volumes->Update();
    if (const std::shared_ptr<VolumeTexture> auxiliary = GetAuxiliaryVolumeTexture()) auxiliary->Update();
}

void DataSynk::OnDraw() {
    const OwnDrawingFrame ownFrame;
    glLoadIdentity();
    const std::shared_ptr<BodyArea> area = GetBodyArea();
    if (!area) return;
    VolumeDepthPeel::SetScene({GetVolumeTexture(), glm::dvec3(area->GetCentreOffset())});
    area->Render();
}

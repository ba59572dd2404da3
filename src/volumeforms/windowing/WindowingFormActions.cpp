// What the windowing form does: the per-frame rebinding, the volume list,
// the clip plane, the next and previous volume, the active volume's
// visibility and Ctrl+F8.
#include <cmath>
#include <cstdint>
#include <utility>

#include <glm/geometric.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/view/ClipPlaneDirection.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/windowing/WindowingForm.h"

namespace {

// The clip direction last acted on, for the whole program.
std::atomic<int> lastClipDirection{ClipPlaneNone};

// A label's text only when it changed: setting it lays the text out again.
void ShowText(Label& label, const String& text) {
    if (label.GetText() != text) label.SetText(text);
}

// "Confocal (12.3 mm): "
String DistanceCaption(const char* name, float millimetres) {
    return String(name) + " (" + String::Format("%.1lf", double(millimetres)) + " mm): ";
}

// L: the length of the per-axis largest physical size of the set's volumes.
double SceneSize(VolumeTexture& set) { return glm::length(set.GetMaxSize()); }

}  // namespace

int WindowingForm::GetLastClipDirection() { return lastClipDirection.load(); }

void WindowingForm::ForgetLastClipDirection() { lastClipDirection = ClipPlaneNone; }

void WindowingForm::OnUpdate() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !editor) return;
    const std::shared_ptr<BodyArea> bodyArea = synk->GetBodyArea();
    const std::shared_ptr<VolumeTexture> set = synk->GetVolumeTexture();
    if (!bodyArea || !set) return;

    std::shared_ptr<BasicVolumeTexture> volume = set->GetSelected().lock();
    if (!volume && set->GetCount() > 0) {
        set->SetSelectedIndex(0);
        volume = set->GetSelected().lock();
    }
    if (volume) SetCheckBoxSilently(toggleActiveVolumeVisible, !volume->hidden);

    // Bound first: a bind derives the sliders' positions from the values
    // and this frame's ranges.
    BindSettings(SceneSize(*set));
    const auto [confocal, nearPlane] = CurrentSettings.Read(
        [](const CurrentDrawSettings& s) { return std::pair{s.Confocal, s.NearPlane}; });
    ShowText(*labelConfocal, DistanceCaption("Confocal", confocal));
    ShowText(*labelNearPlane, DistanceCaption("Near Plane", nearPlane));

    // -1 printed unsigned matches no entry.
    const auto selected = static_cast<unsigned long long>(VolumeTexture::GetSelectedIndex());
    dropDownSelectVolume->SelectValue(String(selected), false);
    if (set->GetCount() == 1)
        dropDownSelectVolume->Disable();
    else
        dropDownSelectVolume->Enable();

    // The box follows clip changes made elsewhere (presets, the VR mode);
    // a direction it has no entry for ("Wand") leaves it without one.
    const int active = CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.ClipPlaneActive; });
    if (ClipPlaneDirectionFromName(clipDirection->GetSelectedValue()) != active)
        clipDirection->SelectValue(ClipPlaneDirectionName(active), false);
}

void WindowingForm::BindSettings(double sceneSize) {
    const float size = float(sceneSize);
    toggleConfocal->Bind(LiveField<&CurrentDrawSettings::UseConfocal>(CurrentSettings), false);
    sliderConfocal->Bind(LiveField<&CurrentDrawSettings::Confocal>(CurrentSettings), 0.0f, 0.0f, size);
    toggleNearPlane->Bind(LiveField<&CurrentDrawSettings::UseNearPlane>(CurrentSettings), false);
    sliderNearPlane->Bind(LiveField<&CurrentDrawSettings::NearPlane>(CurrentSettings), 0.0f, 0.0f, 3.0f * size);

    sliderNormalInfluence->Bind(LiveField<&CurrentDrawSettings::VolumeNormalGradientInfluence>(CurrentSettings),
                                NormalInfluenceDefault, 0.0f, 1.0f);
    toggleUseLuminance->Bind(LiveField<&CurrentDrawSettings::VolumeUseLuminance>(CurrentSettings), false);
    toggleUseNormals->Bind(LiveField<&CurrentDrawSettings::VolumeUseNormals>(CurrentSettings), false);
    toggleUsePreInt->Bind(LiveField<&CurrentDrawSettings::VolumeUsePreInt>(CurrentSettings), false);
    toggleUseStipple->Bind(LiveField<&CurrentDrawSettings::VolumeUseStipple>(CurrentSettings), false);
}

void WindowingForm::FillVolumeList() {
    const std::shared_ptr<VolumeTexture> set = CurrentVolumeTexture();
    if (!set || !dropDownSelectVolume) return;
    dropDownSelectVolume->Clear();
    const VolumeTexture::VolumeList volumes = set->GetVolumes();
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (!volumes[i]) continue;
        dropDownSelectVolume->AddItem({String(i + 1) + ") " + volumes[i]->name, String(i), String(), false});
    }
    const auto selected = static_cast<unsigned long long>(VolumeTexture::GetSelectedIndex());
    dropDownSelectVolume->SelectValue(String(selected), false);
}

void WindowingForm::OnVolumeChosen(const String& value) {
    if (const std::shared_ptr<VolumeTexture> set = CurrentVolumeTexture()) set->SetSelectedIndex(value.ToInt());
}

void WindowingForm::OnClipChanged() {
    if (clipDirection->GetSelectedValue().empty()) clipDirection->SelectValue("None", false);
    const String name = clipDirection->GetSelectedValue();
    const int direction = ClipPlaneDirectionFromName(name);
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneLock = true; });
    // A new direction starts at the volume's middle: amount 0.
    if (lastClipDirection.exchange(direction) != direction) clipAmount->SetPosition(0.5f, false);

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> set = synk ? synk->GetVolumeTexture() : nullptr;
    const std::shared_ptr<BodyArea> bodyArea = synk ? synk->GetBodyArea() : nullptr;
    if (!set || !bodyArea) return;
    const double s = (double(clipAmount_.load()) + ClipAmountEpsilon) * SceneSize(*set);
    // The position is carried into the template's frame; the normal is
    // stored as the direction gives it.
    const glm::dvec4 position = bodyArea->WorldToTemplate({s, s, s, 1.0});
    const glm::dvec4 normal = ClipPlaneDirectionNormal(name);
    CurrentSettings.Update([&](CurrentDrawSettings& settings) {
        settings.ClipPlaneActive = direction;
        settings.ClipPlanePosition = position;
        settings.ClipPlaneNormal = normal;
    });
}

void WindowingForm::SelectNextVolume() {
    const std::shared_ptr<VolumeTexture> set = CurrentVolumeTexture();
    if (!set) return;
    const auto count = std::int64_t(set->GetCount());
    if (count == 0) return;
    const std::int64_t index = VolumeTexture::GetSelectedIndex();
    set->SetSelectedIndex((index + 1) % count);
}

void WindowingForm::SelectPreviousVolume() {
    const std::shared_ptr<VolumeTexture> set = CurrentVolumeTexture();
    if (!set) return;
    const auto count = std::int64_t(set->GetCount());
    if (count == 0) return;
    const std::int64_t index = VolumeTexture::GetSelectedIndex();
    // Without a selection (or past the end) the last volume.
    set->SetSelectedIndex(index < 0 || index >= count ? count - 1 : (index + count - 1) % count);
}

void WindowingForm::SetActiveVolumeVisible(bool checked) {
    const std::shared_ptr<VolumeTexture> set = CurrentVolumeTexture();
    if (!set) return;
    const std::shared_ptr<BasicVolumeTexture> volume = set->GetSelected().lock();
    if (!volume) return;
    if (checked)
        volume->Show();
    else
        volume->Hide();
}

void WindowingForm::OnToggleHotkey(HotkeyManager::HotkeyInfo&, unsigned) {
    if (const std::shared_ptr<WindowingForm> form = ActiveWindowingForm.Get()) form->ToggleVisible(true);
}

// What the volume list form does: its per-frame update, the rebuild of the
// list and the handlers of its toggles and buttons.
#include "volumeforms/volumes/VolumeForm.h"

#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/views/BodyArea3DView.h"
#include "foundation/codec/Hash.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HR.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

namespace {

using ControlPtr = Control::ControlPtr;

constexpr std::int32_t KindROI = 1;

// The preview's histogram is shown for scans, DTI, doses and deformation
// fields; a region of interest has no transfer function to edit.
bool KindHasHistogram(std::int32_t kind) { return kind == 0 || kind == 2 || kind == 3 || kind == 4; }

}  // namespace

void VolumeForm::OnUpdate() {
    // In front of the document's other children of its band, so that it
    // lies over the ordinary forms (MinimalForm's own update is not wanted);
    // the standard forms, among them the message box that asks the rows'
    // questions, and the filter form that "Go" opens stay in front of it.
    MoveToFrontOfRoot();

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> scans = synk ? synk->GetVolumeTexture() : nullptr;
    if (!scans) return;
    if (scans->GetCount() == 0) Hide();

    const String hash = scans->GetHash();
    SetTitle(hash.empty() ? String("Volumes and Objects") : "Volumes and Objects, CurrentHash: " + Sha1Hex(hash));

    const bool structures = toggleStructuresOn->IsChecked();

    BasicVolumeTexture::Pointer selected = scans->GetSelected().lock();
    if (!selected && scans->GetCount() > 0) scans->SetSelectedIndex(0);

    const bool all = toggleAll->IsChecked();
    const BasicVolumeTexture::Pointer preview = all ? nullptr : selected;

    keyAxialQuad->SetTexture(preview);
    keySagittalQuad->SetTexture(preview);
    keyCoronalQuad->SetTexture(preview);
    key3DQuad->SetTexture(preview);
    keyAxialQuad->primary = structures;
    keySagittalQuad->primary = structures;
    keyCoronalQuad->primary = structures;
    key3DQuad->primary = structures;

    if (preview)
        histogram->hidden = !KindHasHistogram(preview->programIndex);
    else if (!all)
        histogram->hidden = true;

    const int index = viewIndex_.load();
    keyAxialQuad->hidden = index != ViewAxial;
    keySagittalQuad->hidden = index != ViewSagittal;
    keyCoronalQuad->hidden = index != ViewCoronal;
    key3DQuad->hidden = index != View3D;
}

void VolumeForm::Show(bool bringToFront) {
    SetFocused(SharedFromThis());
    if (const ControlPtr keyAlign = ActiveKeyAlignForm.Get()) keyAlign->Hide();
    MinimalForm::Show(bringToFront);
}

void VolumeForm::Hide() { Control::Hide(); }

void VolumeForm::RebuildVolumeList() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> scans = synk ? synk->GetVolumeTexture() : nullptr;
    if (!scans) return;
    volumes->ClearChildren();
    const VolumeTexture::VolumeList scanList = scans->GetVolumes();
    for (const BasicVolumeTexture::Pointer& volume : scanList) {
        volumes->AddItemDirect(ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, volume));
        volumes->AddItemDirect(QuadSpacer);
    }
    if (!scanList.empty()) {
        const int lineHeight = DefaultFont ? DefaultFont->GetLineHeight() : 0;
        volumes->AddItemDirect(std::make_shared<HR>("HR", 0, 0, GetWidth(), lineHeight));
        volumes->AddItemDirect(QuadSpacer);
    }
    const std::shared_ptr<VolumeTexture> objects = synk->GetAuxiliaryVolumeTexture();
    if (!objects) return;
    for (const BasicVolumeTexture::Pointer& volume : objects->GetVolumes()) {
        const auto row = ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, volume);
        row->buttonDelete->hidden = true;
        volumes->AddItemDirect(row);
        volumes->AddItemDirect(QuadSpacer);
    }
    Relayout();
}

void VolumeForm::OnViewToggle(const std::shared_ptr<CheckBox>& toggle) {
    const std::shared_ptr<CheckBox> toggles[] = {toggleAxial, toggleSagittal, toggleCoronal, toggle3D};
    for (const auto& each : toggles) each->Uncheck();
    if (!toggle) return;
    toggle->Check(false);
    for (int index = 0; index < 4; ++index)
        if (toggles[index] == toggle) viewIndex_ = index;
    leftSide->ClearChildren();
    BuildLeftColumn();
    Relayout();
}

void VolumeForm::OnShowAllChanged() { SetCheckBoxSilently(toggleSingle, !toggleAll->IsChecked()); }

void VolumeForm::OnShowSelectedChanged() { SetCheckBoxSilently(toggleAll, !toggleSingle->IsChecked()); }

void VolumeForm::OnStructuresOnChanged() {
    SetCheckBoxSilently(toggleStructuresOff, !toggleStructuresOn->IsChecked());
}

void VolumeForm::OnStructuresOffChanged() {
    SetCheckBoxSilently(toggleStructuresOn, !toggleStructuresOff->IsChecked());
}

void VolumeForm::OnRemoveAllScans() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (const std::shared_ptr<VolumeTexture> scans = synk ? synk->GetVolumeTexture() : nullptr) scans->RemoveAll();
}

// The tools that keep a grid in the object set (the deform and the
// registration grids) add it again when they find the set without it.
void VolumeForm::OnRemoveAllObjects() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (const std::shared_ptr<VolumeTexture> objects = synk ? synk->GetAuxiliaryVolumeTexture() : nullptr)
        objects->RemoveAll();
}

// While the scene controller changes body area it lets the scan set and
// the body area go; there is nothing to clear then.
void VolumeForm::OnClearAlignments() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk || !synk->GetVolumeTexture() || !synk->GetBodyArea()) return;
    synk->ResetAlignments();
}

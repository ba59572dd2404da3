// The volume row's controls, layout and wiring, and what they do.
#include "volumeforms/volumes/VolumeTextureInfo.h"

#include <GL/glew.h>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "gl/textures/GLFormats.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/volumes/VolumeRowText.h"
#include "volumeforms/volumes/VolumeToolHooks.h"

namespace {

using ControlPtr = Control::ControlPtr;

// Stacks the cells from top to bottom in the order given; LayOut builds each of the row's columns
// with it.
ControlPtr Column(std::initializer_list<ControlPtr> cells) {
    auto column = std::make_shared<VerticalLayout>();
    for (const ControlPtr& cell : cells) column->AddChild(cell);
    return column;
}

// "ButtonVisible" reads and writes the hidden flag of the row's current
// volume, found afresh at every access: once the row has let its volume go,
// a click reaches nothing (it reads as hidden and writes nowhere).
FieldAccessor<bool> RowHiddenFlag(ScanVolumeTextureInfo& row) {
    // Both functions receive the row as an untyped pointer, the &row given last. That pointer owns
    // nothing, which is why the destructor replaces this binding before the row is gone.
    return {[](void* context) {
                const auto volume = static_cast<ScanVolumeTextureInfo*>(context)->GetTexture();
                return volume ? volume->hidden.load() : true;
            },
            [](void* context, bool value) {
                // The local pointer is tested and used in one go, so a row that lets its volume go
                // between two accesses cannot leave this write on a null pointer.
                if (const auto volume = static_cast<ScanVolumeTextureInfo*>(context)->GetTexture())
                    volume->hidden = value;
            },
            &row};
}

}  // namespace

const char* const ScanVolumeTextureInfo::ConfirmCaption = "Confirm Volume Removal";
const char* const ScanVolumeTextureInfo::ConfirmMessage =
    "Are you sure you would like to remove this volume from memory?  This will not permanently delete the data "
    "from your hard disk or drive.  You can reload it again if you would like.";

// Makes just the four controls that every row shares and gives the panel no content. A derived
// class has to place them in a layout and call SetContent, since SetBounds does nothing until
// then.
VolumeTextureInfo::VolumeTextureInfo(String rowName, int topValue, int leftValue, int widthValue, int heightValue)
    : Panel(std::move(rowName), topValue, leftValue, widthValue, heightValue) {
    clip = false;
    drawBackground = false;
    drawBorder = false;
    borderColor = RowBorder;
    moveUp = std::make_shared<UpButton>("MoveUp", 0, 0, 16, 16);
    moveDown = std::make_shared<DownButton>("MoveDown", 0, 0, 16, 16);
    buttonVisible = std::make_shared<ToggleButton>("ButtonVisible", 0, 0, "Visible");
    buttonDelete = std::make_shared<Button>("ButtonDelete", 0, 0, "Remove");
}

VolumeTextureInfo::~VolumeTextureInfo() = default;

// The offered width and height are ignored and only the position is taken over. With a margin of
// 5, a content of 600 by 80 makes a row of 610 by 90. Without a content not even the position
// reaches the panel.
void VolumeTextureInfo::SetBounds(int topValue, int leftValue, int, int) {
    if (!content) return;
    const int p = margin;
    Panel::SetBounds(topValue, leftValue, content->GetWidth() + 2 * p, content->GetHeight() + 2 * p);
}

// The order matters. The volume is stored first because the visibility binding looks it up through
// GetTexture; the controls must exist before LayOut places them and Connect dereferences them;
// Relayout comes last, when there is a content to measure.
ScanVolumeTextureInfo::ScanVolumeTextureInfo(String rowName, int topValue, int leftValue, int widthValue,
                                             int heightValue, const BasicVolumeTexture::Pointer& volume)
    : VolumeTextureInfo(std::move(rowName), topValue, leftValue, widthValue, heightValue),
      BasicVolumeTextureProtector(true) {
    SetTexture(volume);
    MakeControls(volume);
    LayOut();
    Connect();
    Relayout();
    // The colours set here stay, and the border colour replaces the base class's RowBorder.
    // OnUpdate afterwards switches only the drawing of background and border, so drawBackground is
    // just the starting state.
    backgroundColor = HighlightBackground;
    borderColor = DefaultHighlightColor;
    drawBackground = true;
}

ScanVolumeTextureInfo::~ScanVolumeTextureInfo() {
    // The toggle may outlive the row for a moment in a handler's hands; it
    // must not read through the row then.
    buttonVisible->Bind(FieldAccessor<bool>{}, false);
}

std::shared_ptr<ScanVolumeTextureInfo> ScanVolumeTextureInfo::Create(String rowName, int topValue, int leftValue,
                                                                     int widthValue, int heightValue,
                                                                     const BasicVolumeTexture::Pointer& volume) {
    // The row has to be owned by a shared pointer, because OnRemove obtains one to itself through
    // SharedFromThis.
    return std::make_shared<ScanVolumeTextureInfo>(std::move(rowName), topValue, leftValue, widthValue, heightValue,
                                                   volume);
}

// Makes every control even for a null volume, so that LayOut and Connect can rely on all of them;
// only the label texts then stay empty. The filter names are asked for once, here, so the list
// holds what the hook returned when the row was made.
void ScanVolumeTextureInfo::MakeControls(const BasicVolumeTexture::Pointer& volume) {
    buttonVisible->Bind(RowHiddenFlag(*this), true);
    buttonDeformation = std::make_shared<ToggleButton>("ButtonDeformation", 0, 0, "Enabled");
    buttonMask = std::make_shared<Button>("ButtonMask", 0, 0, "Mask");
    imageName = std::make_shared<Label>("ImageName", 0, 0, 500, "", Label::AlignLeft);
    imageSize = std::make_shared<Label>("ImageSize", 0, 0, 750, "", Label::AlignLeft);
    imageMaximums = std::make_shared<Label>("ImageMaximums", 0, 0, 0, "", Label::AlignLeft);
    imageType = std::make_shared<Label>("ImageType", 0, 0, 0, "", Label::AlignLeft);
    dropDownFilters = std::make_shared<DropDownBox>("DropDownFilters", 0, 0, 250);
    // A name too long for the box is cut short there and shown whole in
    // its entry's tooltip; Go reads the value, the whole name.
    for (const String& filter : CallGetFilterNames()) {
        // The box is made 250 wide and the arrow takes 24 of it, which leaves 226 for the name.
        // When the name comes back unchanged, the entry gets an empty tooltip instead of a copy of
        // its own text.
        const String shown = FilterListText(filter, dropDownFilters->width);
        dropDownFilters->AddItem({shown, filter, shown == filter ? String() : filter, false});
    }
    buttonDoFilter = std::make_shared<Button>("ButtonDoFilter", 0, 0, "Go");
    if (!volume) return;
    imageName->SetText("Name:\t" + volume->name);
    imageSize->SetText(VolumeSizeText(volume->GetPhysicalSize(), volume->dimensions));
    // For a one-component float volume this walks every voxel under the volume's lock. It is done
    // once here and not in OnUpdate, so the label keeps the range found when the row was made.
    imageMaximums->SetText(VolumeRangeText(*volume));
    // The volume's programIndex serves as the kind: 3 gives "Type:", a tab and "RT Dose". A value
    // outside 0 to 4 gives an empty text and leaves the label as it was made.
    if (const String type = VolumeTypeText(volume->programIndex); !type.empty()) imageType->SetText(type);
}

// Lays out four columns from left to right: the order arrows, the buttons, the labels and the
// filter choice.
void ScanVolumeTextureInfo::LayOut() {
    auto row = std::make_shared<HorizontalLayout>();
    const ControlPtr entries[] = {
        Column({moveUp, DefaultSpacer, moveDown}),
        DoubleSpacer,
        Column({buttonVisible, TinySpacer, buttonDeformation, TinySpacer, buttonMask, TinySpacer, buttonDelete}),
        Column({imageName, TinySpacer, imageSize, TinySpacer, imageMaximums, TinySpacer, imageType}),
        DoubleSpacer,
        // The box keeps its own width: stretched to what the row had left,
        // it made the row's preferred width its last width, and every
        // relayout widened the row again by its margins.
        Column({std::make_shared<FixedWidthLayout>(dropDownFilters), TinySpacer, buttonDoFilter}),
        DoubleSpacer,
    };
    for (const ControlPtr& entry : entries) row->AddChild(entry);
    // From here on the row has a content, whose size SetBounds reads.
    SetContent(row);
}

void ScanVolumeTextureInfo::Connect() {
    // The row owns these controls and the connections end with it.
    connections_.emplace_back(moveUp->click.connect([this](std::shared_ptr<Button>) { OnMoveUp(); }));
    connections_.emplace_back(moveDown->click.connect([this](std::shared_ptr<Button>) { OnMoveDown(); }));
    // The hidden flag is written through the toggle's binding, not here; this handler only makes
    // the volume the selected one.
    connections_.emplace_back(
        buttonVisible->checked.connect([this](std::shared_ptr<CheckBox>, bool) { SelectVolume(); }));
    connections_.emplace_back(
        buttonDeformation->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnDeformationToggled(); }));
    connections_.emplace_back(buttonMask->click.connect([this](std::shared_ptr<Button>) { OnMask(); }));
    connections_.emplace_back(buttonDelete->click.connect([this](std::shared_ptr<Button>) { OnRemove(); }));
    connections_.emplace_back(buttonDoFilter->click.connect([this](std::shared_ptr<Button>) { OnFilter(); }));
}

// Takes a null volume so that handlers can pass on GetTexture's result unchecked and test only the
// set.
std::shared_ptr<VolumeTexture> ScanVolumeTextureInfo::GetSet(const BasicVolumeTexture::Pointer& volume) const {
    return volume ? volume->GetParent() : nullptr;
}

// Brings the row in line with the set and the body area at each update. A volume without a set
// skips the whole block, so highlight, arrows and tooltip then keep their last state.
void ScanVolumeTextureInfo::OnUpdate() {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (!volume) return;
    if (const std::shared_ptr<VolumeTexture> set = GetSet(volume)) {
        const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
        bool highlighted = false;
        // A row is highlighted for one of two reasons: its volume is the selected one of the scan
        // set, or it is the object linked to the body area. Being selected in some other set does
        // not count.
        if (synk && set == synk->GetVolumeTexture()) highlighted = set->GetSelected().lock() == volume;
        if (!highlighted && synk)
            if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea())
                highlighted = area->GetLinkedObject() == volume;
        drawBackground = highlighted;
        drawBorder = highlighted;
        // Set silently because the toggle's changed signal runs OnDeformationToggled, which would
        // change the link in answer to a mere display update.
        SetCheckBoxSilently(buttonDeformation, highlighted);
        // A set of one volume has no order to change, so the arrows appear from two volumes on.
        const bool arrows = set->GetCount() >= 2;
        moveUp->hidden = !arrows;
        moveDown->hidden = !arrows;
        SetTooltip("Alignment Matrices:\n\nGlobal:\n" + MatrixToTabbedText(set->GetModelMatrix()) + "\n\nThis:\n" +
                   MatrixToTabbedText(volume->GetModelMatrix()) + "\n\n");
    }
    // Stands outside the block above so that it also holds for a volume without a set. It only
    // ever hides the toggle and never shows it again.
    if (GL::ComponentCount(volume->internalFormat) != 4) buttonDeformation->hidden = true;
}

// Without a volume the event is left unconsumed. The link depends on the volume's set differing
// from the scan set; if both are null they compare equal and nothing is linked.
void ScanVolumeTextureInfo::OnLeftClick(MouseEventArgs& e) {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (!volume) return;
    SelectVolume();
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get())
        if (const std::shared_ptr<BodyArea> area = synk->GetBodyArea())
            if (GetSet(volume) != synk->GetVolumeTexture()) area->SetLinkedObject(volume);
    e.consumed = true;
}

void ScanVolumeTextureInfo::SelectVolume() {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (const std::shared_ptr<VolumeTexture> set = GetSet(volume)) set->Select(volume);
}

void ScanVolumeTextureInfo::OnMoveUp() {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (const std::shared_ptr<VolumeTexture> set = GetSet(volume)) set->MoveUp(volume);
    // Selecting after the move makes the moved volume the selected one, whichever was selected
    // before.
    SelectVolume();
}

void ScanVolumeTextureInfo::OnMoveDown() {
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (const std::shared_ptr<VolumeTexture> set = GetSet(volume)) set->MoveDown(volume);
    SelectVolume();
}

void ScanVolumeTextureInfo::OnRemove() {
    // The callback holds this shared pointer, so the row outlives its removal from the list for as
    // long as the message box keeps the callback.
    const auto self = std::static_pointer_cast<ScanVolumeTextureInfo>(SharedFromThis());
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->Show(ConfirmCaption, ConfirmMessage, ConfirmType,
                  [self](int answer) { self->OnRemoveAnswer(answer); });
    SelectVolume();
}

void ScanVolumeTextureInfo::OnRemoveAnswer(std::int32_t answer) {
    if (answer != MessageBoxForm::AnswerYes) return;
    // Looked up again when the answer arrives, since the row may have let its volume go while the
    // question was open.
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (!volume) return;
    if (const std::shared_ptr<VolumeTexture> set = GetSet(volume)) set->RemoveVolume(volume);
    // Drops the row's strong reference, which would otherwise keep the removed volume in memory
    // until the row is destroyed. It follows RemoveVolume, and from here on the row's handlers
    // find no volume.
    SetTexture(nullptr);
}

void ScanVolumeTextureInfo::OnDeformationToggled() {
    SelectVolume();
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (!volume) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<BodyArea> area = synk ? synk->GetBodyArea() : nullptr;
    if (!area) return;
    // The link itself decides, not the toggle's state: if this volume is linked the link is
    // cleared, otherwise this volume replaces whatever was linked.
    area->SetLinkedObject(area->GetLinkedObject() == volume ? nullptr : volume);
}

void ScanVolumeTextureInfo::OnMask() {
    SelectVolume();
    const BasicVolumeTexture::Pointer volume = GetTexture();
    if (!volume) return;
    CallSetMaskVolume(volume);
    // The result of CallSetMaskVolume is not looked at, so the list is hidden even when no mask
    // hook was set.
    if (const ControlPtr form = TheVolumeListForm.Get()) form->Hide();
}

void ScanVolumeTextureInfo::OnFilter() {
    SelectVolume();
    // The hook receives the volume's name and not the volume, so nothing here keeps the volume
    // alive for the filter.
    if (const BasicVolumeTexture::Pointer volume = GetTexture())
        CallSetFilter(dropDownFilters->GetSelectedValue(), volume->name);
}

/*
 * Connects two drop-down lists and two toggles to a preview control. Choosing a name looks the
 * framebuffer up in the registry, hands it to the preview and fills the index list; choosing an
 * index only stores a number that the preview checks when it draws. The toggles write straight
 * into the preview's flags, so they have to be unbound before the preview goes.
 */
#include "gui/fbopreview/FBOPreviewForm.h"

#include <initializer_list>
#include <utility>

#include "gl/textures/FrameBufferObject.h"
#include "gui/fbopreview/FBOPreview.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/root/ControlSlot.h"
#include "gui/root/HeadControl.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// The preview's row among the root's standard forms: right after the
// message box.
constexpr int FBOPreviewFormPlace = 6;
constexpr int NameListWidth = 250;
constexpr int IndexListWidth = 50;

// Set on the main thread, read by the mouse input thread.
SharedSlot<FBOPreviewForm> formSlot;

void SetFBOPreviewForm(std::shared_ptr<FBOPreviewForm> form) { formSlot.Set(std::move(form)); }

using ControlPtr = Control::ControlPtr;

ControlPtr Fixed(const ControlPtr& control) { return std::make_shared<FixedSizeLayout>(control); }

}  // namespace

std::shared_ptr<FBOPreviewForm> GetFBOPreviewForm() { return formSlot.Get(); }

FBOPreviewForm::FBOPreviewForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      framebufferList(std::make_shared<DropDownBox>("FBO_DropDown", 0, 0, NameListWidth)),
      attachmentList(std::make_shared<DropDownBox>("FBO_Selection", 0, 0, IndexListWidth)),
      showDepthToggle(std::make_shared<ToggleButton>("FBO_ShowDepth", 0, 0, "Depth")),
      showBlendToggle(std::make_shared<ToggleButton>("FBO_ShowBlend", 0, 0, "Blend")),
      preview(std::make_shared<FBOPreview>("FBO_Preview", 0, 0, 0, 0)) {
    showDepthToggle->Bind(&preview->showDepth, false);
    showBlendToggle->Bind(&preview->blend, false);
    // The handlers capture this. The scoped connections are the last member declared and so the
    // first destroyed, which cuts the handlers off before the lists and the preview go. Each
    // handler takes its value as a copy, so clearing the lists inside it cannot disturb the name
    // being looked up.
    connections_.emplace_back(framebufferList->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, String value) { OnFramebufferChosen(value); }));
    connections_.emplace_back(attachmentList->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, String value) { OnAttachmentChosen(value); }));
    LayOut();
}

// The toggles are unbound first: they may outlive the preview whose flags
// they hold.
FBOPreviewForm::~FBOPreviewForm() {
    showDepthToggle->Bind(nullptr, false);
    showBlendToggle->Bind(nullptr, false);
}

void FBOPreviewForm::LayOut() {
    auto row = std::make_shared<HorizontalLayout>();
    // The same DefaultSpacer is added several times and shared with the column below, so it must
    // not be altered for this form alone.
    for (const ControlPtr& child : {Fixed(framebufferList), DefaultSpacer, Fixed(attachmentList), DefaultSpacer,
                                    Fixed(showDepthToggle), DefaultSpacer, Fixed(showBlendToggle)})
        row->AddChild(child);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(row);
    column->AddChild(DefaultSpacer);
    // The preview is created with zero width and height and relies on the layout for its size.
    column->AddChild(std::make_shared<StretchFullLayout>(preview));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

void FBOPreviewForm::OnUpdate() {
    // RefreshList also empties the index list, so running it while names are present would wipe
    // the offered indices every frame.
    if (framebufferList->GetCount() == 0) RefreshList();
}

void FBOPreviewForm::RefreshList() {
    framebufferList->Clear();
    attachmentList->Clear();
    for (const String& name : FrameBufferObject::RegistryNames()) framebufferList->AddItem({name, name, String()});
}

void FBOPreviewForm::OnFramebufferChosen(const String& value) {
    // Emptying both lists first keeps the indices of the previous framebuffer from piling up with
    // the new ones.
    RefreshList();
    if (value.empty()) return;
    // The registry gives a weak reference; locking it keeps the framebuffer alive until the
    // preview takes it over.
    std::shared_ptr<FrameBufferObject> framebuffer = FrameBufferObject::Find(value).lock();
    if (!framebuffer) return;
    // Counted before the pointer is moved away on the next line. Two colour textures give the
    // entries 0 and 1.
    const int count = int(framebuffer->colorTextures.size());
    preview->SetFramebuffer(std::move(framebuffer));
    for (int i = 0; i < count; ++i) attachmentList->AddItem({String(i), String(i), String()});
    // The empty value resets the index to 0. A frame drawn just before this may pair the new
    // framebuffer with the old index: with old index 3 and one colour texture, the preview's range
    // check leaves only the background and border.
    OnAttachmentChosen(String());
}

// No range check is made here; FBOPreview::OnDraw ignores an index it cannot show.
void FBOPreviewForm::OnAttachmentChosen(const String& value) { preview->attachmentIndex = value.empty() ? 0 : value.ToInt(); }

void InstallFBOPreviewForm() {
    HeadControl::RegisterStandardForm(FBOPreviewFormPlace, [](int guiWidth, int guiHeight) -> ControlPtr {
        // Top comes before left, so the height is passed first. A GUI of 1200 by 800 gives top
        // 200, left 300, width 400 and height 266, as integer division drops the fraction.
        auto form = std::make_shared<FBOPreviewForm>("FBOPreviewForm", guiHeight / 4, guiWidth / 4, guiWidth / 3,
                                                     guiHeight / 3);
        SetFBOPreviewForm(form);
        return form;
    });
}

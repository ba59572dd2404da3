// The texture viewer form: its parts, their wiring and layout, the channel
// toggles, the name box and the title, and its place among the root's
// standard forms. The scan that lists textures is in TextureViewerScan.cpp.
#include "gui/textureviewer/TextureViewerForm.h"

#include <initializer_list>
#include <utility>

#include "foundation/threads/RenderTaskQueue.h"
#include "gui/groups/ControlGroup.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/root/ControlSlot.h"
#include "gui/root/HeadControl.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/textureviewer/TextureFacts.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

// The texture viewer's row among the root's standard forms: the last.
constexpr int TextureViewerFormPlace = 9;
constexpr int PictureSide = 400;
constexpr int IdBoxWidth = 100;

// Set on the main thread, read by the mouse input thread.
SharedSlot<TextureViewerForm> formSlot;

using ControlPtr = Control::ControlPtr;

// Children are added in the order of the braces, and one spacer may appear in them several times.
std::shared_ptr<HorizontalLayout> Row(std::initializer_list<ControlPtr> children) {
    auto row = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child : children) row->AddChild(child);
    return row;
}

}  // namespace

std::shared_ptr<TextureViewerForm> GetTextureViewerForm() { return formSlot.Get(); }

void SetTextureViewerForm(std::shared_ptr<TextureViewerForm> form) { formSlot.Set(std::move(form)); }

TextureViewerForm::TextureViewerForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    // The order matters: Connect attaches to the toggles and the name box, and LayOut wraps
    // controls that MakeControls must have made.
    MakeControls(heightValue);
    Connect();
    LayOut();
}

TextureViewerForm::~TextureViewerForm() = default;

void TextureViewerForm::MakeControls(int formHeight) {
    // The list starts empty. For each texture found, AddEntry appends a label, a thumbnail and a
    // spacer to it.
    textureList = std::make_shared<VerticalControlGroup>("TextureList", 0, 0, 0, 0, true);
    textureScroller = std::make_shared<ScrollingControl>("TextureScroller", 0, 0, 0, formHeight);
    textureScroller->SetContent(textureList);
    textureScroller->fitWidth = true;
    textTextureID = std::make_shared<TextBox>("TextTextureID", 0, 0, IdBoxWidth, false);
    toggleBlending = std::make_shared<ToggleButton>("ToggleBlending", 0, 0, "Blend");
    toggleBlending->Check(false);
    toggleAll = std::make_shared<ToggleButton>("ToggleAll", 0, 0, "All");
    toggleAll->Check(false);
    toggleRed = std::make_shared<ToggleButton>("ToggleRed", 0, 0, "Red");
    toggleGreen = std::make_shared<ToggleButton>("ToggleGreen", 0, 0, "Green");
    toggleBlue = std::make_shared<ToggleButton>("ToggleBlue", 0, 0, "Blue");
    toggleAlpha = std::make_shared<ToggleButton>("ToggleAlpha", 0, 0, "Alpha");
    toggleFlipVertical = std::make_shared<ToggleButton>("ToggleFlipVertical", 0, 0, "Flip Y");
    toggleRectangle = std::make_shared<ToggleButton>("ToggleRectangle", 0, 0, "Rectangle");
    pictureTexture = std::make_shared<TextureViewerControl>("PictureTexture", 0, 0, PictureSide, PictureSide);
    pictureTexture->keepSize = true;
}

void TextureViewerForm::Connect() {
    // One handler serves the whole group and tells the toggles apart by the sender. The
    // connections are scoped and held by the form, so the captured this is not called through them
    // once they are destroyed with it.
    for (const std::shared_ptr<ToggleButton>& toggle : ChannelToggles()) {
        connections_.emplace_back(toggle->changed.connect(
            [this](std::shared_ptr<CheckBox> sender, bool) { OnChannelToggle(sender); }));
    }
    // Typing runs on the main thread, but the look-up waits for the next
    // frame's render tasks like every other change of what the GUI shows.
    connections_.emplace_back(textTextureID->edit.connect([](std::shared_ptr<TextBox>, String) {
        // The task captures nothing and fetches the form when it runs, since the form may be gone
        // by then. OnIDChanged also reads the box at that time, so several edits before one frame
        // all look up the latest text.
        RenderTaskQueue::Post(
            [] {
                if (const std::shared_ptr<TextureViewerForm> form = GetTextureViewerForm()) form->OnIDChanged();
            },
            "TextureViewerForm::OnIDChanged");
    }));
}

void TextureViewerForm::LayOut() {
    const ControlPtr& gap = QuadSpacer;
    auto options = Row({std::make_shared<FixedWidthLayout>(textTextureID), gap, toggleBlending, gap, toggleAll,
                        toggleRed, toggleGreen, toggleBlue, toggleAlpha, gap, toggleFlipVertical, toggleRectangle});
    auto views = Row({std::make_shared<FixedWidthLayout>(textureScroller),
                      std::make_shared<StretchFullLayout>(pictureTexture)});
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(options);
    column->AddChild(views);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // This layout is not recorded in laidOutFor_, so the first OnUpdate lays the form out once
    // more.
    Relayout();
}

// The toggles that exclude one another. Blend, Flip Y and Rectangle are left out, so choosing a
// channel does not touch them.
std::vector<std::shared_ptr<ToggleButton>> TextureViewerForm::ChannelToggles() const {
    return {toggleAll, toggleRed, toggleGreen, toggleBlue, toggleAlpha};
}

void TextureViewerForm::OnChannelToggle(const std::shared_ptr<CheckBox>& toggle) {
    // The silent setting keeps this handler from being entered again: with signals, a click on
    // Green would uncheck Red, whose own signal would then check Red and clear Green.
    for (const std::shared_ptr<ToggleButton>& channel : ChannelToggles())
        SetCheckBoxSilently(channel, channel == toggle);
}

std::array<GLint, 4> TextureViewerForm::ChannelSwizzle() {
    const std::pair<const std::shared_ptr<ToggleButton>&, GLint> channels[] = {
        {toggleRed, GL_RED}, {toggleGreen, GL_GREEN}, {toggleBlue, GL_BLUE}, {toggleAlpha, GL_ALPHA}};
    // All is not looked at: while it is the checked one, none of these four is, and the loop falls
    // through to the unchanged order. With Green checked the result is (GL_GREEN, GL_GREEN,
    // GL_GREEN, GL_ONE), so a green value of 0.3 shows as opaque grey 0.3.
    for (const auto& [toggle, channel] : channels)
        if (toggle->IsChecked()) return {channel, channel, channel, GL_ONE};
    return {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
}

void TextureViewerForm::OnIDChanged() {
    const String text = textTextureID->GetText();
    if (text.empty()) return;
    const int name = text.ToInt();
    // Zero is never the name of a texture object in OpenGL, so it is turned away before the driver
    // is asked.
    if (name == 0 || !IsResidentTexture(GLuint(name))) return;
    pictureTexture->texture = std::uint32_t(name);
    // The next OnUpdate still sees a picture name other than the one in laidOutFor_, if it
    // changed, and lays out again; only that layout is counted.
    Relayout();
}

void TextureViewerForm::OnDraw() {
    // The title follows the box, not the large picture, so a texture the scan shows does not
    // change it. While the text is empty or reads as 0, the last title stays. Facts are queried
    // only once the probe has found the name resident.
    const String text = textTextureID->GetText();
    if (const int name = text.ToInt(); name != 0) {
        switch (ProbeTexture(GLuint(name))) {
            case TextureResidency::Resident: SetTitle(TitleText(text, QueryTextureFacts(GLuint(name)))); break;
            case TextureResidency::NotResident: SetTitle("Texture Not Resident"); break;
            case TextureResidency::NotATexture: SetTitle("Not a Texture"); break;
        }
    }
    Form::OnDraw();
}

void InstallTextureViewerForm() {
    HeadControl::RegisterStandardForm(TextureViewerFormPlace, [](int guiWidth, int guiHeight) -> ControlPtr {
        // A GUI of 1280 by 720 gives a form of 1200 by 640.
        auto form = std::make_shared<TextureViewerForm>("TextureViewerForm", 40, 40, guiWidth - 80, guiHeight - 80);
        // The slot is filled here rather than in the constructor, where no shared pointer owns the
        // form yet.
        SetTextureViewerForm(form);
        return form;
    });
}

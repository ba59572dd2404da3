/*
 * Puts a picked picture file into the shared overlay record and lets the user edit that record. A
 * load passes through OnLoad, the dialog, OnFileChosen and a posted render task that ends in
 * FinishImportFile, which resets the record and swaps the form's content from the opening layout
 * to the editing one. From then on the record is the meeting point: sliders and toggles are bound
 * to its fields, OnTextChanged writes the boxes' text into it, and OnSliderChanged fills the boxes
 * from it.
 */
#include "tools/overlay/OverlayImportForm.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/files/FileSystem.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/textures/TextureManager.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "tools/overlay/OverlaySettings.h"
#include "tools/pointer/ToolFormButtons.h"

namespace {

constexpr int LoadPicture = 174;
constexpr int OnPicture = 194;
constexpr int OffPicture = 195;
constexpr int AbovePicture = 136;
constexpr int BelowPicture = 137;
constexpr int FieldWidth = 75;
constexpr int SliderWidth = 400;
constexpr int SliderHeight = 16;
constexpr int ImageSize = 400;
// Used both for the slider's range and for the clamp in OnTextChanged, so a typed scale cannot
// leave what the slider covers.
constexpr float MinimumScale = 0.25f;
constexpr float MaximumScale = 4.0f;

// The filter the dialog offers: pairs of display text and pattern, each
// ended by a NUL.
String DialogFilter() {
    // sizeof counts the NULs inside the literal and the one that ends it, so the string closes
    // with two NULs. Building it from the bare pointer would stop after "All Files (*.*)".
    static const char filter[] = "All Files (*.*)\0*.*\0";
    return String(std::string(filter, sizeof(filter)));
}

// Judges one character at a time, so "4-2" gets through; making sense of the whole text is left to
// OnTextChanged.
int AcceptsSignedInteger(int code) { return (code >= '0' && code <= '9') || code == '-'; }
int AcceptsDecimal(int code) { return (code >= '0' && code <= '9') || code == '.'; }

// Left and top as whole pixels, truncated toward zero.
String IntegerText(float value) { return std::to_string(int(value)); }
// The first four characters of "%f": 1.00, 0.25, 0.12.
String ShortText(float value) { return String::Format("%f", double(value)).Substring(0, 4); }

std::shared_ptr<Label> MakeFieldLabel(const char* name, const char* text) {
    return std::make_shared<Label>(name, 0, 0, FieldWidth, text, Label::AlignLeft);
}

std::shared_ptr<TextBox> MakeFieldBox(const char* name, TextBox::CharacterFilter filter) {
    auto box = std::make_shared<TextBox>(name, 0, 0, FieldWidth, false);
    box->filter = std::move(filter);
    return box;
}

std::shared_ptr<Slider> MakeFieldSlider(const char* name) {
    return std::make_shared<Slider>(name, 0, 0, SliderWidth, SliderHeight, true);
}

}  // namespace

OverlayImportForm::OverlayImportForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, false) {
    dialog_ = std::make_shared<OpenFileDialog>([this](String path) { OnFileChosen(path); });
    dialog_->SetFilter(DialogFilter());
    dialog_->SetTitle("Open Overlay Import Image...");
    // The order matters: the three calls after MakeControls dereference the controls. Binding
    // comes before connecting, so nothing the first Bind does to a slider can reach
    // OnSliderChanged.
    MakeControls();
    BindControls();
    Connect();
    LayOut();
    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    SetHidden(true);
}

// The handlers and the dialog's callback hold a bare this, so both routes into the form are cut
// here, while its members still exist.
OverlayImportForm::~OverlayImportForm() {
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
    // A dialog task still queued keeps the dialog; it must not call back
    // into a form that went. Waits for a dialog that is open.
    dialog_->SetCallback({});
}

void OverlayImportForm::MakeControls() {
    buttonLoad = MakeToolButton("ButtonLoad", LoadPicture, "Open", "Opens a picture to lay over the window.");
    buttonImport = MakeToolToggle("ButtonImport", OffPicture, OnPicture, "On/Off", nullptr);
    buttonOnTop = MakeToolToggle("ButtonOnTop", AbovePicture, BelowPicture, "Below", nullptr);
    labelLeft = MakeFieldLabel("LabelLeft", "Left:");
    labelTop = MakeFieldLabel("LabelTop", "Top:");
    labelScale = MakeFieldLabel("LabelScale", "Scale:");
    labelStrength = MakeFieldLabel("LabelStrength", "Strength:");
    labelOpacity = MakeFieldLabel("LabelOpacity", "Opacity:");
    textBoxLeft = MakeFieldBox("TextBoxLeft", AcceptsSignedInteger);
    textBoxTop = MakeFieldBox("TextBoxTop", AcceptsSignedInteger);
    textBoxScale = MakeFieldBox("TextBoxScale", AcceptsDecimal);
    textBoxStrength = MakeFieldBox("TextBoxStrength", AcceptsDecimal);
    textBoxOpacity = MakeFieldBox("TextBoxOpacity", AcceptsDecimal);
    sliderLeft = MakeFieldSlider("SliderLeft");
    sliderTop = MakeFieldSlider("SliderTop");
    sliderScale = MakeFieldSlider("SliderScale");
    sliderStrength = MakeFieldSlider("SliderStrength");
    sliderOpacity = MakeFieldSlider("SliderOpacity");
    image = std::make_shared<PictureControl>("Image", 0, 0, ImageSize, ImageSize);
    image->drawBorder = true;
}

// Called again on each OnUpdate, so the ranges that depend on the window follow its size. In a
// 1000 by 800 window left runs from -1000 to 2000 and top from -800 to 1600.
void OverlayImportForm::BindControls() {
    const float W = float(GL::WindowWidth), H = float(GL::WindowHeight);
    LiveRecord<OverlaySettings>& overlay = TheOverlaySettings;
    sliderLeft->Bind(LiveField<&OverlaySettings::OverlayCenterX>(overlay), 0.0f, -W, 2 * W);
    sliderTop->Bind(LiveField<&OverlaySettings::OverlayCenterY>(overlay), 0.0f, -H, 2 * H);
    sliderScale->Bind(LiveField<&OverlaySettings::OverlayScale>(overlay), 1.0f, MinimumScale, MaximumScale);
    sliderStrength->Bind(LiveField<&OverlaySettings::OverlayStrength>(overlay), 0.0f, 0.0f, 1.0f);
    sliderOpacity->Bind(LiveField<&OverlaySettings::OverlayOpacity>(overlay), 1.0f, 0.0f, 1.0f);
    buttonImport->Bind(LiveField<&OverlaySettings::OverlayEnabled>(overlay), false);
    buttonOnTop->Bind(LiveField<&OverlaySettings::OverlayOnTop>(overlay), true);
}

void OverlayImportForm::Connect() {
    // The form owns every control; the connections end with it.
    connections_.emplace_back(buttonLoad->click.connect([this](std::shared_ptr<Button>) { OnLoad(); }));
    for (const std::shared_ptr<Slider>& slider : {sliderLeft, sliderTop, sliderScale, sliderStrength, sliderOpacity})
        connections_.emplace_back(slider->valueChanged.connect([this](std::shared_ptr<Slider>, float) { OnSliderChanged(); }));
    for (const std::shared_ptr<TextBox>& box : {textBoxLeft, textBoxTop, textBoxScale, textBoxStrength, textBoxOpacity})
        connections_.emplace_back(box->edit.connect([this](std::shared_ptr<TextBox>, String) { OnTextChanged(); }));
}

void OverlayImportForm::LayOut() {
    const auto buttons = std::make_shared<HorizontalLayout>();
    for (const std::shared_ptr<Control>& control :
         {std::shared_ptr<Control>(buttonLoad), DefaultSpacer, std::shared_ptr<Control>(buttonImport), DefaultSpacer,
          std::shared_ptr<Control>(buttonOnTop)})
        buttons->AddChild(control);
    const auto editing = std::make_shared<VerticalLayout>();
    editing->AddChild(std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, buttons));
    // The three arrays run in parallel: index 2, for example, must be the scale in each, or a row
    // would show one value beside another's slider.
    const std::shared_ptr<Label> labels[] = {labelLeft, labelTop, labelScale, labelStrength, labelOpacity};
    const std::shared_ptr<TextBox> boxes[] = {textBoxLeft, textBoxTop, textBoxScale, textBoxStrength, textBoxOpacity};
    const std::shared_ptr<Slider> sliders[] = {sliderLeft, sliderTop, sliderScale, sliderStrength, sliderOpacity};
    for (int i = 0; i < 5; ++i) {
        const auto row = std::make_shared<HorizontalLayout>();
        row->AddChild(std::make_shared<FixedSizeLayout>(labels[i]));
        row->AddChild(DefaultSpacer);
        row->AddChild(std::make_shared<FixedSizeLayout>(boxes[i]));
        row->AddChild(DefaultSpacer);
        row->AddChild(std::make_shared<StretchHorizontalLayout>(sliders[i]));
        editing->AddChild(DefaultSpacer);
        editing->AddChild(std::make_shared<StretchHorizontalLayout>(row));
    }
    editing->AddChild(DefaultSpacer);
    editing->AddChild(std::make_shared<StretchFullLayout>(image));

    // This layout is not added to the form itself: its one control, buttonLoad, already went in
    // with the editing layout, which holds it too.
    const auto opening = std::make_shared<VerticalLayout>();
    opening->AddChild(std::make_shared<AlignLayout>(AlignLayout::CenterHorizontal, buttonLoad));

    // No shared pointer owns the form yet; the layouts only hand their
    // controls to it, so a non-owning one serves. The editing controls,
    // "Open" among them, are added hidden; "Open" alone is shown again.
    const ControlPtr self(ControlPtr(), this);
    editing->AddToParent(self);
    editing->Hide();
    // Has to come after Hide, which covers this button as well.
    buttonLoad->SetHidden(false);
    editingLayout_ = editing;
    openingLayout_ = opening;
    content = opening;
    SetBounds(top, left, width, height);
}

// Compares pointers; FinishImportFile makes them equal, and no method here puts the opening layout
// back afterwards.
bool OverlayImportForm::IsEditing() const { return content == editingLayout_; }

void OverlayImportForm::OnUpdate() {
    buttonLoad->disabled = dialog_->IsOpen();
    BindControls();
}

void OverlayImportForm::OnLoad() {
    // Clears a flag left by a load that found no "Doc" root; with it still set, a file that fails
    // to load would pass the check in FinishImportFile.
    loaded_ = false;
    if (dialog_->IsOpen()) return;
    dialog_->Start(IsRemoteSession() ? GL::Window : nullptr);
    buttonLoad->disabled = true;
}

void OverlayImportForm::OnFileChosen(const String& path) {
    if (!FileExists(path)) {
        buttonLoad->disabled = false;
        return;
    }
    // The task holds a weak pointer, so it does nothing if the form is destroyed first, and the
    // locked pointer keeps the form alive while FinishImportFile runs. The path is copied because
    // the task may run after this call has returned. shared_from_this needs a form already owned
    // by a shared pointer.
    RenderTaskQueue::Post(
        [weak = std::weak_ptr<Control>(shared_from_this()), path] {
            if (const auto form = std::static_pointer_cast<OverlayImportForm>(weak.lock())) form->FinishImportFile(path);
        },
        FinishImportTask);
}

void OverlayImportForm::FinishImportFile(const String& path) {
    TextureManager& textures = TextureManager::Instance();
    const int result = textures.LoadFile(path);
    {
        std::lock_guard hold(lock_);
        // AlreadyExists counts as success, so choosing the same file again starts it over with
        // fresh values.
        if (result == TextureResult::Done || result == TextureResult::AlreadyExists) {
            loaded_ = true;
            static_cast<void>(image->SetImage(path));
        }
    }
    const ControlPtr root = GetLockedDocument();
    // Without a root named "Doc" neither the overlay record nor the layout changes.
    if (loaded_ && root && root->name == "Doc") {
        const std::shared_ptr<TextureHandle> picture(textures.Get(path));
        const float width = float(picture->GetWidth()), height = float(picture->GetHeight());
        const float W = float(GL::WindowWidth), H = float(GL::WindowHeight);
        // One Update sets all the fields, so a frame that copies the record does not pair the new
        // picture with the old size. An 800 by 600 picture in a 1920 by 1080 window gets its
        // centre at 1120, 480 and so covers 720 to 1520 across and 180 to 780 down. OverlayOnTop
        // is not set and keeps its value.
        TheOverlaySettings.Update([&](OverlaySettings& o) {
            o.OverlayEnabled = false;
            o.OverlayCenterX = W - width;
            o.OverlayCenterY = H - height;
            o.OverlayWidth = width;
            o.OverlayHeight = height;
            o.OverlayScale = 1.0f;
            o.OverlayStrength = 0.0f;
            o.OverlayOpacity = 1.0f;
            o.OverlayImage = picture;
        });
        // The record changed without a slider being moved, so the text boxes are refreshed
        // explicitly.
        OnSliderChanged();
        SetCheckBoxSilently(buttonImport, true);
        // On the first load the editing controls are still hidden from LayOut. They are shown and
        // made the content before Relayout, so that it works on the new layout.
        editingLayout_->Show(false);
        content = editingLayout_;
        Relayout();
        loaded_ = false;
        Show(true);
    }
    buttonLoad->disabled = false;
}

// Works from one copy of the record, so the five texts belong to the same state. The boxes show
// shortened values: a left of -12.7 reads -12 and a scale of 1.337 reads 1.33.
void OverlayImportForm::OnSliderChanged() {
    const OverlaySettings o = TheOverlaySettings.Copy();
    textBoxLeft->SetText(IntegerText(o.OverlayCenterX));
    textBoxTop->SetText(IntegerText(o.OverlayCenterY));
    textBoxScale->SetText(ShortText(o.OverlayScale));
    textBoxStrength->SetText(ShortText(o.OverlayStrength));
    textBoxOpacity->SetText(ShortText(o.OverlayOpacity));
}

// An edit in one box stores all five values from their text. An empty scale box counts as 0 and is
// raised to 0.25; an opacity of 3 becomes 1. Parsing is done before Update, which then only has to
// assign.
void OverlayImportForm::OnTextChanged() {
    const float left = float(textBoxLeft->GetText().ToInt());
    const float top = float(textBoxTop->GetText().ToInt());
    const float scale = std::clamp(textBoxScale->GetText().ToFloat(), MinimumScale, MaximumScale);
    const float strength = std::clamp(textBoxStrength->GetText().ToFloat(), 0.0f, 1.0f);
    const float opacity = std::clamp(textBoxOpacity->GetText().ToFloat(), 0.0f, 1.0f);
    TheOverlaySettings.Update([&](OverlaySettings& o) {
        o.OverlayCenterX = left;
        o.OverlayCenterY = top;
        o.OverlayScale = scale;
        o.OverlayStrength = strength;
        o.OverlayOpacity = opacity;
    });
}

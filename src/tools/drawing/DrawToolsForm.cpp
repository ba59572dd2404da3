/*
 * Builds the drawing panel, writes its choices to the live draw settings and the body area, and
 * runs drawing files through the disk and the relay. The constructor makes the controls, lays them
 * out and publishes the form as the file types' target before it registers those types, whose
 * callbacks look the form up under a lock on each call. Saving writes the local file before
 * uploading it. Loading settles the server's copy with the local file before the body area reads
 * the path.
 */
#include "tools/drawing/DrawToolsForm.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/colour/ColorForm.h"
#include "gui/controls/TreeState.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/EmplacedControls.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/drawing/DrawFileName.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawServerCopy.h"
#include "tools/pointer/ToolFormButtons.h"

namespace {

// Serves as the form's title, as the prefix of a file's title and as the key by which HasType
// finds the registered types, so a change here changes all three.
constexpr const char* TypeName = "Draw Tools";
// Must stay equal to the ending that WithDrawExtension spells out for itself; the dialogs are
// given this one, the saved name gets that one.
constexpr const char* Extension = ".draw";
constexpr const char* WidthTooltip = "Change the width of any subsequent lines.";
constexpr const char* ColorTooltip = "Changes the color of any subsequent lines.";

// The form the registered file types act on. The types are registered once
// per save and load form and outlive any one drawing form, so they reach
// the latest form through here; its destructor waits for a running save or
// load and leaves none behind.
struct FileTypeTarget {
    // Held for the whole of a save or load, not just while the pointer is read. A callback must
    // therefore neither destroy the form nor make another one, since both take this lock.
    std::mutex lock;
    DrawToolsForm* form = nullptr;
};

// Built on the first call, so the target exists before a form or a callback asks for it.
FileTypeTarget& Target() {
    static FileTypeTarget target;
    return target;
}

template <typename Call>
bool CallTarget(Call call) {
    // The result is false both when no form is there and when the form's own call fails.
    std::lock_guard hold(Target().lock);
    return Target().form && call(*Target().form);
}

template <typename Types>
bool HasType(const Types& types) {
    // The name decides, not the callbacks: a second drawing form finds the first one's entry and
    // adds no duplicate to the same dialog.
    return std::any_of(types.begin(), types.end(), [](const auto& type) { return type->name == TypeName; });
}

// "Draw Tools: " and the file's name with its leading backslash. The
// dialogs answer native paths, so a slash separates as a backslash does.
String TitleFor(const String& path) { return String(TypeName) + ": " + GetFileNamePart(NormalizePath(path)); }

void SetDrawSetting(bool CurrentDrawSettings::*flag, bool on) {
    CurrentSettings.Update([flag, on](CurrentDrawSettings& s) { s.*flag = on; });
}

}  // namespace

DrawToolsForm::DrawToolsForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true), pickedColor_(DefaultColor) {
    MakeControls();
    LayOut();
    resizableLeft = resizableRight = true;
    SetTitle(TypeName);
    {
        // Published before the types are registered, so a callback finds a form from its first
        // call. A later form simply takes the place of an earlier one. The block releases the lock
        // before the dialogs are touched.
        std::lock_guard hold(Target().lock);
        Target().form = this;
    }
    RegisterFileTypes();
}

DrawToolsForm::~DrawToolsForm() {
    // The handlers hold a bare pointer to the form, so they are cut off before its members go.
    for (boost::signals2::scoped_connection& connection : connections_) connection.disconnect();
    std::lock_guard hold(Target().lock);
    // A newer form may have taken over the target; clearing it regardless would cut that form off
    // from the dialogs.
    if (Target().form == this) Target().form = nullptr;
}

void DrawToolsForm::MakeControls() {
    labelWidth = EmplaceLabel("LabelWidth", 0, 0, 100, "Line Width: ", Label::AlignRight);
    labelWidth->SetTooltip(WidthTooltip);
    widthSlider = std::make_shared<Slider>("Width", 0, 0, 100, ToolLineHeight(), true);
    widthSlider->SetTooltip(WidthTooltip);
    // The slider works on LineWidth by address, and OnWidthChanged reads it from there. The 3
    // repeats the member's initial value, with 1 and 7 as the limits.
    widthSlider->Bind(&LineWidth, 3.0f, 1.0f, 7.0f);
    labelColor = EmplaceLabel("LabelColor", 0, 0, 100, "Color: ", Label::AlignRight);
    labelColor->SetTooltip(ColorTooltip);
    // Square, as high as the slider.
    currentColor = MakeCurrentColorSwatch(0, 0, ToolLineHeight(), ToolLineHeight());
    currentColor->SetTooltip(ColorTooltip);
    buttonEnable = MakeToolToggle("ButtonEnable", DrawingOffPicture, DrawingOnPicture, "On/Off",
                              "Enables drawing in draw mode.");
    toggleErase = MakeToolToggle("ToggleErase", ErasePicture, ErasePicture, "Erase", "Turns the eraser on/off.");
    resetDrawn = MakeToolButton("ResetDrawn", NewPicture, "New", "Resets the entire slice set of all drawn shapes.");
    saveDrawFileButton =
        MakeToolButton("SaveDrawFileButton", SavePicture, "Save", "Saves the current draw file as the name in the box.");
    loadDrawFileButton = MakeToolButton("LoadDrawFileButton", LoadPicture, "Load",
                                    "Loads the name in the box or, if empty, displays a list of files available.");
    buttonEnable->Bind(LiveField<&CurrentDrawSettings::EnabledDrawMode>(CurrentSettings), false);
    toggleErase->Bind(LiveField<&CurrentDrawSettings::EnabledDrawModeErase>(CurrentSettings), false);

    // The form owns its controls; the connections end with the form.
    connections_.emplace_back(
        widthSlider->valueChanged.connect([this](std::shared_ptr<Slider>, float) { OnWidthChanged(); }));
    connections_.emplace_back(
        currentColor->colorChanged.connect([this](std::shared_ptr<ColorExample>, Color) { OnColorClicked(); }));
    connections_.emplace_back(resetDrawn->click.connect([this](std::shared_ptr<Button>) { OnResetClicked(); }));
    connections_.emplace_back(
        saveDrawFileButton->click.connect([this](std::shared_ptr<Button>) { OnSaveClicked(); }));
    connections_.emplace_back(
        loadDrawFileButton->click.connect([this](std::shared_ptr<Button>) { OnLoadClicked(); }));
}

void DrawToolsForm::LayOut() {
    const auto row = [](std::initializer_list<std::shared_ptr<Control>> controls) {
        const auto layout = std::make_shared<HorizontalLayout>();
        for (const std::shared_ptr<Control>& control : controls) layout->AddChild(control);
        return layout;
    };
    const auto column = std::make_shared<VerticalLayout>();
    // Only the slider is wrapped to stretch, so it takes the width that the label and spacer
    // leave.
    column->AddChild(row({labelWidth, DefaultSpacer, std::make_shared<StretchHorizontalLayout>(widthSlider)}));
    column->AddChild(DefaultSpacer);
    column->AddChild(row({labelColor, DefaultSpacer, std::make_shared<FixedSizeLayout>(currentColor)}));
    column->AddChild(QuadSpacer);
    column->AddChild(row({buttonEnable, QuadSpacer, QuadSpacer, toggleErase, QuadSpacer, QuadSpacer, resetDrawn,
                          DefaultSpacer, saveDrawFileButton, DefaultSpacer, loadDrawFileButton}));
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    SetBounds(top, left, width, height);
}

void DrawToolsForm::RegisterFileTypes() {
    // The local pointer keeps the dialog alive while the type is added, and a dialog that does not
    // exist yet is skipped. The callbacks capture no form, so they stay valid after this one is
    // gone and return false while there is none.
    if (const std::shared_ptr<SaveForm> save = TheSaveForm; save && !HasType(save->types))
        save->AddSaveType(TypeName, "This saves the currently drawn objects to a file.", Extension,
                          [](String path) { return CallTarget([&](DrawToolsForm& f) { return f.SaveDrawFile(path); }); });
    if (const std::shared_ptr<LoadForm> load = TheLoadForm; load && !HasType(load->types))
        load->AddLoadType(
            TypeName, "This loads drawn shapes from a file.", Extension,
            [](String path) { return CallTarget([&](DrawToolsForm& f) { return f.LoadDrawFileAppend(path); }); },
            [](String path) { return CallTarget([&](DrawToolsForm& f) { return f.LoadDrawFileReplace(path); }); });
}

// Show and Hide write the drawing flag alone; the erase flag stays as it was last set.
void DrawToolsForm::Show(bool bringToFront) {
    Form::Show(bringToFront);
    SetDrawSetting(&CurrentDrawSettings::EnabledDrawMode, true);
}

void DrawToolsForm::Hide() {
    Form::Hide();
    SetDrawSetting(&CurrentDrawSettings::EnabledDrawMode, false);
}

void DrawToolsForm::OnUpdate() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (!synk) return;
    const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
    if (!area) {
        // Hiding also clears the live drawing flag, so drawing does not stay on with nothing to
        // draw into.
        Hide();
        return;
    }
    // Passed on at every update, not on a change, so a newly made body area gets the colour too
    // and a freshly picked one needs no handler of its own.
    area->SetDrawColor(currentColor->color.load());
    // Bound every frame, so the toggles show and flip the live flags
    // whoever set them last.
    buttonEnable->Bind(LiveField<&CurrentDrawSettings::EnabledDrawMode>(CurrentSettings), false);
    toggleErase->Bind(LiveField<&CurrentDrawSettings::EnabledDrawModeErase>(CurrentSettings), false);
}

void DrawToolsForm::OnWidthChanged() {
    // Without a scene controller the settings keep their width, though the slider has already
    // moved LineWidth.
    if (!TheDataSynk.Get()) return;
    // Copied first, so the update captures a plain value and not the form.
    const float lineWidth = LineWidth;
    CurrentSettings.Update([lineWidth](CurrentDrawSettings& s) { s.DrawModeLineWidth = lineWidth; });
}

// Needs both an open document and the colour form. The callback shares ownership of the swatch and
// only stores the colour there; OnUpdate carries it on to the body area.
void DrawToolsForm::OnColorClicked() {
    const std::shared_ptr<ColorForm> colorForm = TheColorForm;
    if (!GetLockedDocument() || !colorForm) return;
    pickedColor_ = currentColor->color.load();
    colorForm->Open(&pickedColor_, [swatch = currentColor](Color picked) { swatch->color = picked; });
}

void DrawToolsForm::OnResetClicked() {
    const String scope = "DrawToolsForm Reset Drawn File";
    LogBegin(scope);
    SetTitle(TypeName);
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm) {
        std::function<void(int)> answer;
        // The area is taken when the question is asked, so the answer acts on that one even if
        // another has become current, and the captured pointer keeps it alive until then. The
        // pressed button's code goes on unread: ResetDrawing tells Yes from No. Without a body
        // area the answer stays an empty function.
        if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
            answer = [area](int code) { area->ResetDrawing(code); };
        box->Show("Home?",
                  "Are you sure you want to return to clear your drawn structures?  (Any unsaved progress will be "
                  "permanently lost.)",
                  MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo, std::move(answer));
    }
    LogEnd(scope);
}

void DrawToolsForm::OnSaveClicked() {
    const String scope = "DrawToolsForm Save Draw File";
    LogBegin(scope);
    // Only opens the dialog; the writing happens later, when the dialog calls the registered
    // type's callback, which ends in SaveDrawFile.
    if (const std::shared_ptr<SaveForm> save = TheSaveForm) save->Show(true);
    LogEnd(scope);
}

void DrawToolsForm::OnLoadClicked() {
    const String scope = "DrawToolsForm Load Draw File";
    LogBegin(scope);
    // As with saving, the work comes later through the registered callbacks; which of the two runs
    // decides between merging and replacing.
    if (const std::shared_ptr<LoadForm> load = TheLoadForm) load->Show(true);
    LogEnd(scope);
}

bool DrawToolsForm::SaveDrawFile(String path) {
    if (path.empty()) return false;
    // Done first, so the title, the folder, the file, the upload and the recorded digest all use
    // one name: "knee" becomes "knee.draw" for each of them.
    path = WithDrawExtension(path);
    SetTitle(TitleFor(path));
    // Every missing folder up to the file's own.
    MakeDirectoryPath(path);
    Log("Saving: " + path);
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    // Only a drawing on disk counts as saved: the save form tells the user
    // what this returns.
    if (!area || !area->SaveDrawing(path)) return false;
    const DrawFileRelay relay = GetDrawFileRelay();
    // Each function is tested before it is called, because calling an empty std::function throws.
    // The upload comes after the local write, as it sends that file, and a failed one does not
    // fail the save.
    const bool uploaded = relay.isConnected && relay.isConnected() && relay.saveFiles && relay.saveFiles(path);
    // Without an upload the old digest stays on record. A changed file then no longer matches it,
    // and the next load treats the local drawing as the newer one.
    NoteDrawingSaved(path, uploaded);
    return true;
}

bool DrawToolsForm::LoadDrawFileAppend(String path) { return LoadDrawFile(path, true); }

bool DrawToolsForm::LoadDrawFileReplace(String path) { return LoadDrawFile(path, false); }

bool DrawToolsForm::LoadDrawFile(const String& path, bool merge) {
    if (path.empty()) return false;
    SetTitle(TitleFor(path));
    Log("Loading: " + path);
    const DrawFileRelay relay = GetDrawFileRelay();
    // Without an interface the load fails even for a file that is on disk; with an interface but
    // no connected server it goes on with the local file alone.
    if (!relay.exists || !relay.exists()) return false;
    // The servers' copy takes the local file's place only when it is a
    // drawing and the local file is not newer; the message says otherwise.
    if (relay.isConnected && relay.isConnected()) {
        // The note is empty when no copy came, when the copy equals the local file, or when it
        // filled an empty place, and the load message then gains no line.
        const String note = ServerCopyNote(TakeServerCopy(path, relay));
        if (const std::shared_ptr<LoadForm> load = TheLoadForm; load && !note.empty()) load->AddLoadNote(note);
    }
    // Checked only after the server's copy is settled, since that step can put a file where there
    // was none. An empty file counts as missing.
    if (!FileExists(path) || GetFileSize(path) <= 0) {
        Log("Draw File Doesn't Exist");
        return false;
    }
    Log("Draw File Exists");
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    if (!area) return false;
    area->LoadDrawing(path, merge);
    return true;
}

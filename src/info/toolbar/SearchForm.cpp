/*
 * Builds the main tool bar and keeps its buttons in step with the forms they open. The constructor
 * makes the controls, connects them, adds context menus and lays them out, in that order, because
 * each later step uses pointers the first one sets. Clicks reach other forms through global slots
 * and the document through hooks, both looked up at the moment of use, so an empty one simply does
 * nothing. On each update the form copies the real visibility of those forms back into its toggles
 * and enables the volume buttons by what is loaded.
 */
#include "info/toolbar/SearchForm.h"

#include <atomic>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneHooks.h"
#include "foundation/logging/Log.h"
#include "gl/window/MainWindow.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/config/ConfigForm.h"
#include "gui/config/ConfigFormsInstall.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/search/SearchBox.h"
#include "info/shared/ToolBarSlots.h"
#include "platform/window/GLWindow.h"
#include "volume/set/VolumeTexture.h"

namespace {

using ControlPtr = Control::ControlPtr;

constexpr int LabelWidth = 75;
constexpr int StereoSliderWidth = 200;
constexpr int PassiveStereo = 1;
constexpr int YesNo = MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo;

// Hands back the pointer it was given with its concrete type, so a control can be made, given its
// tooltip and stored in one expression.
template <class T>
std::shared_ptr<T> WithTooltip(std::shared_ptr<T> control, const char* tooltip) {
    control->SetTooltip(tooltip);
    return control;
}

// Picture buttons are four lines wide and three high, caption shown.
std::shared_ptr<PictureButton> MakePictureButton(const char* name, const char* caption, int normal, int pressed,
                                                 const char* tooltip, int lineHeight) {
    // With a line height of 20 the button is 80 wide and 60 high; a line height of 0 makes both 0.
    return WithTooltip(std::make_shared<PictureButton>(name, 0, 0, 4 * lineHeight, 3 * lineHeight, normal, pressed,
                                                       caption),
                       tooltip);
}

// Uses the same size formula as the push buttons, so both kinds line up in one row.
std::shared_ptr<PictureToggleButton> MakePictureToggle(const char* name, const char* caption, int off, int on,
                                                       const char* tooltip, int lineHeight) {
    return WithTooltip(
        std::make_shared<PictureToggleButton>(name, 0, 0, 4 * lineHeight, 3 * lineHeight, off, on, caption),
        tooltip);
}

// A row of the present controls, left to right, a 4 x 4 spacer before
// each (`spacerFirst`) or after each but the last.
std::shared_ptr<HorizontalLayout> Row(const std::vector<ControlPtr>& controls, bool spacerFirst) {
    auto row = std::make_shared<HorizontalLayout>();
    bool first = true;
    for (const ControlPtr& control : controls) {
        // Lets callers list controls that were not made in this session; a null takes neither a
        // place nor a spacer.
        if (!control) continue;
        // For A, null, B this gives A, spacer, B, or spacer, A, spacer, B with spacerFirst. The
        // flag drops only after a control was added, so leading nulls leave no stray spacer.
        if (spacerFirst || !first) row->AddChild(DefaultSpacer);
        row->AddChild(control);
        first = false;
    }
    return row;
}

// The cast yields null for an empty pointer as well as for a control that is no Form, so both are
// ignored.
void ToggleInFront(const ControlPtr& control) {
    if (const auto form = std::dynamic_pointer_cast<Form>(control)) form->ToggleVisible(true);
}

// A form that does not exist counts as not shown, so callers need no null test of their own.
bool IsShown(const ControlPtr& form) { return form && !form->IsHidden(); }

}  // namespace

SearchForm::SearchForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : MinimalForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    const bool remote = IsRemoteSession();
    const ToolBarHooks hooks = GetToolBarHooks();
    // The hook is tested before the call because calling an empty std::function throws.
    const bool inVR = hooks.isVRRunning && hooks.isVRRunning();
    // Read once here: the stereo row is placed or left out for the life of the form, whatever the
    // mode becomes later.
    const bool passiveStereo = GL::StereoMode.load() == PassiveStereo;
    SetTitle("Search");
    allowDetach = false;
    movableX = false;
    movableY = false;

    // Every picture button is sized from the font's line height, so the default font should be
    // loaded before this form is made; without it the size is 0.
    MakeControls(DefaultFont ? DefaultFont->GetLineHeight() : 0, remote, inVR);
    ConnectControls();
    AddMenus();
    LayOut(remote, passiveStereo);

    Show(false);
    if (GL::FullScreen) SetAutoHideEdge(EdgeTop, false);
    Log("Finished SearchForm");
}

SearchForm::~SearchForm() = default;

// Creates the controls, with u as the line height. A remote session leaves onTopButton,
// minimizeButton, overlayButton and snapshotButton null, and vrButton is null outside VR, so later
// code must test these five before using them.
void SearchForm::MakeControls(int u, bool remote, bool inVR) {
    searchLabel = std::make_shared<Label>("SearchLabel", 0, 0, LabelWidth, "Search: ", Label::AlignRight);
    searchBox = std::make_shared<SearchBox>("Searchbox", 0, 0, 0);
    goButton = WithTooltip(std::make_shared<Button>("GoButton", 0, 0, "Search"), "Performs the search.");
    resetButton =
        WithTooltip(std::make_shared<Button>("ResetButton", 0, 0, "Reset"), "Resets the text in the search box.");
    if (!remote) {
        onTopButton = WithTooltip(std::make_shared<ToggleButton>("OnTop", 0, 0, "On Top"),
                                  "Enables/Disables the Velkora Viewer being the top-most application on the "
                                  "desktop.");
        // OnTopChanged later reads this bound member instead of the value its signal carries.
        onTopButton->Bind(&onTop_, false);
        minimizeButton = WithTooltip(std::make_shared<Button>("ButtonMinimum", 0, 0, "Minimize"),
                                     "Minimizes the Application so the user can see the desktop.");
    }

    homeButton = MakePictureButton("Home", "Home", HomePicture, HomePicture,
                                   "Returns to the body area selection screen.", u);
    if (!remote)
        overlayButton = MakePictureToggle("CaptureButton", "Overlay", OverlayPicture, OverlayOnPicture,
                                          "Enables/Disables video overlay.", u);
    importButton = MakePictureToggle("PACSPreviewButton", "Import", ImportPicture, ImportPicture,
                                     "Opens/Closes the form for importing patient files.", u);
    volumesButton = MakePictureToggle("VolumesButton", "Volumes", VolumesPicture, VolumesPicture,
                                      "Opens/Closes the form for arranging and viewing loaded volumes.", u);
    renderingButton =
        MakePictureToggle("VolumeRenderButton", "Rendering", RenderingPicture, RenderingPicture,
                          "Opens/Closes the form for managing and controlling volume rendering.", u);
    quadViewButton = MakePictureToggle("EnableAlignButton", "QuadView", QuadViewPicture, QuadViewPicture,
                                       "Open the alignment tool.", u);
    presenterButton = MakePictureToggle("TogglePresentation", "Presenter", PresenterPicture, PresenterPicture,
                                        "Opens/Closes the window for making presentations.", u);
    recorderButton = MakePictureToggle("ToggleRecorder", "Recorder", RecorderPicture, RecorderPicture,
                                       "Opens/Closes the window for making videos of the screen.", u);
    if (inVR)
        vrButton = MakePictureToggle("ToggleVR", "VR", VRPicture, VRPicture,
                                     "Opens/Closes the window for VR mode configurations.", u);
    if (!remote)
        snapshotButton = MakePictureButton("ScreenshotScreenshotButton", "Snapshot", SnapshotPicture,
                                           SnapshotPicture, "Takes a screenshot of the current screen.", u);
    statusButton = MakePictureToggle("NetworkButton", "Status", StatusPicture, StatusPicture,
                                     "Shows the current status for Updates and Text.", u);
    quitButton = MakePictureButton("QuitButton", "Quit", QuitPicture, QuitPressedPicture, "Quits Velkora Viewer.", u);

    reverseEyesButton = WithTooltip(std::make_shared<ToggleButton>("StereoReverseEyesToggle", 0, 0, "Reverse"),
                                    "Reverses the eye separation in Stereo mode.");
    recenterButton = WithTooltip(std::make_shared<Button>("ButtonRecenterStereo", 0, 0, "Recenter"),
                                 "Recenters the eye separation to make the image 2D again.");
    stereoSlider = WithTooltip(std::make_shared<Slider>("StereoSlider", 0, 0, StereoSliderWidth, u, true),
                               "Changes the magnitude of the eye separation (which defines depth perception).");
    // The middle of -0.5..0.5: the eye separation starts at 0 in every mode.
    stereoSlider->Bind(&GL::EyeSeparation, 0.0f, -0.5f, 0.5f);
    // Position is a fraction of the range: -0.5 + 0.5 * 1.0 = 0, which is no separation.
    stereoSlider->SetPosition(0.5f, false);

    // Must come after the buttons are made, since the entries take their pointers now. The
    // vrButton entry may hold null, which the loops over this table have to allow for. The slots
    // are globals, so their addresses stay valid while the form lives.
    formToggles_ = {{statusButton, &TheMiddleManForm},    {volumesButton, &TheVolumeForm},
                    {renderingButton, &TheWindowingForm}, {importButton, &ThePACSPatientForm},
                    {presenterButton, &ThePresentationForm}, {recorderButton, &TheRecorderForm},
                    {vrButton, &TheVRControlForm},        {quadViewButton, &TheKeyAlignForm}};
}

// Most handlers capture this as a raw pointer, so no connection may outlive the form; connections_
// collects them all. Buttons that can be absent are tested first.
void SearchForm::ConnectControls() {
    // Uses the box the signal passes rather than this, and tests it because the pointer may be
    // null.
    connections_.emplace_back(searchBox->Submitted().connect(
        [](const std::shared_ptr<SearchBox>& box, const String&) {
            if (box) box->Submit();
        }));
    // Ends in the same Submit call as the box's own signal, so both ways of starting a search
    // behave alike.
    connections_.emplace_back(goButton->click.connect([this](std::shared_ptr<Button>) { searchBox->Submit(); }));
    connections_.emplace_back(resetButton->click.connect([this](std::shared_ptr<Button>) { searchBox->Reset(); }));
    if (onTopButton)
        connections_.emplace_back(onTopButton->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnTopChanged(); }));
    if (minimizeButton)
        connections_.emplace_back(minimizeButton->click.connect([this](std::shared_ptr<Button>) { OnMinimize(); }));
    connections_.emplace_back(homeButton->click.connect([this](std::shared_ptr<Button>) { OnHome(); }));
    connections_.emplace_back(quitButton->click.connect([this](std::shared_ptr<Button>) { OnQuit(); }));
    if (snapshotButton)
        connections_.emplace_back(snapshotButton->click.connect([this](std::shared_ptr<Button>) { OnScreenshot(); }));
    // The changed signal fires before checked and unchecked, while the
    // import form still shows its old visibility.
    connections_.emplace_back(
        importButton->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnImportChanged(); }));
    // The status button is left out because OnNetworkStatus already toggles its form; connecting
    // it here too would act on the form twice for one click.
    for (const FormToggle& pair : formToggles_)
        if (pair.toggle && pair.toggle != statusButton) ConnectFormToggle(pair);
    connections_.emplace_back(
        statusButton->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnNetworkStatus(); }));
    connections_.emplace_back(
        recenterButton->click.connect([this](std::shared_ptr<Button>) { OnRecenterStereo(); }));
}

// Makes checking the toggle show the form and unchecking hide it. The slot is read at each click,
// so a form made after the tool bar still works.
void SearchForm::ConnectFormToggle(const FormToggle& pair) {
    // Copied to a local so the handlers hold the slot's address and not a reference to the table
    // entry.
    ControlSlot* const slot = pair.form;
    connections_.emplace_back(pair.toggle->checked.connect([slot](std::shared_ptr<CheckBox>, bool) {
        if (const ControlPtr form = slot->Get()) form->Show(true);
    }));
    connections_.emplace_back(pair.toggle->unchecked.connect([slot](std::shared_ptr<CheckBox>, bool) {
        if (const ControlPtr form = slot->Get()) form->Hide();
    }));
}

void SearchForm::AddMenus() {
    // Each item only for a target that exists now: the forms these reach are
    // made before the tool bar.
    auto attach = [](const ControlPtr& button, const std::vector<std::pair<const char*, std::function<void()>>>& items) {
        // Created only when the first usable item turns up, so a button whose items all lack a
        // target gets no empty context menu.
        std::shared_ptr<Menu> menu;
        for (const auto& [text, action] : items) {
            // An empty action marks a target that does not exist, and its item is left out.
            if (!action) continue;
            if (!menu) menu = std::make_shared<Menu>();
            menu->AddItem(text, action);
        }
        // The button itself may be null, as overlayButton is in a remote session.
        if (button && menu) button->contextMenu = menu;
    };
    auto toggler = [](const ControlPtr& form) -> std::function<void()> {
        // An empty function is what makes attach drop the item.
        if (!form) return {};
        // The weak pointer keeps the menu from holding the form alive; once the form is gone, lock
        // gives null and ToggleInFront does nothing.
        return [weak = std::weak_ptr<Control>(form)] { ToggleInFront(weak.lock()); };
    };
    attach(homeButton, {{"Window Settings", toggler(TheConfigForm)}});
    const ToolBarHooks hooks = GetToolBarHooks();
    std::function<void()> captureMode;
    // The hook's presence now decides whether the item appears, but the click fetches the hooks
    // again, so it calls the current one and survives its removal.
    if (hooks.enterCaptureMode) captureMode = [] {
        if (const ToolBarHooks now = GetToolBarHooks(); now.enterCaptureMode) now.enterCaptureMode();
    };
    attach(overlayButton, {{"Capture Mode", captureMode},
                           {"Overlay Import", toggler(TheOverlayImportForm.Get())},
                           {"Overlay Settings", toggler(TheCaptureForm.Get())}});
    attach(volumesButton, {{"Volume Rendering Window", toggler(TheWindowingForm.Get())}});
}

// Stacks the search row over the picture button row, and in passive stereo puts the eye separation
// controls beneath both. Absent buttons reach Row as null and are skipped there.
void SearchForm::LayOut(bool remote, bool passiveStereo) {
    auto searchGroup = std::make_shared<HorizontalLayout>();
    searchGroup->AddChild(searchLabel);
    searchGroup->AddChild(searchBox);
    const ControlPtr windowButtons = Row({goButton, resetButton, remote ? nullptr : ControlPtr(onTopButton),
                                          remote ? nullptr : ControlPtr(minimizeButton)},
                                         true);
    auto firstRow = std::make_shared<RightPriorityLayout>(searchGroup, windowButtons, 4);
    const ControlPtr secondRow =
        Row({homeButton, overlayButton, importButton, volumesButton, renderingButton, quadViewButton,
             presenterButton, recorderButton, vrButton, snapshotButton, statusButton, quitButton},
            false);
    auto rows = std::make_shared<VerticalLayout>();
    rows->AddChild(firstRow);
    rows->AddChild(DefaultSpacer);
    rows->AddChild(secondRow);
    ControlPtr layout = rows;
    // The stereo controls are made in every mode but become part of the layout only here, so other
    // code may use their pointers even when they are not on screen.
    if (passiveStereo) {
        const ControlPtr stereoRow = Row({reverseEyesButton, recenterButton, stereoSlider}, false);
        layout = std::make_shared<BottomPriorityLayout>(rows, stereoRow, 4);
    }
    content = layout;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // Comes last, once the content is set and its controls have been handed to the form.
    Relayout();
}

// Brings the buttons in line with the state around them, then lets the base class update. It polls
// because forms can also be shown or hidden by other means than these toggles, such as a context
// menu or a close box.
void SearchForm::OnUpdate() {
    for (const FormToggle& pair : formToggles_) {
        if (!pair.toggle) continue;
        // The toggle must change without raising its signals: a signal from the status button
        // would run OnNetworkStatus and flip the form again. An empty slot leaves the toggle as it
        // is.
        if (const ControlPtr form = pair.form->Get()) SetCheckBoxSilently(pair.toggle, IsShown(form));
    }
    // Binding is tried at each update rather than once at construction, so hooks that are set or
    // replaced later still take effect. An unbound accessor leaves the button alone.
    if (overlayButton)
        if (const FieldAccessor<bool> overlay = GetToolBarHooks().videoOverlay; overlay.IsBound())
            overlayButton->Bind(overlay, false);
    EnableByVolumes();
    // Tests the current stereo mode, unlike the layout, and waits until the scene data object
    // exists before binding the toggle.
    if (GL::StereoMode.load() == PassiveStereo && TheDataSynk.Get()) reverseEyesButton->Bind(&GL::SwapEyes, false);
    MinimalForm::OnUpdate();
}

// Sets the disabled state of the Volumes button and of the three buttons that need a volume. A
// button whose form slot is empty keeps the state it had.
void SearchForm::EnableByVolumes() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    // A missing scene and a missing texture both count as 0 volumes here, so Volumes is enabled
    // only from one loaded volume up.
    const std::uint64_t count = volumes ? volumes->GetCount() : 0;
    if (TheVolumeForm.Get()) volumesButton->disabled = !(synk && count >= 1);
    // No scene, or a texture holding 0 volumes, disables the three buttons; a scene that has no
    // texture object yet does not. With one volume loaded they are enabled.
    const bool withoutVolume = !synk || (volumes && count == 0);
    for (const FormToggle& pair : formToggles_)
        if (pair.toggle == renderingButton || pair.toggle == quadViewButton || pair.toggle == presenterButton)
            if (pair.form->Get()) pair.toggle->disabled = withoutVolume;
}

void SearchForm::OnHome() {
    Log("Home Button Hit");
    // Body area number 0 asks nothing, and without the message box there is no way to ask, so the
    // click is dropped.
    if (CurrentBodyAreaNumber.load() == 0 || !TheMessageBoxForm) return;
    TheMessageBoxForm->Show("Home?",
                            "Are you sure you want to return to the home screen?  (Any unsaved progress will be "
                            "permanently lost.)",
                            YesNo, [](int answer) {
                                // The hooks are fetched when the answer arrives, since they may
                                // have changed while the question was open. The answer code is
                                // passed on unjudged, so the hook has to tell Yes from No.
                                if (const ToolBarHooks hooks = GetToolBarHooks(); hooks.goHomeAnswer)
                                    hooks.goHomeAnswer(answer);
                            });
}

// Only asks; as with Home, whatever follows is up to the hook that receives the answer code.
void SearchForm::OnQuit() {
    Log("Quit Button Hit");
    if (!TheMessageBoxForm) return;
    TheMessageBoxForm->Show("Quit?", "Are you sure you want to quit?", YesNo, [](int answer) {
        if (const ToolBarHooks hooks = GetToolBarHooks(); hooks.quitAnswer) hooks.quitAnswer(answer);
    });
}

void SearchForm::OnScreenshot() {
    // Only raises a request flag, so no picture has been taken when this returns; the logged
    // counter is its value at the time of the request.
    GL::ScreenshotRequested = true;
    Log("Screenshot signalled " + String(GL::ScreenshotCounter.load()));
}

// Flips the form's visibility instead of following the toggle's checked state; OnUpdate then sets
// the toggle to match the form.
void SearchForm::OnNetworkStatus() {
    Log("Network Button Hit");
    ToggleInFront(TheMiddleManForm.Get());
}

void SearchForm::OnImportChanged() {
    if (!IsShown(ThePACSPatientForm.Get())) return;
    // The alignment form is closed by a click on its own close box, so whatever is connected to
    // that click runs too; the windowing form is simply hidden.
    if (const ControlPtr align = TheKeyAlignForm.Get(); IsShown(align))
        if (const auto form = std::dynamic_pointer_cast<Form>(align); form && form->closeBox)
            form->closeBox->PerformClick();
    if (const ControlPtr windowing = TheWindowingForm.Get(); IsShown(windowing)) windowing->Hide();
}

// The member is a plain bool so the toggle can bind to its address; the atomic_ref makes this read
// atomic.
bool SearchForm::IsOnTop() { return std::atomic_ref<bool>(onTop_).load(); }

// Relies on the toggle having written its bound field before the changed signal fires, as the
// signal's own value is not used. Without a window the call does nothing.
void SearchForm::OnTopChanged() {
    if (GL::Window) GL::Window->SetAlwaysOnTop(IsOnTop());
}

void SearchForm::OnMinimize() {
    if (GL::Window) GL::Window->Minimize();
}

// Writes the variable the slider is bound to rather than moving the slider itself, and does so
// atomically because the variable is a plain float.
void SearchForm::OnRecenterStereo() { std::atomic_ref<float>(GL::EyeSeparation).store(0.0f); }

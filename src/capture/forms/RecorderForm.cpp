/*
 * Drives the recorder from buttons and hotkeys and mirrors its state back into the controls.
 * OnRecord, OnPause and OnStop check the recorder's state and post the real work to the render
 * task queue; OnRecord first leaves what to capture in members guarded by lock_, and
 * StartRecordingNow picks it up there. OnUpdate reads the recorder's state, enables the controls
 * to match, shows or hides the preview and notices recordings that ended by themselves. The form's
 * recordings all go to one scratch path, so OnUpdate keeps the record button disabled while the
 * save dialog is open.
 */
#include "capture/forms/RecorderForm.h"

#include <string_view>

#include "capture/recorder/Recorder.h"
#include "capture/recorder/RecordingRecovery.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/root/SaveDirectory.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/SaveFileDialog.h"
#include "platform/window/GLWindow.h"

namespace {

constexpr int RecordPicture = 290;
constexpr int PausePicture = 292;
constexpr int StopPicture = 293;
constexpr int KeyDigit1 = 0x31;
constexpr int KeyDigit2 = 0x32;
constexpr int KeyDigit3 = 0x33;

const char* const View2D = "2D View";
const char* const ViewVR = "VR View";
const char* const ViewVRLeft = "VR View (Left Only)";
const char* const ViewVRRight = "VR View (Right Only)";

std::mutex vrHooksLock;
RecorderVRHooks vrHooks;

// Returns a copy, so the hooks are called outside the lock. The form takes its copy when it is
// made; hooks set later reach only forms made afterwards.
RecorderVRHooks CurrentVRHooks() {
    std::lock_guard hold(vrHooksLock);
    return vrHooks;
}

int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

using ControlPtr = Control::ControlPtr;
ControlPtr Fixed(const ControlPtr& control) { return std::make_shared<FixedSizeLayout>(control); }

String SaveFilter() {
    static constexpr char filter[] = "MP4 Files (*.mp4)\0*.mp4\0All Files (*.*)\0*.*\0";
    // The filter has zero bytes inside it, so its length is passed explicitly. The subtracted 1
    // drops just the literal's implicit terminator; the last zero byte written out in the text
    // stays.
    return String(std::string_view(filter, sizeof filter - 1));
}

}  // namespace

void SetRecorderVRHooks(RecorderVRHooks hooks) {
    std::lock_guard hold(vrHooksLock);
    vrHooks = std::move(hooks);
}

RecorderForm::RecorderForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true),
      recorder_(&GetRecorder()),
      scratchPath_(RecordingScratchPath()),
      vr_(CurrentVRHooks()) {
    // Each hook is tested here because OnRecord calls them without a further test. The order of
    // the terms matters too: present is checked before it is called.
    hasVRViews_ = vr_.present && vr_.present() && vr_.eyeTexture && vr_.eyeResolveFramebuffer && vr_.renderSize;
    const int line = LineHeight();
    labelDescription = std::make_shared<Label>("LabelDescription", 0, 0, 200,
                                               "Record will start a recording. (Hotkey Alt-1)\n"
                                               "Pause will pause/resume recording. (Hotkey Alt-2)\n"
                                               "Stop will stop the recording. (Hotkey Alt-3)",
                                               Label::AlignLeft);
    buttonRecord = std::make_shared<PictureToggleButton>("ButtonRecord", 0, 0, 4 * line, 3 * line, RecordPicture,
                                                         RecordPicture, "Record");
    buttonPauseResume = std::make_shared<PictureToggleButton>("ButtonPauseResume", 0, 0, 4 * line, 3 * line,
                                                              PausePicture, PausePicture, "Pause");
    buttonStop =
        std::make_shared<PictureButton>("ButtonStop", 0, 0, 4 * line, 3 * line, StopPicture, StopPicture, "Stop");
    labelFisheye = std::make_shared<Label>("LabelFisheye", 0, 0, 100, "Fisheye: ", Label::AlignRight);
    checkFisheye = std::make_shared<CheckBox>("CheckFisheye", 0, 0);
    checkFisheye->Check(false);
    labelViews = std::make_shared<Label>("LabelViews", 0, 0, 100, "Views: ", Label::AlignRight);
    dropDownViews = std::make_shared<DropDownBox>("DropDownViews", 0, 0, 200);
    dropDownViews->AddText(View2D);
    if (hasVRViews_) {
        dropDownViews->AddText(ViewVR);
        dropDownViews->AddText(ViewVRLeft);
        dropDownViews->AddText(ViewVRRight);
    }
    dropDownViews->SelectFirst(false);
    preview = std::make_shared<TextureControl>("Preview", 0, 0, 400, 200);

    saveDialog = std::make_shared<SaveFileDialog>([this](String path) { PostProcess(std::move(path)); });
    saveDialog->SetTitle("Save File(s) As...");
    saveDialog->SetFilter(SaveFilter());
    saveDialog->SetFolder(GetSaveDirectory());

    connections_.emplace_back(
        buttonRecord->checked.connect([this](std::shared_ptr<CheckBox>, bool) { OnRecord(); }));
    connections_.emplace_back(
        buttonPauseResume->changed.connect([this](std::shared_ptr<CheckBox>, bool) { OnPause(); }));
    connections_.emplace_back(buttonStop->click.connect([this](std::shared_ptr<Button>) { OnStop(); }));
    connections_.emplace_back(dropDownViews->selectionChanged.connect(
        [this](std::shared_ptr<DropDownBox>, String value) { OnViewChanged(value); }));

    resizableLeft = true;
    resizableRight = true;
    resizableTop = true;
    resizableBottom = true;
    LayOut();
    if (!hasVRViews_)
        for (const std::shared_ptr<Control>& row :
             std::initializer_list<std::shared_ptr<Control>>{labelFisheye, checkFisheye, labelViews, dropDownViews})
            row->Hide();
    preview->Hide();
    // Early ends from before this form existed are taken as seen, so OnUpdate reports only later
    // ones.
    earlyEndsSeen_ = recorder_.load()->EarlyEndCount();
    RegisterHotkeys();
}

void RecorderForm::SetRecorder(Recorder* recorder) {
    // The recorder must not be null and must outlive its use here, since just a plain pointer is
    // kept. Its present count becomes the new baseline, as the counts of two recorders cannot be
    // compared.
    recorder_ = recorder;
    earlyEndsSeen_ = recorder->EarlyEndCount();
}

// The dialog may be queued on the worker still; it must not call back into
// a form that is gone.
RecorderForm::~RecorderForm() {
    saveDialog->SetCallback({});
    if (self_) *self_ = nullptr;
}

void RecorderForm::LayOut() {
    auto buttons = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child :
         {Fixed(buttonRecord), DefaultSpacer, Fixed(buttonPauseResume), DefaultSpacer, Fixed(buttonStop)})
        buttons->AddChild(child);
    auto fisheyeRow = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child : {Fixed(labelFisheye), TinySpacer, Fixed(checkFisheye)}) fisheyeRow->AddChild(child);
    auto viewsRow = std::make_shared<HorizontalLayout>();
    for (const ControlPtr& child :
         {Fixed(labelViews), TinySpacer, ControlPtr(std::make_shared<StretchHorizontalLayout>(dropDownViews))})
        viewsRow->AddChild(child);
    auto column = std::make_shared<VerticalLayout>();
    // A braced list in a for loop needs elements of one type, hence the explicit ControlPtr around
    // the layouts.
    for (const ControlPtr& child :
         {ControlPtr(std::make_shared<StretchHorizontalLayout>(labelDescription)), DefaultSpacer, ControlPtr(buttons),
          DefaultSpacer, ControlPtr(fisheyeRow), DefaultSpacer, ControlPtr(viewsRow), DefaultSpacer,
          ControlPtr(std::make_shared<StretchFullLayout>(preview))})
        column->AddChild(child);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
}

void RecorderForm::RegisterHotkeys() {
    // The handlers hold this shared atomic and not the form itself. The destructor stores null in
    // it, so a hotkey pressed after the form is gone finds no form and does nothing.
    self_ = std::make_shared<std::atomic<RecorderForm*>>(this);
    const auto bind = [self = self_](void (RecorderForm::*action)()) {
        return [self, action](HotkeyManager::HotkeyInfo&, unsigned) {
            if (RecorderForm* form = self->load()) (form->*action)();
        };
    };
    const std::shared_ptr<HotkeyManager> hotkeys = HotkeyManager::Instance();
    // The hotkeys run the same methods as the buttons and do not look at a button's disabled flag,
    // so those methods test the recorder's state themselves.
    hotkeys->Register(KeyDigit1, true, false, false, bind(&RecorderForm::OnRecord));
    hotkeys->Register(KeyDigit2, true, false, false, bind(&RecorderForm::OnPause));
    hotkeys->Register(KeyDigit3, true, false, false, bind(&RecorderForm::OnStop));
}

void RecorderForm::OnRecord() {
    Recorder& recorder = *recorder_.load();
    if (recorder.State() != Idle) return;
    const String view = dropDownViews->GetSelectedText();
    if (view == View2D) {
        std::lock_guard hold(lock_);
        // The window is entry 0; its size is left to StartRecordingNow, which reads it when the
        // task runs.
        captureList_ = {0};
        captureWindow_ = true;
    } else if (hasVRViews_ && (view == ViewVR || view == ViewVRLeft || view == ViewVRRight)) {
        // The constructor's answer may be outdated, so presence is asked again; without it nothing
        // is posted.
        if (!vr_.present()) return;
        const bool fisheye = checkFisheye->IsChecked();
        // The warp draws textures; a single eye is copied as a framebuffer,
        // which an eye texture is not, so one eye always passes its resolve
        // framebuffer.
        const bool bothEyes = view == ViewVR;
        // For "VR View" with fisheye the list becomes the textures of eyes 0 and 1; without
        // fisheye it is their two resolve framebuffers. For "VR View (Left Only)" it is the
        // resolve framebuffer of eye 0 alone, whatever the check box says.
        const auto entry = [&](int eye) {
            return bothEyes && fisheye ? vr_.eyeTexture(eye) : vr_.eyeResolveFramebuffer(eye);
        };
        std::vector<std::uint32_t> list;
        if (view != ViewVRRight) list.push_back(entry(0));
        if (view != ViewVRLeft) list.push_back(entry(1));
        // Asked before lock_ is taken, so no hook runs under it; the three members then change
        // together for a reader that holds the lock.
        const std::pair<std::int32_t, std::int32_t> size = vr_.renderSize();
        std::lock_guard hold(lock_);
        captureList_ = std::move(list);
        captureSize_ = size;
        captureWindow_ = false;
    }
    RenderTaskQueue::PostOrReplace([this] { StartRecordingNow(); }, "Recorder::StartRecording");
}

void RecorderForm::StartRecordingNow() {
    const bool fisheye = checkFisheye->IsChecked();
    std::vector<std::uint32_t> list;
    std::pair<std::int32_t, std::int32_t> size;
    {
        std::lock_guard hold(lock_);
        // The window may have been resized between the click and this task, so its size is read
        // now and also stored for CaptureSize().
        if (captureWindow_)
            captureSize_ = GL::Window ? std::pair{GL::Window->Width(), GL::Window->Height()}
                                      : std::pair{GL::WindowWidth, GL::WindowHeight};
        // Copied out so that the lock is released before StartRecording runs.
        list = captureList_;
        size = captureSize_;
    }
    Recorder& recorder = *recorder_.load();
    recorder.StartRecording(scratchPath_, size, std::move(list), fisheye);
    // A recorder still idle after the call is taken as the sign that the start failed.
    if (recorder.State() == Idle) ShowFailure("Unable to start recording: " + recorder.LastStartFailure());
}

void RecorderForm::OnPause() {
    Recorder& recorder = *recorder_.load();
    if (recorder.State() == Idle) return;
    // Captures the recorder, not the form: the toggle goes to the recorder that was tested above
    // even if SetRecorder changes it meanwhile.
    RenderTaskQueue::PostOrReplace([&recorder] { recorder.PauseToggleRecording(); },
                                   "Recorder::PauseToggleRecording");
}

void RecorderForm::OnStop() {
    if (recorder_.load()->State() == Idle) return;
    RenderTaskQueue::PostOrReplace([this] { FinishAndAskForName(); }, "Recorder::FinishRecording");
}

void RecorderForm::FinishAndAskForName() {
    // Comes before the dialog, so that the user is not asked to name a recording that still runs.
    recorder_.load()->FinishRecording();
    if (!saveDialog->IsOpen()) saveDialog->Start(GL::Window);
    buttonRecord->disabled = saveDialog->IsOpen();
}

void RecorderForm::OnUpdate() {
    Form::OnUpdate();
    Recorder& recorder = *recorder_.load();
    // Read once, so all controls in this pass follow the same state even if the recorder changes
    // meanwhile.
    const RecorderState state = recorder.State();

    // Also brings the button back up after a click whose start failed, or after a recording that
    // ended early.
    if (state == Idle) buttonRecord->Uncheck(); else buttonRecord->Check(false);
    buttonRecord->disabled = state != Idle || saveDialog->IsOpen();
    buttonPauseResume->disabled = state == Idle;
    if (state == Paused) buttonPauseResume->Check(false); else buttonPauseResume->Uncheck();
    buttonStop->disabled = state == Idle;
    dropDownViews->disabled = state != Idle;
    checkFisheye->disabled = state != Idle || dropDownViews->GetSelectedText() == View2D;

    const std::uint32_t texture = recorder.EncoderTexture();
    // Acts only on a change between hidden and shown, so Relayout does not run on every update.
    if (preview->hidden && texture != 0) {
        const std::int32_t frameWidth = recorder.FrameWidth(), frameHeight = recorder.FrameHeight();
        // Multiplies before dividing, as integer division would lose the ratio: a width of 400 and
        // a 1920x1080 frame give 400 * 1080 / 1920 = 225. The test keeps a zero width out of the
        // division.
        if (frameWidth > 0) preview->SetHeight(preview->GetWidth() * frameHeight / frameWidth);
        // The encoder texture holds its top row first, as the preview draws.
        preview->texture = texture;
        preview->Show(true);
        Relayout();
    } else if (!preview->hidden && texture == 0) {
        preview->texture = 0;
        preview->Hide();
        Relayout();
    }

    // A recording that ended by itself would be overwritten unseen by the
    // next one: it is reported and offered for saving as Stop does.
    const std::uint32_t earlyEnds = recorder.EarlyEndCount();
    if (earlyEnds != earlyEndsSeen_) {
        // Stored before the message, so a change is reported once. Going from 2 to 4 gives one
        // message, with the reason of the last end.
        earlyEndsSeen_ = earlyEnds;
        if (TheMessageBoxForm)
            TheMessageBoxForm->ShowMessage("Recording stopped",
                                           "The recording stopped early: " + recorder.LastEarlyEndReason());
        if (!saveDialog->IsOpen()) saveDialog->Start(GL::Window);
    }
}

void RecorderForm::OnViewChanged(const String&) {
    // An empty selection would match no view in OnRecord, so the first entry is chosen. While a
    // recording runs the list is disabled and left as it is.
    if (!dropDownViews->disabled && dropDownViews->GetSelectedText().empty()) dropDownViews->SelectFirst(true);
}

void RecorderForm::SelectView(const String& text) { dropDownViews->SelectText(text, false); }

String RecorderForm::OutputPathFor(const String& path) {
    static const std::string_view extension = ".mp4";
    // The length is tested first: for a shorter path the unsigned subtraction would wrap and
    // substr would throw. The comparison is case-sensitive, so "clip" becomes "clip.mp4",
    // "clip.mp4" stays, and "clip.MP4" becomes "clip.MP4.mp4".
    const bool hasExtension =
        path.size() >= extension.size() && std::string_view(path).substr(path.size() - extension.size()) == extension;
    return hasExtension ? path : String(path + String(extension));
}

String RecorderForm::OutputPath() const {
    std::lock_guard hold(lock_);
    return outputPath_;
}

std::vector<std::uint32_t> RecorderForm::CaptureList() const {
    std::lock_guard hold(lock_);
    return captureList_;
}

std::pair<std::int32_t, std::int32_t> RecorderForm::CaptureSize() const {
    std::lock_guard hold(lock_);
    return captureSize_;
}

void RecorderForm::ShowFailure(const String& message) {
    // Without a message box form the message is dropped; the recorder's state is not affected.
    if (TheMessageBoxForm) TheMessageBoxForm->ShowMessage("Recording FAILED", message);
}

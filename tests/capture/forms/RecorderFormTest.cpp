// The recorder form over a recorder of the test's own: its buttons against
// the recorder's states, the tasks its buttons and hot keys post, the views
// with and without VR, the output name, and the post-processing with a
// missing, a failing and a working FFmpeg stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/encoder/StreamCheck.h"
#include "capture/forms/RecorderForm.h"
#include "capture/recorder/Recorder.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/Keyboard.h"
#include "gl/window/WindowState.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/support/FileFormFixture.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/PictureControl.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "support/CommandOutput.h"
#include "support/FileText.h"
#include "support/RecordingXdgOpen.h"
#include "support/Waiting.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;

// The encoder stand-ins without scripts or counts, as the encoder tests start.
struct StandInReset : encodertest::StandInTest {
    using StandInTest::Reset;
};

// Each test gets a new form over the fixture's own recorder, with nothing running in the
// background to empty the render queue. Buttons and hot keys only post named tasks, so a test can
// read the waiting names first and then run them with ClearTasks() to see what they do to the
// recorder.
class RecorderFormTest : public filestest::FileFormFixture {
protected:
    void SetUp() override {
        FileFormFixture::SetUp();
        StandInReset::Reset();
        SetRecorderVRHooks({});
        form = std::make_shared<RecorderForm>("RecorderForm", 130, 350, 400, 50);
        form->SetRecorder(&recorder);
        form->Show(true);
        ClearTasks();
    }
    // The order matters: the recording is ended and the waiting tasks are run while the form still
    // exists, and only then is the form released. The hooks and key states are global and would
    // otherwise reach the next test.
    void TearDown() override {
        recorder.FinishRecording();
        ClearTasks();
        form.reset();
        StandInReset::Reset();
        SetRecorderVRHooks({});
        Keyboard::Init();
        FileFormFixture::TearDown();
    }

    // Runs the waiting render tasks, as the frame does.
    static void ClearTasks() { RenderTaskQueue::RunAll(); }

    // Starts the recorder directly, without the form and its task. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void StartRecording() {
        recorder.StartRecording(form->ScratchPath(), {64, 48}, {0}, false);
        ASSERT_EQ(recorder.State(), Recording);
    }

    // Presses Alt and a digit by filling in the key table and calling the manager directly, so no
    // window event is needed. 0x80 is the bit that marks a key as held. The second Init() keeps
    // Alt from staying down for the next press.
    static void PressAlt(int key) {
        Keyboard::Init();
        Keyboard::KeyState[std::size_t(key)] = 0x80;
        Keyboard::KeyState[std::size_t(platform::VK_MENU)] = 0x80;
        HotkeyManager::Instance()->OnKeyDown(key);
        Keyboard::Init();
    }

    // Declared first and so destroyed last: the recorder below is gone before the folder it writes
    // to.
    testsupport::WorkingDirectoryScope folder;
    // Every reading of the clock is 50 ms after the one before: each pass captures.
    Recorder recorder{[ticks = std::int64_t(0)]() mutable { return ticks += 500000; }};
    // Holds the recorder by plain address, which is why TearDown releases the form while the
    // recorder is still alive.
    std::shared_ptr<RecorderForm> form;
};

// Drives one recorder through idle, recording, paused and idle again, and compares the controls
// with the table after each step.
TEST_F(RecorderFormTest, TheButtonsFollowTheRecordersState) {
    struct Row {
        RecorderState state;
        bool recordOn, recordDisabled, pauseOn, pauseDisabled, stopDisabled, viewsDisabled;
    };
    // The last row repeats the first, to show that the form returns fully to its idle look after a
    // recording.
    const Row rows[] = {
        {Idle, false, false, false, true, true, false},
        {Recording, true, true, false, false, false, true},
        {Paused, true, true, true, false, false, true},
        {Idle, false, false, false, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.state));
        // Each row makes only the change it needs: the first finds the recorder idle and does
        // nothing, the last finishes from the paused state. The pause call is a toggle, so it must
        // run once, from Recording.
        if (row.state == Recording && recorder.State() == Idle) StartRecording();
        if (row.state == Paused) recorder.PauseToggleRecording();
        if (row.state == Idle && recorder.State() != Idle) recorder.FinishRecording();
        // Stops the table here if the step before did not reach its state; the control checks
        // would mean nothing.
        ASSERT_EQ(recorder.State(), row.state);
        // No frame loop runs in the test, so the form sees the new state only through this call.
        form->OnUpdate();
        EXPECT_EQ(form->buttonRecord->IsChecked(), row.recordOn);
        EXPECT_EQ(form->buttonRecord->disabled.load(), row.recordDisabled);
        EXPECT_EQ(form->buttonPauseResume->IsChecked(), row.pauseOn);
        EXPECT_EQ(form->buttonPauseResume->disabled.load(), row.pauseDisabled);
        EXPECT_EQ(form->buttonStop->disabled.load(), row.stopDisabled);
        EXPECT_EQ(form->dropDownViews->disabled.load(), row.viewsDisabled);
        // "2D View" records a plain copy: the warp box has nothing to say.
        EXPECT_TRUE(form->checkFisheye->disabled.load());
        // The preview shows the encoder texture while there is one.
        EXPECT_EQ(form->preview->hidden.load(), row.state == Idle);
        EXPECT_EQ(form->preview->texture.load(), recorder.EncoderTexture());
    }
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty()) << "updating the buttons fires none of their signals";
}

// Checks the names in the queue rather than the recorder, since a key press changes nothing until
// the tasks run. The keys are the digits: 0x31 is 1 for record, 0x32 is 2 for pause and 0x33 is 3
// for stop.
TEST_F(RecorderFormTest, HotKeysPostOnlyWhatTheStateAllows) {
    PressAlt(0x32);
    PressAlt(0x33);
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty()) << "pause and stop while idle";
    PressAlt(0x31);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"Recorder::StartRecording"});
    ClearTasks();
    ASSERT_EQ(recorder.State(), Recording);
    PressAlt(0x31);
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty()) << "record while recording";
    form->Hide();
    PressAlt(0x32);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"Recorder::PauseToggleRecording"})
        << "the hot keys act while the form is hidden";
    ClearTasks();
    EXPECT_EQ(recorder.State(), Paused);
}

// The second stop comes before the queue has run, while the recorder is still recording. A single
// waiting name shows that it added no second task, and a single request that the user is asked
// once.
TEST_F(RecorderFormTest, TwoStopsMakeOneFinishTaskAndOneDialog) {
    // One scripted answer without a path, which stands for a dialog the user cancels.
    platform::UseScriptedFileDialogs({std::nullopt});
    StartRecording();
    form->buttonStop->click(form->buttonStop);
    form->OnStop();
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"Recorder::FinishRecording"});
    ClearTasks();
    EXPECT_EQ(recorder.State(), Idle);
    // The dialog is asked for on the worker, so its requests can be counted only after it has
    // finished.
    WaitForWorker();
    EXPECT_EQ(platform::ScriptedFileDialogRequests().size(), 1u);
    const platform::FileDialogRequest request = platform::ScriptedFileDialogRequests().front();
    EXPECT_EQ(request.title, "Save File(s) As...");
    static constexpr char filter[] = "MP4 Files (*.mp4)\0*.mp4\0All Files (*.*)\0*.*\0";
    // The filter holds zero characters between its parts, so the length is given: built from the
    // pointer alone, the string would end after "MP4 Files (*.mp4)". The - 1 drops only the
    // terminator the compiler adds and keeps the written one.
    EXPECT_EQ(request.filter, std::string(filter, sizeof filter - 1));
    EXPECT_EQ(MessageCaption(), "") << "a cancelled dialog shows nothing";
}

TEST_F(RecorderFormTest, RecordStartsTheWindowsRecordingWithTheFormsSettingsWhenTheTaskRuns) {
    // With true the button also fires its signal, as a click does; Check(false) further down only
    // sets the mark.
    form->buttonRecord->Check(true);
    // Changed between the click and the task. The 2D view gives the list {0} with or without the
    // warp.
    form->checkFisheye->Uncheck();
    ClearTasks();
    ASSERT_EQ(recorder.State(), Recording);
    EXPECT_EQ(form->CaptureList(), std::vector<std::uint32_t>{0});
    // The window's size as the main thread knows it when the task runs.
    EXPECT_EQ(form->CaptureSize(), std::make_pair(GL::WindowWidth, GL::WindowHeight));
    EXPECT_EQ(recorder.FrameWidth(), GL::WindowWidth);
    // The path keeps its backslashes here; on disk the same recording is found as
    // Scratch/Temp_Record.mp4.
    EXPECT_EQ(recorder.OutputPath(), WorkingDirectory + "\\Scratch\\Temp_Record.mp4");
}

TEST_F(RecorderFormTest, WithoutVROnlyThe2DViewIsOfferedAndItsRowsAreHidden) {
    EXPECT_EQ(form->dropDownViews->GetCount(), 1);
    EXPECT_EQ(form->dropDownViews->GetSelectedText(), "2D View");
    // The casts give the controls one common type, which the braced list needs.
    for (const auto& control : {std::shared_ptr<Control>(form->labelFisheye), std::shared_ptr<Control>(form->checkFisheye),
                                std::shared_ptr<Control>(form->labelViews), std::shared_ptr<Control>(form->dropDownViews)})
        EXPECT_TRUE(control->hidden.load()) << control->name;
    EXPECT_TRUE(form->checkFisheye->IsChecked());
}

// The hooks return numbers that tell their source: 100 and 101 are the eye textures, 200 and 201
// the resolve framebuffers, left eye first. The list the form builds therefore shows which hook it
// asked and for which eye.
TEST_F(RecorderFormTest, VRViewsPassEyeTexturesForTheWarpAndResolveFramebuffersForOneEye) {
    SetRecorderVRHooks({[] { return true; }, [](int eye) { return std::uint32_t(100 + eye); },
                        [](int eye) { return std::uint32_t(200 + eye); }, [] { return std::make_pair(40, 30); }});
    // A second form, built after the hooks are set: the fixture's form was built without them and
    // offers one view, this one four.
    auto vrForm = std::make_shared<RecorderForm>("RecorderForm", 130, 350, 400, 50);
    vrForm->SetRecorder(&recorder);
    EXPECT_EQ(vrForm->dropDownViews->GetCount(), 4);
    EXPECT_FALSE(vrForm->dropDownViews->hidden.load());
    struct Case {
        const char* view;
        bool fisheye;
        std::vector<std::uint32_t> list;
    };
    // Only the view of both eyes with the warp takes the eye textures. A single eye takes its
    // resolve framebuffer even with the box checked, as {200} in both left-only rows shows.
    const Case cases[] = {
        {"VR View", true, {100, 101}},           {"VR View", false, {200, 201}},
        {"VR View (Left Only)", true, {200}},    {"VR View (Right Only)", true, {201}},
        {"VR View (Left Only)", false, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.fisheye ? " fisheye" : ""));
        vrForm->SelectView(c.view);
        if (c.fisheye) vrForm->checkFisheye->Check(false); else vrForm->checkFisheye->Uncheck();
        vrForm->OnRecord();
        EXPECT_EQ(vrForm->CaptureList(), c.list);
        EXPECT_EQ(vrForm->CaptureSize(), std::make_pair(40, 30));
        // The task is not run: these names are no GL objects.
        RenderTaskQueue::PostOrReplace([] {}, "Recorder::StartRecording");
        // Runs the empty task that took the place of the real start, so the recorder stays idle
        // for the next case.
        ClearTasks();
    }
    EXPECT_TRUE(RenderTaskQueue::WaitingNames().empty());
}

// Both case and position count: "a.MP4" becomes "a.MP4.mp4", and a name that merely contains
// ".mp4" gets it again at the end.
TEST_F(RecorderFormTest, Mp4IsAppendedUnlessTheNameEndsWithItExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"a", "a.mp4"}, {"a.mp4", "a.mp4"}, {"a.MP4", "a.MP4.mp4"}, {"a.mp4x", "a.mp4x.mp4"}, {"", ".mp4"}};
    for (const auto& [name, expected] : cases) EXPECT_EQ(RecorderForm::OutputPathFor(name), expected) << name;
}

TEST_F(RecorderFormTest, AStartThatFailsSaysWhy) {
    // A plain file now has the name of the scratch folder, so the recording file cannot be created
    // inside it.
    folder.WriteText("Scratch", "in the way");
    form->OnRecord();
    ClearTasks();
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(MessageCaption(), "Recording FAILED");
    EXPECT_EQ(MessageText(), "Unable to start recording: Unable to create the recording file: " + form->ScratchPath());
}

TEST_F(RecorderFormTest, ARecordingThatEndsByItselfIsReportedAndOfferedForSaving) {
    platform::UseScriptedFileDialogs({std::nullopt});
    StartRecording();
    // Makes the encoder's picture call fail, so the recording ends without anyone pressing stop.
    encoderapi::ScriptFailure("nvEncEncodePicture", 1, NV_ENC_ERR_GENERIC);
    recorder.CaptureFrame();
    // The state may be read only after the encoder has dealt with the frame; before that the
    // failure may not have happened yet.
    recorder.WaitUntilEncoded();
    ASSERT_EQ(recorder.State(), Idle);
    // The form notices the early end during its update, then shows the reason and has the worker
    // ask for a file name.
    form->OnUpdate();
    EXPECT_EQ(MessageCaption(), "Recording stopped");
    EXPECT_EQ(MessageText(), "The recording stopped early: " + recorder.LastEarlyEndReason());
    WaitForWorker();
    EXPECT_EQ(platform::ScriptedFileDialogRequests().size(), 1u);
}

// An executable script standing in for FFmpeg.
void WriteScript(const fs::path& path, const std::string& body) {
    // The stream is a temporary, closed at the end of this statement. The system can refuse to run
    // a file that is still open for writing.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    // Without the execute permission the script could not be started as a program.
    fs::permissions(path, fs::perms::owner_all);
}

// PATH points at the test's folder, which holds no ffmpeg, so the program cannot be found there
// either.
TEST_F(RecorderFormTest, WithoutFFmpegThePostProcessingSaysItCannotPublish) {
    const char* path = std::getenv("PATH");
    // Copied before the change, because setenv may make the pointer from getenv invalid.
    const std::string saved = path ? path : "";
    setenv("PATH", folder.Path().c_str(), 1);
    form->PostProcess(folder.Native("take").string());
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(MessageCaption(), "Recording FAILED");
    EXPECT_EQ(MessageText(), "Successfully finished recording to file '" + form->ScratchPath() +
                                 "', but unable to perform the post processing necessary to publish the file.  "
                                 "Please contact your system administrator for assistance.");
}

TEST_F(RecorderFormTest, FFmpegBesideTheProgramGetsItsArgumentsIntactAndAFailureIsReported) {
    // Writes each argument on a line of its own, then fails.
    WriteScript(folder.Native("ffmpeg"), "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\nexit 1\n");
    // Blanks, quotes and $(x) would be split or run if the command went through a shell.
    const std::string name = folder.Native("my \"take\" $(x)").string();
    form->PostProcess(name);
    EXPECT_EQ(form->OutputPath(), name + ".mp4");
    const std::string expected = "-y\n-i\n" + (folder.Path() / "Scratch" / "Temp_Record.mp4").string() +
                                 "\n-c:v\nlibx264\n-b:v\n10000k\n-rc-lookahead\n2\n-fps_mode\npassthrough\n-enc_time_base\n-1\n" +
                                 name +
                                 ".mp4\n";
    EXPECT_EQ(testsupport::ReadFileText(folder.Native("args")), expected);
    EXPECT_EQ(MessageCaption(), "Recording FAILED");
    EXPECT_EQ(MessageText(), "Unable to publish the recording to '" + name + ".mp4'. The recording stays in '" +
                                 form->ScratchPath() + "'; the encoder's report is in the log.");
}

TEST_F(RecorderFormTest, AnFFmpegThatWritesTheFileOffersToOpenIt) {
    // The empty loop leaves the last argument, the output path, in "last", and the script writes
    // there. The line on standard error shows that output there does not count as a failure.
    WriteScript(folder.Native("ffmpeg"), "for last; do :; done\necho encoded > \"$last\"\necho progress >&2\n");
    testsupport::RecordingXdgOpen xdgOpen;
    const std::string name = folder.Native("take.mp4").string();
    form->PostProcess(name);
    EXPECT_EQ(MessageCaption(), "Recording Finished Successfully");
    EXPECT_EQ(MessageText(), "Successfully finished recording to file '" + name + "'.  Would you like to watch the file too?");
    EXPECT_EQ(TheMessageBoxForm->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
    // Pressing Yes is what opens the file; the call recorded must have the whole path as its one
    // argument.
    const testsupport::RecordingXdgOpen::Call call =
        xdgOpen.Record([] { TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerYes); });
    EXPECT_EQ(call.arguments, std::vector<std::string>{name});
}

// Success needs both an exit code of 0 and a written file. The bodies break this in turn: no file,
// death by a signal, and a file followed by exit code 2.
TEST_F(RecorderFormTest, AnFFmpegThatWritesNothingOrIsKilledFails) {
    const char* const bodies[] = {"exit 0\n", "kill -KILL $$\n", "for last; do :; done\necho x > \"$last\"\nexit 2\n"};
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        WriteScript(folder.Native("ffmpeg"), body);
        // A new message box for each case, so the caption left by the one before cannot satisfy
        // the check.
        TheMessageBoxForm = std::make_shared<MessageBoxForm>();
        form->PostProcess(folder.Native("take").string());
        EXPECT_EQ(MessageCaption(), "Recording FAILED");
        // The third body leaves this file behind; for the others there is nothing to remove, which
        // is no error.
        fs::remove(folder.Native("take.mp4"));
    }
}

}  // namespace

namespace {

// Has ffprobe count the frames by reading the stream instead of trusting the header. The path
// stands in single quotes, so it may hold blanks but no single quote.
std::string ProbeFrames(const fs::path& file) {
    return testsupport::CommandOutput("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames "
                                      "-of default=nw=1 '" + file.string() + "'");
}

TEST_F(RecorderFormTest, TheSystemsFFmpegPublishesEveryFrameOfARecording) {
    StartRecording();
    // The test clock makes each pass due for capture, and waiting for the encoder before the next
    // one makes twelve passes give twelve frames.
    for (int pass = 0; pass < 12; ++pass) {
        recorder.CaptureFrame();
        recorder.WaitUntilEncoded();
    }
    recorder.FinishRecording();
    const fs::path scratch = folder.Native("Scratch/Temp_Record.mp4");
    // The scratch file is checked first, so that a wrong count further down can only come from the
    // publishing.
    ASSERT_EQ(ProbeFrames(scratch), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=12\n");
    const std::string name = folder.Native("published take").string();
    form->PostProcess(name);
    EXPECT_EQ(MessageCaption(), "Recording Finished Successfully") << MessageText();
    EXPECT_EQ(ProbeFrames(name + ".mp4"), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=12\n");
}

}  // namespace

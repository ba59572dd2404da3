#pragma once
// The recorder's tool form: the user picks a view, sets the lens warp
// ("Fisheye: ") and presses Record, Pause and Stop (or Alt+1, Alt+2,
// Alt+3). The form records nothing itself: it posts the recorder's
// operations as named render tasks, mirrors the recorder's state in its
// buttons every frame, and previews the picture being encoded. The recorder
// always writes one scratch file; after Stop a save dialog asks for a name
// and PostProcess has FFmpeg re-encode the scratch file into it.
//
// Threads: the buttons' signals arrive on the mouse input thread, the hot
// keys on the main thread; the task bodies and OnUpdate run on the main
// thread, PostProcess on the OpenGL worker. The capture list is written by
// OnRecord and read by the start task, so it sits under the form's lock.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"

class CheckBox;
class DropDownBox;
class Label;
class PictureButton;
class PictureToggleButton;
class Recorder;
class SaveFileDialog;
class TextureControl;

// What the form reads of the VR runtime, filled by the program when it runs
// in VR mode: eye textures and resolve framebuffers by eye index (0 left,
// 1 right) and the per-eye render size. The VR views are offered only when
// `present` says so at construction.
struct RecorderVRHooks {
    std::function<bool()> present;
    std::function<std::uint32_t(int eye)> eyeTexture;
    std::function<std::uint32_t(int eye)> eyeResolveFramebuffer;
    std::function<std::pair<std::int32_t, std::int32_t>()> renderSize;
};
// Main thread, before the form is made.
void SetRecorderVRHooks(RecorderVRHooks hooks);

class RecorderForm : public Form {
public:
    RecorderForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~RecorderForm() override;

    // Posts "Recorder::StartRecording" when the recorder is idle.
    void OnRecord();
    // Posts "Recorder::PauseToggleRecording" unless the recorder is idle.
    void OnPause();
    // Posts "Recorder::FinishRecording" unless the recorder is idle; its
    // body closes the scratch file and opens the save dialog.
    void OnStop();
    // The buttons follow the recorder's state; the preview shows its
    // encoder texture; a recording that ended by itself is reported and
    // offered for saving.
    void OnUpdate() override;
    // The save dialog's answer, on the OpenGL worker: FFmpeg re-encodes the
    // scratch file into `path` (".mp4" appended unless it ends so).
    void PostProcess(String path);
    // A cleared selection selects the first view again.
    void OnViewChanged(const String& value);
    // Selects a view by its text without firing the selection signal.
    void SelectView(const String& text);

    // The name PostProcess publishes to: ".mp4" appended unless `path` ends
    // with it (case-sensitively).
    static String OutputPathFor(const String& path);

    const String& ScratchPath() const { return scratchPath_; }
    String OutputPath() const;
    // The capture list and size the next start hands to the recorder.
    std::vector<std::uint32_t> CaptureList() const;
    std::pair<std::int32_t, std::int32_t> CaptureSize() const;
    // The recorder the form drives (the process's one unless a test sets
    // another before using the form).
    void SetRecorder(Recorder* recorder);

    std::shared_ptr<Label> labelDescription;
    std::shared_ptr<PictureToggleButton> buttonRecord;
    std::shared_ptr<PictureToggleButton> buttonPauseResume;
    std::shared_ptr<PictureButton> buttonStop;
    std::shared_ptr<Label> labelFisheye;
    std::shared_ptr<CheckBox> checkFisheye;
    std::shared_ptr<Label> labelViews;
    std::shared_ptr<DropDownBox> dropDownViews;
    std::shared_ptr<TextureControl> preview;
    std::shared_ptr<SaveFileDialog> saveDialog;

private:
    void LayOut();
    void RegisterHotkeys();
    // The start task's body: hands the capture parameters to the recorder
    // and tells the user when it does not start.
    void StartRecordingNow();
    // The finish task's body, also run when a recording ended by itself.
    void FinishAndAskForName();
    void ShowFailure(const String& message);

    std::atomic<Recorder*> recorder_;
    const String scratchPath_;
    mutable std::mutex lock_;
    String outputPath_;
    std::vector<std::uint32_t> captureList_{0};
    std::pair<std::int32_t, std::int32_t> captureSize_{0, 0};
    // "2D View": the size is the window's, read on the main thread when the
    // recording starts.
    bool captureWindow_ = true;
    bool hasVRViews_ = false;
    RecorderVRHooks vr_;
    std::atomic<std::uint32_t> earlyEndsSeen_{0};
    std::vector<boost::signals2::scoped_connection> connections_;
    // The hot keys outlive the form in the process's manager; they reach
    // the form through this, which the destructor clears.
    std::shared_ptr<std::atomic<RecorderForm*>> self_;
};

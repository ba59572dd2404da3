// The post-processing of a finished recording: FFmpeg re-encodes the
// scratch file into the name the user chose, then the user may watch it.
#include <system_error>

#include "capture/forms/CommandRunner.h"
#include "capture/forms/RecorderForm.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/progress/ProgressBarForm.h"
#include "platform/dialogs/DialogProgram.h"
#include "platform/system/OpenWithShell.h"

namespace {

// FFmpeg beside the program first, then the system's.
String FindEncoder() {
    const String local = WorkingDirectory + "\\ffmpeg";
    if (GetFileSize(local) > 0) return String(ToNativePath(local));
    return String(platform::FindProgramOnPath("ffmpeg"));
}

void ShowBox(const String& caption, const String& message) {
    if (TheMessageBoxForm) TheMessageBoxForm->ShowMessage(caption, message);
}

}  // namespace

void RecorderForm::PostProcess(String path) {
    const String output = OutputPathFor(path);
    {
        std::lock_guard hold(lock_);
        outputPath_ = output;
    }
    const String encoder = FindEncoder();
    if (encoder.empty()) {
        ShowBox("Recording FAILED", "Successfully finished recording to file '" + scratchPath_ +
                                        "', but unable to perform the post processing necessary to publish the "
                                        "file.  Please contact your system administrator for assistance.");
        return;
    }
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    const std::shared_ptr<ProgressBarForm> progress = MakeProgressBarForm("RecorderProgressBarForm", h / 2, w / 2 - (w / 4) / 2);
    const ControlLifetime attached(GetLockedDocument(), progress);
    progress->Show(true);
    progress->SetMessage("Post-processing video file into '" + output + "'");

    const String outputFile = String(ToNativePath(output));
    // Keeps the recording's own frame times: the encoder would otherwise
    // make a constant rate of a variable one, adding frames. It keeps them
    // on the recording's own time base too: one of the guessed frame rate
    // would round two frames closer than its step onto one time.
    const std::vector<String> arguments = {"-y", "-i", String(ToNativePath(scratchPath_)), "-c:v", "libx264",
                                           "-b:v", "10000k", "-rc-lookahead", "2", "-fps_mode", "passthrough",
                                           "-enc_time_base", "-1", outputFile};
    int exitCode = -1;
    try {
        const CommandRunner runner(encoder, arguments);
        Log("Console Process Output: " + runner.CopyOutput());
        exitCode = runner.ExitCode();
    } catch (const std::system_error& error) {
        Log("Unable to run " + encoder + ": " + String(error.what()));
    }
    if (exitCode != 0 || GetFileSize(output) <= 0) {
        ShowBox("Recording FAILED", "Unable to publish the recording to '" + output + "'. The recording stays in '" +
                                        scratchPath_ + "'; the encoder's report is in the log.");
        return;
    }
    if (TheMessageBoxForm)
        TheMessageBoxForm->Show("Recording Finished Successfully",
                                "Successfully finished recording to file '" + output +
                                    "'.  Would you like to watch the file too?",
                                MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo, [outputFile](int answer) {
                                    if (answer == MessageBoxForm::AnswerYes) platform::OpenWithShell(outputFile);
                                });
}

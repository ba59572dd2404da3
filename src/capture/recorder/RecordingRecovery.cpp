/*
 * Rescues a recording whose index still lies beside it, taking the index's existence alone as the
 * sign that the file was not finished. The file is first completed in place and renamed; if either
 * step fails, file and index are renamed together instead, so the data survives for a later
 * attempt. Success of the whole therefore means that the path is free again, not that the video
 * was repaired.
 */
#include "capture/recorder/RecordingRecovery.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "capture/mp4/Mp4RecoveryIndex.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/NativePath.h"
#include "foundation/time/TimeStamp.h"

namespace {

// An index beyond this is no recorder's: 4 GiB of samples of a few hundred
// bytes at least.
constexpr std::int64_t kLargestIndex = 256ll << 20;

String FolderOf(const String& path) {
    const std::size_t slash = path.rfind('\\');
    // The backslash stays in the result so that a name can be appended directly; a path without
    // one gives an empty folder, hence a relative name.
    return slash == String::npos ? String() : String(path.substr(0, slash + 1));
}

// "<folder><prefix>_<UTC time>.mp4", with a count added while the name is taken.
String FreeNameBeside(const String& recording, const char* prefix) {
    const String base = FolderOf(recording) + prefix + "_" + TimeStamp::Now().Format("%Y-%m-%d_%H-%M-%S");
    String name = base + ".mp4";
    // The index name must be free too, because an unfinished recording takes its index along to
    // the new name. If the plain name is taken, the next one tried ends in "_2.mp4".
    std::error_code error;
    for (int count = 2; std::filesystem::exists(ToNativePath(name), error) ||
                        std::filesystem::exists(ToNativePath(RecordingIndexPath(name)), error);
         ++count)
        name = base + "_" + String(count) + ".mp4";
    return name;
}

// Finishes the file in place; the frame count, or a reason.
bool FinishFromIndex(const String& recording, const String& indexPath, std::size_t& frames, String& reason) {
    const std::int64_t indexSize = GetFileSize(indexPath);
    if (indexSize > kLargestIndex) {
        reason = "the index is too large (" + String(indexSize) + " bytes)";
        return false;
    }
    const std::vector<std::uint8_t> bytes = ReadFileBytes(indexPath);
    const std::optional<Mp4Muxer::RecoveryIndex> index = Mp4Muxer::ParseRecoveryIndex(bytes.data(), bytes.size());
    if (!index) {
        reason = "the index is not readable";
        return false;
    }
    // "r+b" opens the existing file for update without truncating it; a "w" mode would wipe the
    // samples that are to be recovered.
    std::FILE* const file = std::fopen(ToNativePath(recording).c_str(), "r+b");
    if (!file) {
        reason = "the file cannot be opened";
        return false;
    }
    const int status = Mp4Muxer::Recover(file, *index, frames);
    if (status != Mp4Muxer::Ok) {
        reason = status == Mp4Muxer::BadArgument ? String("the file is not a recording")
                                                 : "the file cannot be finished (status " + String(status) + ")";
        return false;
    }
    return true;
}

}  // namespace

String RecordingScratchPath() { return WorkingDirectory + "\\Scratch\\Temp_Record.mp4"; }

String RecordingIndexPath(const String& recording) { return recording + ".index"; }

bool RecoverUnfinishedRecording(const String& recording) {
    const String indexPath = RecordingIndexPath(recording);
    std::error_code error;
    if (!std::filesystem::exists(ToNativePath(indexPath), error)) return true;
    if (!std::filesystem::exists(ToNativePath(recording), error)) {
        // An index without its video has nothing to restore. A run that stops between the rename
        // and the index removal below leaves exactly this state, and the next call clears it here.
        std::remove(ToNativePath(indexPath).c_str());
        return true;
    }

    std::size_t frames = 0;
    String reason;
    if (FinishFromIndex(recording, indexPath, frames, reason)) {
        const String target = FreeNameBeside(recording, "Recovered_Record");
        if (RenameFile(recording, target)) {
            // The index goes only after the rename has succeeded. Until then it is still needed,
            // since the fallback below moves it along with the file.
            std::remove(ToNativePath(indexPath).c_str());
            Log("Recovered recording " + target + " (" + String(std::uint64_t(frames)) + " frames)");
            return true;
        }
        reason = "it cannot be moved to " + target;
    }
    // Kept as it is, for whoever can do more with it.
    const String target = FreeNameBeside(recording, "Unfinished_Record");
    if (RenameFile(recording, target)) {
        static_cast<void>(RenameFile(indexPath, RecordingIndexPath(target)));
        Log("Unable to recover recording " + recording + ": " + reason + "; kept as " + target);
        return true;
    }
    // Both files stay where they are, so a later call finds the index again and retries.
    Log("Unable to recover recording " + recording + ": " + reason + "; it cannot be moved aside either");
    return false;
}

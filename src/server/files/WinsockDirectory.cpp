/*
 * Moves a folder as a fixed sequence of frames: folder count, folder paths, file count, then one
 * conversation per file. No frame says what it is, so both sides must keep the same order and use
 * the same `withHash`. One buffer serves the counts and paths, and one WinsockFile serves the
 * files in turn. The first failure ends the call, and the rest of the sequence is neither sent nor
 * read.
 */
#include "server/files/WinsockDirectory.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/files/File.h"
#include "foundation/files/FileList.h"
#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"
#include "server/files/ReceivedName.h"

namespace {

// The line is passed in because __LINE__ written here would name this helper instead of the place
// that failed.
void SendError(int line, const String& message) {
    Log(LogErrorLine(line, "WinsockDirectory::SendDirectory", message));
}

void RecvError(int line, const String& message) {
    Log(LogErrorLine(line, "WinsockDirectory::RecvDirectory", message));
}

// Holds the error of the thread's last failed socket call, so it has to be read before another
// socket call can replace it.
String LastSocketErrorName() { return GetWinsockErrorName(WSAGetLastError()); }

bool SendCount(SocketHandle handle, NetBuffer& buffer, std::size_t count) {
    buffer.AssignString(String(static_cast<long long>(count)));
    return SendBufferFrame(handle, buffer);
}

// Where an announced folder may be made; empty when it is refused.
std::string FolderTarget(const String& announced, const String& confinedTo) {
    const String workingDirectory = WorkingDirectory;
    // With "Download" as `confinedTo`, "Download\a" can pass and "Other\a" is refused; without it
    // both can pass, as long as they resolve below the working directory.
    return confinedTo.empty() ? TargetBelow(workingDirectory, announced)
                              : TargetConfined(workingDirectory, confinedTo, announced);
}

}  // namespace

bool WinsockDirectory::SendDirectory(SocketHandle handle, bool withHash, const String& localFolder,
                                     const WinsockFile::NameMapper& mapper, const String& folderText,
                                     const String& extraText) {
    Log("Loading Directory: " + localFolder);
    FileList list;
    // The whole listing is taken before the first frame, because each count goes ahead of its
    // entries and must match the number that follows. A file deleted after this point fails when
    // its turn comes.
    list.Scan(localFolder, true, String());
    NetBuffer buffer;

    Log("Sending Directory Size: " + String(static_cast<long long>(list.directories.size())));
    // An empty list is still announced as "0", since the receiver reads a count in every case.
    if (!SendCount(handle, buffer, list.directories.size())) {
        SendError(__LINE__, LastSocketErrorName());
        return false;
    }
    for (const FileListEntry& folder : list.directories) {
        Log("Sending Directory: " + folder.path);
        // The peer gets the mapped path, while the log shows the local one.
        buffer.AssignString(mapper(folder.path, folderText, extraText));
        if (!SendBufferFrame(handle, buffer)) {
            SendError(__LINE__, LastSocketErrorName());
            return false;
        }
    }

    Log("Sending File Count: " + String(static_cast<long long>(list.files.size())));
    if (!SendCount(handle, buffer, list.files.size())) {
        SendError(__LINE__, LastSocketErrorName());
        return false;
    }
    // Each Send replaces the object's name and data, so the files are loaded one at a time.
    WinsockFile file;
    for (const FileListEntry& entry : list.files) {
        const String scope = "Sending File (" + entry.path + ")";
        LogBegin(scope);
        // A file that cannot be loaded, an empty one included, fails here too: Send tells the peer
        // with its marker, and the files after it are not sent.
        if (!file.Send(handle, withHash, mapper, entry.path, folderText, extraText)) {
            // The scope stays open: the lines after a failed file read one
            // level deeper, which marks where the transfer broke.
            SendError(__LINE__, LastSocketErrorName());
            return false;
        }
        LogEnd(scope);
    }
    return true;
}

bool WinsockDirectory::RecvDirectory(SocketHandle handle, bool withHash, const String& target, const String& base,
                                     const String& confinedTo) {
    Log("Getting Directory: " + target + " (" + base + ", " + (withHash ? "1" : "0") + ")");
    NetBuffer buffer;
    if (!WinsockFile::Read(handle, buffer)) {
        RecvError(__LINE__, LastSocketErrorName());
        return false;
    }
    const String countText = buffer.ToString().Trim();
    // Anything but a number here means the two sides are out of step, and going on would take
    // later frames for folder names.
    if (!countText.IsInteger()) {
        RecvError(__LINE__, "packet wasn't a number: " + PrintableName(countText));
        return false;
    }
    // A huge count ends at the first frame that does not come (the socket's
    // receive time-out, or the peer gone), never in a loop over absent
    // frames; a negative one runs no folder.
    const int folders = countText.ToInt();
    Log("Read Directory Size: " + String(folders));
    for (int i = 0; i < folders; ++i) {
        if (!WinsockFile::Read(handle, buffer)) {
            RecvError(__LINE__, LastSocketErrorName());
            return false;
        }
        const String announced = buffer.ToString();
        Log("Read Directory: " + PrintableName(announced));
        // The check comes before create_directories, so a refused name leaves no trace on disk.
        // Folders accepted earlier in the loop stay.
        const std::string folder = FolderTarget(announced, confinedTo);
        if (folder.empty()) {
            RecvError(__LINE__, "Refused folder name from the server: '" + PrintableName(announced) + "'");
            return false;
        }
        // An existing folder, or one that cannot be made, is no failure: a
        // file that needs it fails on its own.
        std::error_code ignored;
        // Missing parents are made as well, so "a\b" works even when "a" was not announced. The
        // error_code overload reports a file system error without throwing.
        std::filesystem::create_directories(folder, ignored);
    }

    if (!WinsockFile::Read(handle, buffer)) {
        RecvError(__LINE__, LastSocketErrorName());
        return false;
    }
    const int files = buffer.ToString().ToInt();
    Log("Read File Count: " + String(files));
    WinsockFile file;
    for (int i = 0; i < files; ++i) {
        LogBegin("Receive File");
        // The same choice as in FolderTarget, so files and folders of one transfer obey the same
        // rule.
        const bool received = confinedTo.empty() ? file.Recv(handle, withHash) : file.RecvBelow(handle, withHash, confinedTo);
        // Closed before the result is tested, so the log scope ends on failure as well, unlike on
        // the sending side.
        LogEnd("Receive File");
        // A refused name or a failed save also ends the transfer here, even when Recv has finished
        // that file's conversation.
        if (!received) {
            RecvError(__LINE__, LastSocketErrorName());
            return false;
        }
    }
    return true;
}

// One file conversation over a relay connection, frames in order (sender on
// the left, every frame plain):
//
//   name (or the load-failed marker, and nothing more)
//   size in decimal
//   [hash, 64 bytes]            [answer "No": it has the file, done | "Yes"]
//   data, one frame
//                               "Got It In <seconds> Seconds"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/net/SocketErrorNames.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "server/files/ReceivedName.h"
#include "server/wire/WinsockFile.h"

namespace {

constexpr std::size_t kHashBytes = 64;
// Sizes travel as signed 32-bit numbers.
constexpr std::int64_t kLargestFile = 0x7FFFFFFF;

void ErrorLine(int line, const char* function, const String& message) {
    Log(LogErrorLine(line, String("WinsockFile::") + function, message));
}

String LastSocketErrorName() { return GetWinsockErrorName(WSAGetLastError()); }

// Seconds since `start` on the monotonic clock, at least 0.01.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return seconds < 0.01 ? 0.01 : seconds;
}

String RateText(std::size_t bytes, double seconds) {
    const double kilobytes = double(bytes) / 1024.0;
    return String(kilobytes) + " KB in " + String(seconds) + " S at " + String(kilobytes / seconds) + " KB/S";
}

bool SendText(SocketHandle handle, NetBuffer& frames, const String& text) {
    return SendStringFrame(handle, frames, text);
}

}  // namespace

WinsockFile::~WinsockFile() = default;

bool WinsockFile::Load(const String& path) {
    const std::int64_t size = GetFileSize(path);
    if (size > kLargestFile) {
        name = path;
        ErrorLine(__LINE__, "Load", "File too large to send: " + path + " " + String(static_cast<long long>(size)) + " B");
        return false;
    }
    return LoadFrom(path, size);
}

bool WinsockFile::LoadFrom(const String& path, std::int64_t size) {
    name = path;
    if (size <= 0) return false;
    if (size > kLargestFile) {
        ErrorLine(__LINE__, "LoadFrom", "File too large to send: " + path);
        return false;
    }
    const String sizeText = String(static_cast<long long>(size));
    LogBegin("Buffering File: " + path + " " + sizeText + " B");
    data.assign(std::size_t(size), 0);
    std::FILE* file = std::fopen(ToNativePath(path).c_str(), "rb");
    if (!file) {
        ErrorLine(__LINE__, "LoadFrom", "");
        LogEnd("Buffering File: " + name + " " + sizeText + " B (File Doesn't Exist)");
        data.clear();
        return false;
    }
    const std::size_t read = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    if (read != data.size()) {
        // The file shrank after its size was taken: what was read is not the
        // file, and must not be sent as if it were.
        ErrorLine(__LINE__, "LoadFrom", "Read " + String(read) + " of " + sizeText + " B");
        LogEnd("Buffering File: " + name + " " + String(read) + " B (File Shrank)");
        data.clear();
        return false;
    }
    LogEnd("Buffering File: " + name + " " + String(data.size()) + " B");
    return true;
}

String WinsockFile::Hash() const {
    if (data.empty()) {
        ErrorLine(__LINE__, "Hash", "File Buffer is empty, Why Hash an empty file?");
        return {};
    }
    String hash(kHashBytes, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) hash[i % kHashBytes] = char(hash[i % kHashBytes] ^ char(data[i]));
    return hash;
}

bool WinsockFile::SaveTo() { return SaveBytes(data.data(), data.size()); }

bool WinsockFile::SaveBytes(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        ErrorLine(__LINE__, "SaveTo", "File Buffer is empty, Why are we in here?");
        return false;
    }
    const std::string path = target_.empty() ? ToNativePath(WorkingDirectory + "\\" + name) : target_;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        ErrorLine(__LINE__, "SaveTo", "Unable to Open Destination File");
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ErrorLine(__LINE__, "SaveTo", "Unable to Write Destination File");
        return false;
    }
    return true;
}

bool WinsockFile::Send(SocketHandle handle, bool withHash, const NameMapper& mapper, const String& localPath,
                       const String& a, const String& b) {
    name = localPath;
    if (!Load(name)) {
        ErrorLine(__LINE__, "Send", String(kLoadFailedMarker) + ": " + localPath);
        SendText(handle, frames, kLoadFailedMarker);
        return false;
    }
    Log("Send: " + localPath);
    const String size(GetSize());
    if (!SendText(handle, frames, mapper(localPath, a, b)) || !SendText(handle, frames, size)) {
        ErrorLine(__LINE__, "Send", LastSocketErrorName());
        return false;
    }
    if (withHash) {
        if (!SendText(handle, frames, Hash()) || !Read(handle, frames)) {
            ErrorLine(__LINE__, "Send", LastSocketErrorName());
            return false;
        }
        if (frames.ToString() == "No") {
            Log(localPath + " " + size + " B has");
            return true;
        }
        Log(localPath + " " + size + " B needs");
    }
    const String scope = GetFileName(name) + ", " + size + "B";
    LogBegin(scope);
    const auto start = std::chrono::steady_clock::now();
    if (!Write(handle, data.data(), std::uint32_t(data.size()))) {
        ErrorLine(__LINE__, "Send", LastSocketErrorName());
        LogEnd("Unable to write file");
        return false;
    }
    Log(RateText(data.size(), SecondsSince(start)));
    LogEnd(scope);
    if (!Read(handle, frames)) {
        ErrorLine(__LINE__, "Send", LastSocketErrorName());
        return false;
    }
    Log("Send: " + GetFileName(name));
    return true;
}

bool WinsockFile::RecvBelow(SocketHandle handle, bool withHash, const String& folder) {
    confinedTo_ = folder;
    const bool received = Recv(handle, withHash);
    confinedTo_.clear();
    return received;
}

namespace {

// The rest of a conversation whose name was refused, read so that the
// connection stays in step: with the hash the answer "No" ends it; without
// it the data is read and thrown away and the sender gets its answer.
// The data is read within the same bound as an accepted file's; a drain
// that fails leaves the stream out of step (`broken`).
void DrainRefused(SocketHandle handle, bool withHash, NetBuffer& frames, std::uint32_t bound, bool& broken) {
    broken = true;
    if (!WinsockFile::Read(handle, frames)) return;
    if (withHash) {
        if (WinsockFile::Read(handle, frames)) broken = !SendText(handle, frames, "No");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!WinsockFile::Read(handle, frames, bound, nullptr)) return;
    frames.Release();
    broken = !SendText(handle, frames, "Got It In " + String(SecondsSince(start)) + " Seconds");
}

}  // namespace

bool WinsockFile::Fail(const String& reason, bool broken) {
    failure = reason;
    streamBroken = streamBroken || broken;
    return false;
}

bool WinsockFile::ReadPart(SocketHandle handle, const char* what, std::uint32_t bound) {
    FrameError error;
    if (Read(handle, frames, bound, &error)) return true;
    // A refused length leaves its bytes unread, a time-out leaves the
    // answer to come later: either way the next frame read would be wrong.
    return Fail(String(what) + ": " + error.Describe(), true);
}

bool WinsockFile::Recv(SocketHandle handle, bool withHash, const String* expectedName) {
    failure.clear();
    streamBroken = false;
    const bool received = ReceiveConversation(handle, withHash, expectedName);
    // A drawing-sized frame is not kept for the next conversation's small
    // frames: the memory goes back at once.
    if (frames.Capacity() > kTrustedHeaderBytes) frames.Release();
    return received;
}

bool WinsockFile::ReceiveConversation(SocketHandle handle, bool withHash, const String* expectedName) {
    const std::uint32_t bound = largestFile ? std::min(largestFile, FrameCap()) : FrameCap();
    target_.clear();
    data.clear();
    if (!ReadPart(handle, "name", FrameCap())) {
        ErrorLine(__LINE__, "Recv", failure);
        return false;
    }
    name = frames.ToString();
    const String workingDirectory = WorkingDirectory;
    Log("Receive Name: " + workingDirectory + "\\" + PrintableName(name));
    if (name.find(kLoadFailedMarker) != String::npos) {
        ErrorLine(__LINE__, "Recv", kLoadFailedMarker);
        LogEnd("Receiving File ");
        return Fail("the sender could not load the file", false);
    }
    if (expectedName)
        target_ = TargetOfExpected(workingDirectory, name, *expectedName);
    else if (!confinedTo_.empty())
        target_ = TargetConfined(workingDirectory, confinedTo_, name);
    else
        target_ = TargetBelow(workingDirectory, name);
    if (target_.empty()) {
        Log("Refused file name from the server: '" + PrintableName(name) + "'");
        Fail("name refused: '" + PrintableName(name) + "'", false);
        DrainRefused(handle, withHash, frames, bound, streamBroken);
        return false;
    }
    if (expectedName && !saveAs.empty()) target_ = ToNativePath(saveAs);
    MakeDirectoryPath(String(target_));

    if (!ReadPart(handle, "size", FrameCap())) {
        ErrorLine(__LINE__, "Recv", failure);
        LogEnd("Unable to read file size");
        return false;
    }
    const String sizeText = frames.ToString();
    if (!sizeText.IsInteger()) {
        ErrorLine(__LINE__, "Recv", "FILE SIZE ERROR = '" + PrintableName(sizeText) + "'");
        LogEnd("Unable to interpret file size");
        return Fail("size unreadable: '" + PrintableName(sizeText) + "'", true);
    }
    const std::int32_t size = sizeText.ToInt();
    Log("Receive Size: " + String(size));
    // Refused before a byte of the data is read: nothing is set aside for it.
    if (size > 0 && std::uint32_t(size) > bound) {
        ErrorLine(__LINE__, "Recv", "File too large: " + String(size) + " B, at most " + String(bound) + " B");
        return Fail("file too large: " + String(size) + " B, at most " + String(bound) + " B", true);
    }

    if (withHash) {
        WinsockFile local;
        local.target_ = target_;
        const bool loaded = local.Load(String(target_));
        if (!ReadPart(handle, "hash", FrameCap())) {
            ErrorLine(__LINE__, "Recv", failure);
            return false;
        }
        if (loaded && local.GetSize() == size && local.Hash() == frames.ToString()) {
            Log(name + " have");
            if (!SendText(handle, frames, "No")) {
                ErrorLine(__LINE__, "Recv", LastSocketErrorName());
                return Fail("answer not sent: " + LastSocketErrorName(), true);
            }
            return true;
        }
        Log(name + " need");
        if (!SendText(handle, frames, "Yes")) {
            ErrorLine(__LINE__, "Recv", LastSocketErrorName());
            return Fail("answer not sent: " + LastSocketErrorName(), true);
        }
    }

    const String namePart = GetFileName(WithSlashes(name).ReplaceAll("/", "\\"));
    LogBegin(namePart + " " + String(size) + " B");
    const auto start = std::chrono::steady_clock::now();
    if (!ReadPart(handle, "data", bound)) {
        ErrorLine(__LINE__, "Recv", failure);
        LogEnd("Unable to read get file");
        return false;
    }
    const std::size_t received = frames.Size();
    const double seconds = SecondsSince(start);
    Log(RateText(received, seconds));
    LogEnd(namePart + " " + String(received) + " B");

    // A size the data does not match means a broken sender: nothing of it is
    // kept. A failed save is a failure too; either way the sender still
    // waits for its answer.
    bool kept = true;
    if (size > 0 && received != std::size_t(size)) {
        ErrorLine(__LINE__, "Recv", "Received " + String(received) + " B of an announced " + String(size) + " B");
        kept = Fail("received " + String(received) + " B of an announced " + String(size) + " B", false);
    } else if (!SaveBytes(frames.Data(), received)) {
        ErrorLine(__LINE__, "Recv", "SAVE FILE FAILED: " + name);
        kept = Fail("the file could not be written", false);
    }
    if (!SendText(handle, frames, "Got It In " + String(seconds) + " Seconds")) {
        ErrorLine(__LINE__, "Recv", LastSocketErrorName());
        Log("Unable to write response");
        return Fail("answer not sent: " + LastSocketErrorName(), true);
    }
    return kept;
}

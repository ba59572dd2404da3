// The client's file commands: a text exchange that hands the connection to
// one file conversation (WinsockFile), the client sending or receiving.
#include <algorithm>
#include <thread>

#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "server/client/WinsockClient.h"
#include "server/wire/WinsockFile.h"

namespace {

// A reply that never arrives is asked for this often.
constexpr int kReplyAttempts = 100;

void ErrorLine(int line, const char* function, const String& message) {
    Log(LogErrorLine(line, String("WinsockClient::") + function, message));
}

// The program's own form of a path: a native path ("/home/u/a.draw") would
// otherwise be announced whole, as no backslash marks its file name.
String WithBackslashes(const String& path) {
    String converted = path;
    std::replace(converted.begin(), converted.end(), '/', '\\');
    return converted;
}

}  // namespace

String WinsockClient::ReadCommandReply() {
    String reply;
    for (int attempt = 0; attempt < kReplyAttempts; ++attempt) {
        if (ReceiveText(reply)) return reply;
        // A refused length closed the connection: nothing more will come.
        if (receiveError_.kind == FrameError::Kind::TooLarge) break;
        std::this_thread::yield();
    }
    return {};
}

bool WinsockClient::SendFile(const String& localPath, const String& a, const String& folder) {
    if (!SendText("Sending File: " + localPath)) {
        LogWithCategory(ErrorCode(WSAGetLastError()));
        Reconnect(false);
        return false;
    }
    const String reply = ReadCommandReply();
    if (reply != "Send Away") {
        ErrorLine(__LINE__, "SendFile", "Unintelligible Response");
        Reconnect(false);
        return false;
    }
    WinsockFile file;
    const auto mapper = [](const String& path, const String& logsFolder, const String& userFolder) {
        return MakeUserFolderPath(WithBackslashes(path), logsFolder, userFolder);
    };
    if (file.Send(socket_, false, mapper, localPath, a, folder)) return true;
    ErrorLine(__LINE__, "SendFile", "Failed Sending File: " + ErrorCode(WSAGetLastError()));
    Reconnect(false);
    return false;
}

bool WinsockClient::GetFile(const String& name) { return FetchFile(name, {}, 0) == FetchOutcome::Received; }

WinsockClient::FetchOutcome WinsockClient::FetchFile(const String& name, const String& saveAs,
                                                     std::uint32_t largestFile) {
    if (!SendText("Getting File: " + name)) {
        ErrorLine(__LINE__, "GetFile", ErrorCode(WSAGetLastError()));
        Reconnect(false);
        return FetchOutcome::NotAsked;
    }
    Log("Getting File: " + name);
    const String reply = ReadCommandReply();
    if (reply == "Sending: " + name) {
        WinsockFile file;
        file.saveAs = saveAs;
        file.largestFile = largestFile;
        if (file.Recv(socket_, false, &name)) return FetchOutcome::Received;
        // The conversation's own reason: a refused name or length is no
        // socket error, and the socket's last code may be an old one.
        ErrorLine(__LINE__, "GetFile", "Failed Getting File " + file.failure);
        if (file.streamBroken) Reconnect(false);
        return FetchOutcome::Failed;
    }
    if (reply == "No File On Record.") {
        ErrorLine(__LINE__, "GetFile", "");
        return FetchOutcome::NotOnRecord;
    }
    ErrorLine(__LINE__, "GetFile",
              receiveError_.Failed() && reply.empty() ? "Unintelligible Response (" + receiveError_.Describe() + ")"
                                                      : String("Unintelligible Response"));
    Reconnect(false);
    return FetchOutcome::Failed;
}

#include "tools/drawing/DrawServerCopy.h"

#include <filesystem>
#include <system_error>

#include "anatomy/drawing/DrawFileCheck.h"
#include "foundation/codec/Hash.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/NativePath.h"
#include "foundation/time/TimeStamp.h"

namespace {

namespace fs = std::filesystem;

// The digest of the content a server last took of the drawing at `path`,
// kept in a file beside it so that it outlives the program: after a
// restart, a local file still unchanged since its upload is told from one
// changed since.
String SavedDigestPath(const String& path) { return path + ".uploaded"; }

String SavedDigest(const String& path) {
    const String digest = ReadTextFile(SavedDigestPath(path));
    // A SHA-256 digest in hex; anything else is no record.
    if (digest.size() != 64 || digest.find_first_not_of("0123456789abcdefABCDEF") != String::npos) return {};
    return digest;
}

void SetSavedDigest(const String& path, const String& digest) {
    const String record = SavedDigestPath(path);
    // A load whose copy is the file already recorded writes nothing.
    if (!digest.empty() && digest == SavedDigest(path)) return;
    if (digest.empty()) {
        std::error_code error;
        fs::remove(ToNativePath(record), error);
        return;
    }
    if (!ReplaceFile(record, [&](const String& temporary) { return WriteFileText(temporary, digest); }))
        Log("Cannot record what the server took of " + path + " in " + record);
}

// Empty when the file cannot be read whole.
String FileDigest(const String& path) {
    SHA2 hash;
    if (!hash.UpdateFromFile(ToNativePath(path).c_str())) return {};
    hash.Final();
    return hash.GetHexDigest();
}

bool MoveFile(const String& from, const String& to) {
    String reason;
    if (RenameFile(from, to, &reason)) return true;
    Log("Cannot move " + from + " to " + to + ": " + reason);
    return false;
}

void RemoveFile(const String& path) {
    std::error_code error;
    fs::remove(ToNativePath(path), error);
}

String FetchedPath(const String& path) { return path + ".fetch"; }
String BackupPath(const String& path) { return path + ".backup"; }

ServerDrawingCopy Unusable(const String& path, const String& why) {
    Log("The server's copy of " + path + " could not be used (" + why + "); the local drawing is left as it was");
    return {ServerDrawingCopy::Kind::Unusable, {}};
}

}  // namespace

void NoteDrawingSaved(const String& path, bool uploaded) {
    if (uploaded) SetSavedDigest(path, FileDigest(path));
    RemoveFile(BackupPath(path));
}

ServerDrawingCopy TakeServerCopy(const String& path, const DrawFileRelay& relay) {
    if (!relay.fetchFile) return {};
    const String fetched = FetchedPath(path);
    RemoveFile(fetched);
    switch (relay.fetchFile(path, fetched, kLargestServerDrawing)) {
    case DrawFetch::Received: break;
    case DrawFetch::Unusable: RemoveFile(fetched); return Unusable(path, "refused, broken or not in time");
    case DrawFetch::NotOnRecord:
    case DrawFetch::NoServer: RemoveFile(fetched); return {};
    }
    if (!IsDrawFile(fetched)) {
        RemoveFile(fetched);
        return Unusable(path, "not a drawing");
    }
    const String copyDigest = FileDigest(fetched);
    if (GetFileSize(path) <= 0) {
        // Nothing of the user's is there (an empty file holds no drawing):
        // the copy is the drawing.
        if (!MoveFile(fetched, path)) {
            RemoveFile(fetched);
            return Unusable(path, "not movable");
        }
        SetSavedDigest(path, copyDigest);
        Log("Took the server's copy of " + path);
        return {ServerDrawingCopy::Kind::Replaced, {}};
    }
    const String localDigest = FileDigest(path);
    if (!localDigest.empty() && localDigest == copyDigest) {
        RemoveFile(fetched);
        SetSavedDigest(path, copyDigest);
        return {ServerDrawingCopy::Kind::Same, {}};
    }
    if (!localDigest.empty() && localDigest == SavedDigest(path)) {
        // The local file is what a server took last: the copy is newer.
        const String backup = BackupPath(path);
        RemoveFile(backup);
        if (!MoveFile(path, backup)) {
            RemoveFile(fetched);
            return Unusable(path, "the local file could not be set aside");
        }
        if (!MoveFile(fetched, path)) {
            MoveFile(backup, path);
            RemoveFile(fetched);
            return Unusable(path, "not movable");
        }
        SetSavedDigest(path, copyDigest);
        Log("Replaced " + path + " by the server's newer copy; the local file is kept as " + backup);
        return {ServerDrawingCopy::Kind::Replaced, backup};
    }
    // Changed since its last save to a server (or never saved to one from
    // here): the user's newer work wins.
    const String beside = path + ".server-" + TimeStamp::Now().Format("%Y%m%d-%H%M%S");
    if (!MoveFile(fetched, beside)) {
        RemoveFile(fetched);
        return Unusable(path, "not movable");
    }
    Log("The local drawing " + path + " is newer than the server's copy, which is kept beside it as " + beside);
    return {ServerDrawingCopy::Kind::KeptBeside, beside};
}

String ServerCopyNote(const ServerDrawingCopy& copy) {
    switch (copy.kind) {
    case ServerDrawingCopy::Kind::Unusable:
        return "The server's copy of the drawing could not be used; your own file was left as it was.";
    case ServerDrawingCopy::Kind::KeptBeside:
        return "Your drawing is newer than the server's copy, which was kept as " + copy.keptAs + ".";
    case ServerDrawingCopy::Kind::Replaced:
        if (copy.keptAs.empty()) return {};
        return "The server's newer copy of the drawing was loaded; your earlier file was kept as " + copy.keptAs + ".";
    case ServerDrawingCopy::Kind::None:
    case ServerDrawingCopy::Kind::Same: return {};
    }
    return {};
}

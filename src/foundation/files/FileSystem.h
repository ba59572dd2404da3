#pragma once
// Questions and changes to the file system that go beyond path texts: file
// existence and folder deletion. Paths become native only inside these
// functions (ToNativePath).
#include <optional>

#include "foundation/text/String.h"

// True when the path names a file that can be opened for reading; false for
// an empty path and for folders.
bool FileExists(const String& path);

// True only when nothing at all is at the path: no file, folder or link, not
// even one that cannot be read. A writer of settings creates its file anew
// only then; anything else there is the user's.
bool NothingAtPath(const String& path);

// Moves the file at `from` to `to` in one rename (same file system; a file
// at `to` is replaced). False, with the system's reason in `reason` when
// one is given, when it could not be moved.
bool RenameFile(const String& from, const String& to, String* reason = nullptr);

// Renames the file at `path` to `path` + ".bad-" + the UTC time
// (YYYYMMDD-HHMMSS), with "-" and a number added while that name is taken:
// a file a reader could not use stays the user's while a new one takes its
// name. Answers the new path text; nothing when it could not be renamed.
std::optional<String> MoveFileAside(const String& path);

// Results of DeleteFolder besides 0 (deleted).
constexpr int DeleteFolderTooLong = 1;
// The path is empty, the file-system root, the working directory or a folder
// holding it: nothing is deleted.
constexpr int DeleteFolderRefused = 2;
// Missing, or the file system refused part of the deletion.
constexpr int DeleteFolderFailed = 3;

// Deletes a folder and everything below it, silently. While a debugger is
// attached it deletes nothing and returns 0. Trailing backslashes are
// dropped; more than 519 characters left give DeleteFolderTooLong.
[[nodiscard]] int DeleteFolder(const char* path);

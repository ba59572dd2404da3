#pragma once
// Questions and changes to the file system that go beyond path texts: file
// existence and folder deletion. Paths become native only inside these
// functions (ToNativePath).
#include "foundation/text/String.h"

// True when the path names a file that can be opened for reading; false for
// an empty path and for folders.
bool FileExists(const String& path);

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

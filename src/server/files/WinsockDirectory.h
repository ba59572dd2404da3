#pragma once
// A whole folder over a connected relay socket: the sender lists a local
// folder and announces its sub-folders, then sends its files one file
// conversation each; the receiver makes the folders and saves the files.
// Frames, sender to receiver (plain, no reply until the files):
//
//   folder count                decimal text
//   one frame per folder        the announced path
//   file count                  decimal text
//   per file                    the file conversation of WinsockFile
//
// Both calls block on the socket and leave it open; the caller goes on with
// its own next request. A failure is a false result, and what arrived before
// it stays on disk.
#include "foundation/text/String.h"
#include "server/sockets/Sockets.h"
#include "server/wire/WinsockFile.h"

class WinsockDirectory {
public:
    // Lists `localFolder` (ending with a backslash; its files and those one
    // folder level down) and sends it, every path announced as
    // mapper(local path, folderText, extraText).
    static bool SendDirectory(SocketHandle handle, bool withHash, const String& localFolder,
                              const WinsockFile::NameMapper& mapper, const String& folderText,
                              const String& extraText);
    // Receives a folder. `target` and `base` only name the transfer in the
    // log: the peer's announced paths say where things go. Every announced
    // folder and file must lie below the working directory; with `confinedTo`
    // (a folder name of the working directory, say "Download") below that
    // folder, reached through no symbolic link. A refused folder fails the
    // transfer before anything is created for it.
    static bool RecvDirectory(SocketHandle handle, bool withHash, const String& target, const String& base,
                              const String& confinedTo = String());
};

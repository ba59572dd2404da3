#pragma once
// The relay servers' copy of a drawing, settled with the local file when
// the drawing is loaded. The copy arrives in a temporary file beside the
// drawing, bounded in size and checked to be a drawing; only then may it
// take the local file's place, and only when the local file is absent or
// unchanged since its last save to a server (its content is what a server
// took then). A local file changed since stays and is loaded, the copy kept
// beside it as "<name>.server-<time>"; a replaced one is kept as
// "<name>.backup" until the next successful save. The user's file is never
// lost, and a refused or broken copy leaves it untouched. What a server
// last took is recorded beside the drawing as "<name>.uploaded" (the
// content's SHA-256), so it holds across restarts; without that record the
// local file counts as the newer.
//
// Threads: the thread that saves and loads (the OpenGL worker).
#include <cstdint>

#include "foundation/text/String.h"
#include "tools/drawing/DrawFileRelay.h"

// The largest drawing taken from a server; a larger one is refused before
// its data is read.
inline constexpr std::uint32_t kLargestServerDrawing = 64u << 20;

struct ServerDrawingCopy {
    enum class Kind {
        // No copy came (none on record, no server): the local file as it is.
        None,
        // The copy was refused, broken, late or no drawing: the local file
        // is untouched.
        Unusable,
        // The copy is the local file byte for byte.
        Same,
        // The copy took the local file's place; `keptAs` holds the replaced
        // file (empty when there was none).
        Replaced,
        // The local file is newer and stays; the copy is kept at `keptAs`.
        KeptBeside,
    };
    Kind kind = Kind::None;
    String keptAs;
};

// The drawing at `path` was saved; `uploaded`: a server took it, and its
// content is recorded as the servers' latest. A saved drawing no longer
// needs the backup of an earlier load, which goes.
void NoteDrawingSaved(const String& path, bool uploaded);

// Fetches the servers' copy of the drawing at `path` through `relay` and
// settles it with the local file, with a log line for what was done.
ServerDrawingCopy TakeServerCopy(const String& path, const DrawFileRelay& relay);

// The load message's line for what became of the copy; empty when there is
// nothing to tell.
String ServerCopyNote(const ServerDrawingCopy& copy);

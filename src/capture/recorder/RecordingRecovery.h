#pragma once
// Recordings a killed program left behind. While a recording is written,
// its recovery index lies beside it ("<file>.index"); a finished recording
// has none. At start, and before a new recording takes the scratch file, a
// file whose index is still there is finished from it (Mp4Muxer::Recover)
// and moved to a name of its own in the same folder, so that no new
// recording writes over it.
//
// Main thread (the start-up, and the recorder's start under its lock).
#include "foundation/text/String.h"

// The scratch file every recording is written to before it is published:
// "Scratch\Temp_Record.mp4" in the working directory.
String RecordingScratchPath();

// The recovery index beside `recording`.
String RecordingIndexPath(const String& recording);

// Finishes and moves aside a recording left unfinished at `recording`:
// logs "Recovered recording <new path> (<n> frames)", or, when it cannot be
// finished, moves the file and its index aside as they are and logs why.
// True when `recording` may be written: nothing unfinished was there, or it
// was moved aside. False (logged) when it could not be moved.
bool RecoverUnfinishedRecording(const String& recording);

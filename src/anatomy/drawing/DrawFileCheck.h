#pragma once
// Whether a file is a drawing before anything of it is loaded: a copy from
// outside (a relay server's) replaces the user's drawing only when it is one.
#include "foundation/text/String.h"

// True for a "Segments" or "Slices" document (compressed or plain) and for
// a legacy binary stream whose slice records fill the file exactly; false
// for an empty, missing or unreadable file and for anything else.
bool IsDrawFile(const String& path);

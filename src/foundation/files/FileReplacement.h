#pragma once
// Files that must never be seen half-written (masks, volume caches, scene
// and billboard documents): the new contents go to a temporary file beside
// the old one, which is replaced only once the writer reports a complete
// file. A failed write leaves the old file as it was and no temporary file
// behind.
#include <functional>

#include "foundation/text/String.h"

// The temporary file beside path.
String TemporaryPathFor(const String& path);

// Calls write with the temporary path; when it returns true, the temporary
// file takes path's place in one rename. Exceptions of write are caught and
// logged. The temporary file's data reach the disc before the rename. True
// when path now holds the new file.
bool ReplaceFile(const String& path, const std::function<bool(const String& temporaryPath)>& write);

// What a program ended between writing the temporary file and the rename
// leaves behind, for tests: `stop` is called with the temporary path at
// that moment (a test ends the process there). Nothing by default.
using ReplacementStop = void (*)(const String& temporaryPath);
void SetReplacementStopForTesting(ReplacementStop stop);

#pragma once
// Path texts and folder creation. Paths are
// narrow texts built on the working directory with backslashes; they become
// native paths only inside these functions (ToNativePath).
#include "foundation/text/String.h"

// The path after three replacements, each of every occurrence, in this
// order: "\\" by "\", "\.\" by "\", "/" by "\". The slash runs last, so
// "//" becomes "\\" and three backslashes become two.
String NormalizePath(const String& path);

// Creates every missing folder of the path up to its last separator; the
// text after it is a file name and is not created. Calls are serialised by a
// lock of this function's own; failures are not reported.
void MakeDirectoryPath(const String& path);

// The text before the last separator (either kind), normalised; the whole
// path, normalised, when it holds none.
String GetDirectoryOfPath(const String& path);

// From the last backslash (kept) to the end, normalised; the path unchanged
// when it holds no backslash.
String GetFileNamePart(const String& path);

// The text after the last backslash; the whole path when it holds none.
String GetFileName(const String& path);

// From the last dot (kept) to the end, normalised; empty without a dot. A dot
// in a folder name counts.
String GetFileExtension(const String& path);

// The names under which local files travel to the relay servers. Both share
// one signature so the transfer code can take either; each ignores one of
// the two folder texts.
// "Viewer\Logs\" + logsFolder + "\" + GetFileNamePart(path), normalised, or
// "Viewer\Logs\" + logsFolder when GetFileNamePart(path) is logsFolder.
String MakeLogsPath(const String& path, const String& logsFolder, const String& userFolder);
// "Viewer\Vumo\" + userFolder + "\" + GetFileNamePart(path), normalised.
String MakeUserFolderPath(const String& path, const String& logsFolder, const String& userFolder);

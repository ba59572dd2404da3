#pragma once
// Where a received file may be written. The sender announces the name, and
// a name taken as it comes could climb out of the working directory
// ("..\x"), start at a root ("\x", "C:\x", "\\host\x") or carry bytes no
// file name holds; such names are refused before anything is created.
#include <string>

#include "foundation/text/String.h"

// The name with backslashes made slashes, as it is checked and compared.
String WithSlashes(const String& name);

// The name for a log line: control bytes (a line feed would forge a line)
// shown as \xNN.
String PrintableName(const String& name);

// Whether the announced name is a plain relative name: not empty, no root,
// drive or share in front, no ".." part, no colon, no NUL or control byte.
bool IsPlainRelativeName(const String& name);

// The native path of `name` below `workingDirectory` when it is plain and
// resolves there (following any symbolic links that exist); empty when it
// does not.
std::string TargetBelow(const String& workingDirectory, const String& name);

// The native path of `expected` (below `workingDirectory` when relative) when
// the announced name is the same name after normalisation; empty when not.
std::string TargetOfExpected(const String& workingDirectory, const String& announced, const String& expected);

// The native path of `name` when it is plain, names `folder` of
// `workingDirectory` as its first part and something inside it, and no part
// of the way to it that exists is a symbolic link (the target itself
// included); empty when it is refused.
std::string TargetConfined(const String& workingDirectory, const String& folder, const String& name);

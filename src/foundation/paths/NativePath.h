#pragma once
// The system builds its path texts with backslashes ("Viewer\Logs\View.log"),
// as its stored documents expect. This is the one place where such a text
// becomes a path the host's file system understands; every file access goes
// through it.
#include <string>

#include "foundation/text/String.h"

// Backslashes become the native separator. Where a folder or file of the
// path does not exist as spelled but exists in another case (the stored
// documents were written on a case-insensitive file system), the existing
// spelling is used.
std::string ToNativePath(const String& path);

// The path with only its separators made native: what ToNativePath gives for
// a path that exists as spelled, without asking the file system. For callers
// that open many files they were just given by a listing: they try this
// spelling first and take ToNativePath only when nothing is found, which
// saves a look-up per file.
std::string WithNativeSeparators(const String& path);

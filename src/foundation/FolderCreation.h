#pragma once
// Creates every folder of a path text up to its last separator (the file
// name after it is left alone). Failures are not reported: a later open of
// a file in the folder fails and reports instead.
#include "foundation/String.h"

void CreateFoldersOfPath(const String& path);

#pragma once
// Writing one received object into the scratch folder so that no two
// receptions ever share a file: each is written under a temporary name and
// then linked, never replacing, to its final name.
#include <optional>

#include "foundation/text/String.h"

class DcmFileFormat;

// Writes `file` (in the transfer syntax it was received in) into `folder`
// (a path text ending with a backslash) as `baseName` + `extension`, or as
// `baseName` + "_" + n + `extension` when that name is taken. Answers the
// path text of the written file; nothing when writing failed, in which case
// nothing is left behind.
std::optional<String> WriteReceivedFile(DcmFileFormat& file, const String& folder, const String& baseName,
                                        const String& extension);

// True for the temporary names WriteReceivedFile uses while writing.
bool IsReceptionTemporaryName(const String& fileName);

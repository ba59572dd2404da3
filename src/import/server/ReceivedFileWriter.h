#pragma once
// The file one received object is written into, in the scratch folder, so
// that no two receptions ever share a file: each is written under a
// temporary name and then linked, never replacing, to its final name.
#include <cstddef>
#include <optional>
#include <string>

#include "foundation/text/String.h"

class ReceptionFile {
public:
    // A fresh temporary name in `folder` (a path text ending with a backslash).
    explicit ReceptionFile(const String& folder);
    // Removes the temporary name; a kept file stays under its final name.
    ~ReceptionFile();
    ReceptionFile(const ReceptionFile&) = delete;
    ReceptionFile& operator=(const ReceptionFile&) = delete;

    // The native path the object is written to.
    const std::string& TemporaryPath() const { return temporary_; }

    // Gives the written file its name in the folder: `baseName` +
    // `extension`, or `baseName` + "_" + n + `extension` when that name is
    // taken. Answers the path text of the kept file; nothing when no name
    // could be given.
    std::optional<String> Keep(const String& baseName, const String& extension);

private:
    String folder_;
    std::string nativeFolder_;
    std::string temporary_;
};

// True for the temporary names ReceptionFile uses while writing.
bool IsReceptionTemporaryName(const String& fileName);

// The id of the process that named the reception temporary `fileName`
// (".reception-<process>-<n>.tmp" and the files made beside it); nothing for
// other names.
std::optional<long> ReceptionTemporaryProcess(const String& fileName);

// Removes, from the folder `scratch` (a path text ending with a backslash)
// and the folders in it, the reception temporaries whose process has ended:
// a program killed while receiving leaves them behind for good. Those of a
// running process (another copy of the program serving another identity)
// stay. Each removal is logged; answers their number.
std::size_t RemoveEndedReceptionTemporaries(const String& scratch);

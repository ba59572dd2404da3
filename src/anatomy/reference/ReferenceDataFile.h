#pragma once
// What every reference-data file below "\Viewer\Data\" shares: its path on
// the working directory and the loading steps around its sections.
//
// A load reads the file's sections into tables of the loader's own and hands
// them over only when the whole file proved sound (every record arrived, the
// zlib checksum and the cipher padding held). A file encrypted with other
// constants, damaged or cut short thus changes nothing: forms that read the
// tables on other threads see either the old contents or the new, never half
// a file.
#include <functional>

#include <Poco/BinaryReader.h>

#include "foundation/text/String.h"

// The working directory's "\Viewer\Data\" + fileName.
String ReferenceDataPath(const String& fileName);
String BodyAreasPath();
String TumorStagesPath();
String HierarchiesPath();
String DiagnosticInformationPath();

// Whether the file holds data as the loaders judge it: its size's low 32
// bits, read as signed, above 0.
bool ReferenceFileHasData(const String& path);

struct ReferenceFileKey {
    String passPhrase;
    String salt;
};

// The loading steps: a file of size 0 or less (low 32 bits, signed) logs
// "File Doesn't exist: " + path; otherwise, unless `shouldLoad` is given and
// answers false, "Loading " + path, the file is
// opened with the key and `read` reads its sections. When the file then
// closes soundly, `publish` hands the tables over and "Finished " + path is
// logged; otherwise "Unable to read " + path, and nothing is published.
// Lines are echoed to standard output. True when the file was published.
bool LoadReferenceFile(const String& path, const ReferenceFileKey& key,
                       const std::function<void(Poco::BinaryReader&)>& read, const std::function<void()>& publish,
                       const std::function<bool()>& shouldLoad = {});

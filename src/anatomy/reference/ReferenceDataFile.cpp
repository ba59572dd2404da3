/*
 * Runs the load of one reference-data file: test its size, ask whether to load, read it, and
 * publish only after a sound close. The read callback fills tables of the caller's own, which a
 * failed load may leave partly filled, so they must be used only from publish.
 */
#include "anatomy/reference/ReferenceDataFile.h"

#include <Poco/Exception.h>

#include <cstdint>
#include <exception>

#include "anatomy/reference/ReferenceKeyMaterial.h"
#include "foundation/codec/EncryptedFile.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"

namespace {

// Reads the sections and tells whether the whole file was sound. A file
// that cannot be opened at all counts as unsound.
bool ReadSoundly(const String& path, const ReferenceFileKey& key,
                 const std::function<void(Poco::BinaryReader&)>& read) {
    // The block covers the callback too, so a standard or Poco exception thrown while reading
    // makes the file unsound instead of reaching the caller.
    try {
        EncryptedFileReader file(path, ReferenceDataCipherName(), key.passPhrase, key.salt);
        // A wrong key already fails the byte-order mark: nothing to read.
        if (!file.GetReader().fail()) read(file.GetReader());
        return file.Close();
    } catch (const Poco::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

String ReferenceDataPath(const String& fileName) { return WorkingDirectory + "\\Viewer\\Data\\" + fileName; }
String BodyAreasPath() { return ReferenceDataPath("BodyAreas.ykd"); }
String TumorStagesPath() { return ReferenceDataPath("TumorStages.ykd"); }
String HierarchiesPath() { return ReferenceDataPath("Hierarchies.ykd"); }
String DiagnosticInformationPath() { return ReferenceDataPath("DiagnosticInformation.ykd"); }

bool ReferenceFileHasData(const String& path) {
    // A size of 3 GiB, 3221225472, becomes -1073741824 and counts as no data, as does exactly 4
    // GiB, whose low 32 bits are 0.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetFileSize(path))) > 0;
}

bool LoadReferenceFile(const String& path, const ReferenceFileKey& key,
                       const std::function<void(Poco::BinaryReader&)>& read, const std::function<void()>& publish,
                       const std::function<bool()>& shouldLoad) {
    if (!ReferenceFileHasData(path)) {
        Log("File Doesn't exist: " + path);
        return false;
    }
    // Asked only for a file with data and before the loading line, so a refusal logs nothing here.
    if (shouldLoad && !shouldLoad()) return false;
    Log("Loading " + path);
    if (!ReadSoundly(path, key, read)) {
        Log("Unable to read " + path);
        return false;
    }
    // Runs outside the try block above, so an exception from publish reaches the caller.
    publish();
    Log("Finished " + path);
    return true;
}

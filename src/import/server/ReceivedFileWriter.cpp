#include "import/server/ReceivedFileWriter.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "foundation/paths/NativePath.h"

namespace {

const String TemporaryPrefix = ".reception-";
// A name taken this often means something else is wrong; give up.
constexpr int MaximumNameAttempts = 10000;

String TemporaryName() {
    static std::atomic<unsigned long long> counter{0};
    return TemporaryPrefix + String(static_cast<long>(getpid())) + "-" + String(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

bool IsReceptionTemporaryName(const String& fileName) { return fileName.rfind(TemporaryPrefix, 0) == 0; }

std::optional<String> WriteReceivedFile(DcmFileFormat& file, const String& folder, const String& baseName,
                                        const String& extension) {
    // The folder is converted once: for a name that does not exist yet the
    // conversion lists the whole folder in search of another spelling, and
    // the names written here are the server's own.
    std::string nativeFolder = ToNativePath(folder);
    if (!nativeFolder.empty() && nativeFolder.back() != '/') nativeFolder += '/';
    const std::string temporary = nativeFolder + TemporaryName();
    E_TransferSyntax transferSyntax = file.getDataset()->getOriginalXfer();
    if (transferSyntax == EXS_Unknown) transferSyntax = EXS_LittleEndianExplicit;
    const OFCondition written = file.saveFile(temporary.c_str(), transferSyntax, EET_UndefinedLength, EGL_recalcGL,
                                              EPD_withoutPadding, 0, 0, EWM_fileformat);
    std::optional<String> result;
    if (written.good()) {
        for (int attempt = 0; attempt < MaximumNameAttempts && !result; ++attempt) {
            const String name = baseName + (attempt == 0 ? String() : "_" + String(attempt)) + extension;
            // link fails with EEXIST instead of replacing an earlier reception.
            if (link(temporary.c_str(), (nativeFolder + std::string(name)).c_str()) == 0)
                result = folder + name;
            else if (errno != EEXIST)
                break;
        }
    }
    unlink(temporary.c_str());
    return result;
}

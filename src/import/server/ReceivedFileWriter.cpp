#include "import/server/ReceivedFileWriter.h"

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

ReceptionFile::ReceptionFile(const String& folder) : folder_(folder) {
    // The folder is converted once: for a name that does not exist yet the
    // conversion lists the whole folder in search of another spelling, and
    // the names written here are the server's own.
    nativeFolder_ = ToNativePath(folder);
    if (!nativeFolder_.empty() && nativeFolder_.back() != '/') nativeFolder_ += '/';
    temporary_ = nativeFolder_ + TemporaryName();
}

ReceptionFile::~ReceptionFile() { unlink(temporary_.c_str()); }

std::optional<String> ReceptionFile::Keep(const String& baseName, const String& extension) {
    for (int attempt = 0; attempt < MaximumNameAttempts; ++attempt) {
        const String name = baseName + (attempt == 0 ? String() : "_" + String(attempt)) + extension;
        // link fails with EEXIST instead of replacing an earlier reception.
        if (link(temporary_.c_str(), (nativeFolder_ + std::string(name)).c_str()) == 0) return folder_ + name;
        if (errno != EEXIST) break;
    }
    return std::nullopt;
}

#include "import/server/ReceivedFileWriter.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "platform/system/ProcessAlive.h"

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

std::optional<long> ReceptionTemporaryProcess(const String& fileName) {
    if (!IsReceptionTemporaryName(fileName)) return std::nullopt;
    long process = 0;
    std::size_t at = TemporaryPrefix.size();
    const std::size_t digitsStart = at;
    // Process ids have at most seven digits here; ten already bound the number.
    while (at < fileName.size() && at - digitsStart < 10 && fileName[at] >= '0' && fileName[at] <= '9')
        process = process * 10 + (fileName[at++] - '0');
    if (at == digitsStart || at >= fileName.size() || fileName[at] != '-') return std::nullopt;
    return process;
}

std::size_t RemoveEndedReceptionTemporaries(const String& scratch) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(ToNativePath(scratch));
    std::vector<fs::path> folders{root};
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error) && !it->is_symlink(error)) folders.push_back(it->path());
    std::size_t removed = 0;
    for (const fs::path& folder : folders) {
        std::vector<fs::path> ended;
        std::error_code listing;
        for (fs::directory_iterator it(folder, listing), end; !listing && it != end; it.increment(listing)) {
            const std::optional<long> process = ReceptionTemporaryProcess(String(it->path().filename().string()));
            if (process && !platform::ProcessIsRunning(*process)) ended.push_back(it->path());
        }
        for (const fs::path& path : ended) {
            std::error_code removal;
            if (!fs::remove(path, removal)) continue;
            ++removed;
            Log("Removed " + String(path.string()) + ", left by a process that has ended");
        }
    }
    return removed;
}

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

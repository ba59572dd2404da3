#include "platform/files/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ReadOnlyFile::ReadOnlyFile(const std::string& nativePath) {
    do {
        descriptor = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) openError = errno;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

bool ReadOnlyFile::NotFound() const { return openError == ENOENT; }

std::int64_t ReadOnlyFile::Size() const {
    struct stat status {};
    if (descriptor < 0 || ::fstat(descriptor, &status) != 0) return -1;
    return std::int64_t(status.st_size);
}

std::int64_t ReadOnlyFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) const {
    if (descriptor < 0 || offset < 0) return -1;
    auto* target = static_cast<char*>(buffer);
    std::size_t done = 0;
    // A read may stop short of what was asked (a signal, a large request):
    // only a read of nothing means the end of the file.
    while (done < size) {
        const ssize_t read = ::pread(descriptor, target + done, size - done, off_t(offset + std::int64_t(done)));
        if (read < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (read == 0) break;
        done += std::size_t(read);
    }
    return std::int64_t(done);
}

void ReadOnlyFile::Close() {
    if (descriptor < 0) return;
    ::close(descriptor);
    descriptor = -1;
}

}  // namespace platform

#include "platform/system/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace platform {

std::string SingleInstanceLockPath(const std::string& name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return (std::filesystem::path(runtime) / (name + ".lock")).string();
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    if (error) temporary = "/tmp";
    return (temporary / (name + " " + std::to_string(getuid()) + ".lock")).string();
}

bool TakeSingleInstanceLock(const std::string& name) {
    const std::string path = SingleInstanceLockPath(name);
    // Close-on-exec: a program we start must not keep the lock alive after us.
    const int handle = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (handle < 0) return true;
    int result = 0;
    do {
        result = flock(handle, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return true;  // the handle stays open, and the lock held, until the process ends
    const bool heldElsewhere = errno == EWOULDBLOCK;
    close(handle);
    return !heldElsewhere;
}

}  // namespace platform

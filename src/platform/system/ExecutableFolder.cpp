/*
 * Follows the kernel's link to the running executable and derives its folder from that, reporting
 * failure by an empty string or false instead of an exception.
 */
#include "platform/system/ExecutableFolder.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ExecutablePath() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    return executable.string();
}

std::string ExecutableFolder() {
    const std::string executable = ExecutablePath();
    if (executable.empty()) return executable;
    return std::filesystem::path(executable).parent_path().string();
}

bool MakeExecutableFolderCurrent() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return false;
    std::error_code error;
    // The working directory belongs to the whole process, so relative paths change their meaning
    // in every thread.
    std::filesystem::current_path(folder, error);
    return !error;
}

}  // namespace platform

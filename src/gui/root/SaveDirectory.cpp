/*
 * Keeps one process-wide folder string behind a mutex; readers get a copy, which a later set
 * leaves as it is.
 */
#include "gui/root/SaveDirectory.h"

#include <mutex>
#include <utility>

namespace {
std::mutex saveDirectoryLock;
String saveDirectory;
}  // namespace

String GetSaveDirectory() {
    std::lock_guard hold(saveDirectoryLock);
    return saveDirectory;
}

void SetSaveDirectory(String directory) {
    std::lock_guard hold(saveDirectoryLock);
    saveDirectory = std::move(directory);
}

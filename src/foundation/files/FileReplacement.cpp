#include "foundation/files/FileReplacement.h"

#include <Poco/Exception.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <exception>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

namespace {

// Puts the file's data on the disc. Without this a crash or a power cut
// soon after the rename can leave the new name on an empty or cut file:
// the file system may commit the rename before the data.
bool FlushToDisc(const std::string& nativePath) {
    const int file = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool flushed = ::fsync(file) == 0;
    return ::close(file) == 0 && flushed;
}

std::atomic<ReplacementStop> replacementStop{nullptr};

}  // namespace

void SetReplacementStopForTesting(ReplacementStop stop) { replacementStop = stop; }

String TemporaryPathFor(const String& path) { return path + ".part"; }

bool ReplaceFile(const String& path, const std::function<bool(const String& temporaryPath)>& write) {
    const String temporary = TemporaryPathFor(path);
    bool written = false;
    try {
        written = write(temporary);
    } catch (const Poco::Exception& error) {
        Log("Cannot write " + path + ": " + String(error.displayText()));
    } catch (const std::exception& error) {
        Log("Cannot write " + path + ": " + String(error.what()));
    }
    const std::string native = ToNativePath(temporary);
    if (written && !FlushToDisc(native)) {
        Log("Cannot flush " + temporary);
        written = false;
    }
    if (written)
        if (const ReplacementStop stop = replacementStop) stop(temporary);
    if (written && std::rename(native.c_str(), ToNativePath(path).c_str()) == 0) return true;
    if (written) Log("Cannot replace " + path);
    std::remove(native.c_str());
    return false;
}

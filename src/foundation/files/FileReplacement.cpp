#include "foundation/files/FileReplacement.h"

#include <Poco/Exception.h>

#include <cstdio>
#include <exception>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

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
    if (written && std::rename(native.c_str(), ToNativePath(path).c_str()) == 0) return true;
    if (written) Log("Cannot replace " + path);
    std::remove(native.c_str());
    return false;
}

/*
 * Loads an XML file through tinyxml2 and sorts the failures into those that stay quiet, an empty
 * path or an absent file, and those that are logged with a reason.
 */
#include "volume/data/XmlFileReading.h"

#include <tinyxml2.h>

#include <filesystem>
#include <system_error>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

bool LoadXmlFile(tinyxml2::XMLDocument& document, const String& path, const String& what) {
    if (path.empty()) return false;
    const std::string native = ToNativePath(path);
    const tinyxml2::XMLError result = document.LoadFile(native.c_str());
    if (result == tinyxml2::XML_SUCCESS) return true;
    // Taking an error code keeps the existence check from throwing on a file system error.
    std::error_code error;
    // tinyxml2 reports any file it could not open as not found.
    if (result == tinyxml2::XML_ERROR_FILE_NOT_FOUND && !std::filesystem::exists(native, error)) return false;
    String reason = result == tinyxml2::XML_ERROR_FILE_NOT_FOUND ? String("the file cannot be opened")
                                                                  : String(document.ErrorName());
    // The line number is 0 when the failure belongs to no line, such as a file that did not open.
    if (document.ErrorLineNum() > 0) reason += " at line " + String(document.ErrorLineNum());
    Log(what + " not loaded: " + path + " (" + reason + ")");
    return false;
}

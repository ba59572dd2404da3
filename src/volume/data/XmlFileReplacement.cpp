#include "volume/data/XmlFileReplacement.h"

#include <tinyxml2.h>

#include <cstdio>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "foundation/files/FileReplacement.h"

bool SaveXmlReplacing(tinyxml2::XMLDocument& document, const String& path) {
    MakeDirectoryPath(path);
    const bool saved = ReplaceFile(path, [&document](const String& temporary) {
        return WriteXmlDocument(document, temporary);
    });
    if (!saved) Log("Cannot save " + path);
    return saved;
}

bool WriteXmlDocument(const tinyxml2::XMLDocument& document, const String& path) {
    tinyxml2::XMLPrinter printer(nullptr, false);
    document.Print(&printer);
    const std::size_t size = std::size_t(printer.CStrSize() - 1);
    std::FILE* file = std::fopen(ToNativePath(path).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(printer.CStr(), 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

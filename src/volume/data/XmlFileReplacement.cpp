#include "volume/data/XmlFileReplacement.h"

#include <tinyxml2.h>

#include <string_view>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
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
    return WriteFileText(path, std::string_view(printer.CStr(), std::size_t(printer.CStrSize() - 1)));
}

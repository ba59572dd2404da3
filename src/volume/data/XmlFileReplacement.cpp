#include "volume/data/XmlFileReplacement.h"

#include <tinyxml2.h>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "foundation/paths/Paths.h"
#include "volume/data/FileReplacement.h"

bool SaveXmlReplacing(tinyxml2::XMLDocument& document, const String& path) {
    MakeDirectoryPath(path);
    const bool saved = ReplaceFile(path, [&document](const String& temporary) {
        return document.SaveFile(ToNativePath(temporary).c_str(), false) == tinyxml2::XML_SUCCESS;
    });
    if (!saved) Log("Cannot save " + path);
    return saved;
}

// Presets documents: the presentation-settings list with every part of its
// records (view settings, lighting, volume status, element statuses), and
// lighting elements read on their own.
#include <tinyxml2.h>

#include "support/FuzzSupport.h"
#include "volume/lighting/LightingSettings.h"
#include "volume/presentation/PresentationSettingsList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;
    const tinyxml2::XMLElement* root = document.RootElement();
    {
        const PresentationSettingsAccess list;
        list->clear();
        ReadPresentationSettings(root, list);
        // A count is never trusted beyond the children present.
        if (list->size() > size) fuzzsupport::Broken("no more presets than elements");
        tinyxml2::XMLDocument written;
        tinyxml2::XMLElement* writtenRoot = written.NewElement("Root");
        written.InsertEndChild(writtenRoot);
        static_cast<void>(WritePresentationSettings(written, writtenRoot, list));
        list->clear();
    }
    LightingSettings lighting;
    const tinyxml2::XMLElement* cursor = nullptr;
    for (int i = 0; i < 16 && lighting.ReadXml(root, cursor); ++i) {
        tinyxml2::XMLDocument written;
        static_cast<void>(lighting.WriteXml(written, written.NewElement("Presentation")));
    }
    return 0;
}

// Draw settings read from the "Settings" elements of a document.
#include <tinyxml2.h>

#include "gl/view/CurrentDrawSettings.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tinyxml2::XMLDocument document;
    if (document.Parse(reinterpret_cast<const char*>(data), size) != tinyxml2::XML_SUCCESS) return 0;
    // A document of only a comment or declaration also parses but has no root element, so ReadXml
    // can be handed a null parent.
    const tinyxml2::XMLElement* parent = document.RootElement();
    CurrentDrawSettings settings;
    const tinyxml2::XMLElement* cursor = nullptr;
    // The same settings and cursor carry over from round to round, and 16 rounds bound the work
    // however many elements the input holds.
    for (int i = 0; i < 16 && settings.ReadXml(parent, cursor); ++i) {
        tinyxml2::XMLDocument written;
        settings.WriteXml(written, written.NewElement("Presentation"));
    }
    return 0;
}

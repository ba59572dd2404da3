// The lighting document: a "Root" element holding the "Lighting" element of
// CurrentLighting, written indented and without a declaration.
#include <tinyxml2.h>

#include "foundation/logging/Log.h"
#include "volume/data/XmlFileReading.h"
#include "volume/data/XmlFileReplacement.h"
#include "volume/lighting/LightingSettings.h"

bool LightingSettings::SaveFile(const String& path) {
    const LightingSettings lighting = CurrentLighting.Copy();
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLElement* root = document.NewElement("Root");
    if (!root) return false;
    document.InsertEndChild(root);
    if (!lighting.WriteXml(document, root)) return false;
    // Through a temporary file: a crash or a full disk mid-write leaves the
    // old document whole. Saved with every alignment save, it is left
    // alone when it holds these settings already.
    return SaveXmlIfChanged(document, path);
}

bool LightingSettings::LoadFile(const String& path) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (!LoadXmlFile(document, path, "Lighting document")) return false;
    const tinyxml2::XMLElement* root = document.FirstChildElement("Root");
    if (!root) {
        Log("Lighting document not loaded: " + path + " (no \"Root\" element)");
        return false;
    }
    // Read under the lock, so a form's change made meanwhile is either
    // overwritten whole or not at all; a document without "Lighting" leaves
    // the record as it was.
    bool read = false;
    CurrentLighting.Update([&](LightingSettings& lighting) {
        const tinyxml2::XMLElement* cursor = nullptr;
        read = lighting.ReadXml(root, cursor);
    });
    return read;
}

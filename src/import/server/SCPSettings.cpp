#include "import/server/SCPSettings.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

namespace {

bool IsLettersAndDigits(const String& text) {
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

String Attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return String(value ? value : "");
}

std::optional<SCPSetting> ReadRecord(const tinyxml2::XMLElement& element) {
    SCPSetting setting;
    setting.Alias = Attribute(element, "Alias").Trim();
    setting.Title = Attribute(element, "Title").Trim();
    const std::optional<std::int32_t> port = ParseSCPPort(Attribute(element, "Port"));
    if (setting.Alias.empty() || !IsLettersAndDigits(setting.Title) || !port) return std::nullopt;
    setting.Port = *port;
    setting.UseTLS = Attribute(element, "UseTLS").Trim() == "true";
    setting.PrivateKey = Attribute(element, "PrivateKey").Trim();
    setting.Certificate = Attribute(element, "Certificate").Trim();
    return setting;
}

}  // namespace

const SCPSetting& DefaultSCPSetting() {
    static const SCPSetting setting{"Velkora", "RAVUVIROVE", 104, false, "", ""};
    return setting;
}

std::vector<SCPSetting>& SCPSettings() {
    static std::vector<SCPSetting> settings;
    return settings;
}

std::optional<std::int32_t> ParseSCPPort(const String& text) {
    const String trimmed = text.Trim();
    long long value = 0;
    std::size_t digits = 0;
    // Stops before the value could overflow; six digits already exceed every port.
    while (digits < trimmed.size() && digits < 7 && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
        value = value * 10 + (trimmed[digits++] - '0');
    if (digits == 0 || value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void ResetSCPSettings() { SCPSettings().assign(1, DefaultSCPSetting()); }

void SaveSCPSettings(const String& path) {
    if (SCPSettings().empty()) ResetSCPSettings();
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("Settings");
    document.InsertEndChild(root);
    for (const SCPSetting& setting : SCPSettings()) {
        tinyxml2::XMLElement* element = document.NewElement("Setting");
        element->SetAttribute("Alias", setting.Alias.c_str());
        element->SetAttribute("Title", setting.Title.c_str());
        element->SetAttribute("Port", setting.Port);
        element->SetAttribute("UseTLS", setting.UseTLS ? "true" : "false");
        if (!setting.PrivateKey.empty()) element->SetAttribute("PrivateKey", setting.PrivateKey.c_str());
        if (!setting.Certificate.empty()) element->SetAttribute("Certificate", setting.Certificate.c_str());
        root->InsertEndChild(element);
    }
    document.SaveFile(ToNativePath(path).c_str());
}

void LoadSCPSettings(const String& path) {
    SCPSettings().clear();
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ToNativePath(path).c_str()) != tinyxml2::XML_SUCCESS) {
        Log("Unable to properly parse " + path + ", writing a new one.");
        ResetSCPSettings();
        SaveSCPSettings(path);
        return;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("Settings");
    if (!root) {
        ResetSCPSettings();
        return;
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Setting"); element;
         element = element->NextSiblingElement())
        if (std::optional<SCPSetting> setting = ReadRecord(*element)) SCPSettings().push_back(*setting);
    if (SCPSettings().empty()) {
        Log("Loaded SCP Settings File " + path + ", but no settings were specified, writing a new one.");
        ResetSCPSettings();
        SaveSCPSettings(path);
    }
}

/*
 * Holds the storage server's records in one process-wide list and moves them between that list and
 * an XML document. Loading clears the list, checks each record on its own and keeps the usable
 * ones; when none remains the default record takes their place, so a finished load never leaves
 * the list empty. Saving writes the list as it stands, and the text checks for titles and ports
 * decide which records get in.
 */
#include "import/server/SCPSettings.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstddef>

#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/text/XmlErrorText.h"
#include "foundation/paths/NativePath.h"
#include "volume/data/XmlFileReplacement.h"

namespace {

// tinyxml2 answers null for a missing attribute, which must not reach the String constructor. An
// absent attribute and an empty one therefore look the same to ReadRecord.
String Attribute(const tinyxml2::XMLElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return String(value ? value : "");
}

// Where a record stands in the document, for log lines: its place among
// the records and its line.
String RecordPlace(int record, const tinyxml2::XMLElement& element) {
    return "record " + String(record) + " (line " + String(element.GetLineNum()) + ")";
}

// The record, or nothing with `reason` saying why it cannot be served.
std::optional<SCPSetting> ReadRecord(const tinyxml2::XMLElement& element, String& reason) {
    SCPSetting setting;
    // Trimmed before the test below, so an Alias of blanks alone counts as missing.
    setting.Alias = Attribute(element, "Alias").Trim();
    setting.Title = Attribute(element, "Title");
    const String port = Attribute(element, "Port");
    const std::optional<std::int32_t> portNumber = ParseSCPPort(port);
    if (setting.Alias.empty()) {
        reason = "it has no Alias";
        return std::nullopt;
    }
    if (!IsSCPTitle(setting.Title)) {
        reason = "its Title \"" + setting.Title + "\" is no AE title";
        return std::nullopt;
    }
    if (!portNumber) {
        reason = "its Port \"" + port + "\" is no TCP port";
        return std::nullopt;
    }
    // Trimmed only after the check, so that the refusal above quotes the title exactly as the
    // document has it.
    setting.Title = TrimSCPTitle(setting.Title);
    setting.Port = *portNumber;
    // Only the lower-case word turns TLS on: "True", "1" or a missing attribute leave it off.
    setting.UseTLS = Attribute(element, "UseTLS").Trim() == "true";
    // Only the path texts are taken here. Whether the files load shows when the server sets up
    // TLS, which then passes the record over.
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

String TrimSCPTitle(const String& text) {
    // Only spaces are dropped. A leading tab stays in the title and then fails the range check in
    // IsSCPTitle.
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks alone gives npos, which substr would answer with an exception.
    if (first == String::npos) return String();
    // For " AB " first is 1 and the last non-blank is 2, so 2 - 1 + 1 = 2 characters are kept.
    return String(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool IsSCPTitle(const String& text) {
    const String title = TrimSCPTitle(text);
    if (title.size() > 16) return false;
    // Bytes above 0x7F fail whether char is signed or not: as negative values they are below 0x20,
    // as positive ones above 0x7E.
    for (const char c : title)
        // The default character repertoire is printable ASCII; the backslash
        // separates values and cannot be part of one.
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    return true;
}

std::optional<std::int32_t> ParseSCPPort(const String& text) {
    const String trimmed = text.Trim();
    long long value = 0;
    std::size_t digits = 0;
    // Stops before the value could overflow; six digits already exceed every port.
    while (digits < trimmed.size() && digits < 7 && std::isdigit(static_cast<unsigned char>(trimmed[digits])))
        value = value * 10 + (trimmed[digits++] - '0');
    // "104x" gives 1, 10, 104 and stops at the x, so it passes as 104. "-5" stops at once with no
    // digits, and "65536" is one too many.
    if (digits == 0 || value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void ResetSCPSettings() { SCPSettings().assign(1, DefaultSCPSetting()); }

void SaveSCPSettings(const String& path) {
    // Saving an empty list also fills the list in memory, not just the document.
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
        // An empty path is left out; loading reads the missing attribute as empty again, so the
        // record survives the round trip.
        if (!setting.PrivateKey.empty()) element->SetAttribute("PrivateKey", setting.PrivateKey.c_str());
        if (!setting.Certificate.empty()) element->SetAttribute("Certificate", setting.Certificate.c_str());
        root->InsertEndChild(element);
    }
    static_cast<void>(SaveXmlReplacing(document, path));
}

void LoadSCPSettings(const String& path) {
    // Cleared first, so a second load replaces the records instead of adding to them.
    SCPSettings().clear();
    // Only a missing document is written: a document that cannot be used
    // holds what the user set up, perhaps all but one character of it, and
    // stays for the user to mend while the defaults serve in memory.
    if (NothingAtPath(path)) {
        Log("Unable to properly parse " + path + ", writing a new one.");
        ResetSCPSettings();
        SaveSCPSettings(path);
        return;
    }
    const String kept = ", keeping the file and serving the default settings.";
    tinyxml2::XMLDocument document;
    if (document.LoadFile(ToNativePath(path).c_str()) != tinyxml2::XML_SUCCESS) {
        Log("Unable to properly parse " + path + " (" + XmlErrorText(document) + ")" + kept);
        ResetSCPSettings();
        return;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement("Settings");
    if (!root) {
        Log("Loaded SCP Settings File " + path + ", but it has no element Settings" + kept);
        ResetSCPSettings();
        return;
    }
    // Counts skipped records too, so the number in a log line is the record's place in the
    // document.
    int record = 0;
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Setting"); element;
         element = element->NextSiblingElement()) {
        ++record;
        String reason;
        if (std::optional<SCPSetting> setting = ReadRecord(*element, reason))
            SCPSettings().push_back(*setting);
        else
            Log("Skipped " + RecordPlace(record, *element) + " of " + path + ": " + reason);
    }
    // Reached with an empty list both when there are no records and when every one was skipped.
    if (SCPSettings().empty()) {
        Log("Loaded SCP Settings File " + path + ", but no settings were specified" + kept);
        ResetSCPSettings();
    }
}

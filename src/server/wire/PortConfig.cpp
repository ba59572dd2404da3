/*
 * Keeps one process-wide set of port settings behind a mutex and moves it between memory and a
 * small XML file. The public methods take the lock and hand over to the Locked helpers, which
 * expect it to be held already; the mutex is not recursive, so a helper must not call a public
 * method. Parsing and printing are free functions that touch no shared state: loading passes the
 * current settings in and stores the result back.
 */
#include "server/wire/PortConfig.h"

#include <tinyxml2.h>

#include <mutex>

#include "foundation/files/File.h"
#include "foundation/files/FileReplacement.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"
#include "foundation/text/XmlErrorText.h"

namespace {

const char* const kFileName = "Port.cfg";

struct LoadedSettings {
    std::mutex lock;
    bool loaded = false;
    PortSettings settings;
};

// Built on first use, which the language makes thread-safe, so it does not depend on the order in
// which other statics are initialized.
LoadedSettings& Global() {
    static LoadedSettings global;
    return global;
}

// The Value attribute's text; empty when it is missing.
String ValueText(const tinyxml2::XMLElement* element) {
    const char* value = element->Attribute("Value");
    return value ? String(value) : String();
}

bool LoadLocked(LoadedSettings& global, const String& path) {
    if (!FileExists(path)) return false;
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const PortConfigReading reading =
        ReadPortConfigText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, global.settings);
    for (const String& line : reading.logLines) Log(line);
    // Stored even when the reading is incomplete: a port read before the failure counts, and
    // whatever the text did not set keeps its earlier value.
    global.settings = reading.settings;
    if (!reading.complete)
        Log("Unable to read " + path + " fully (" + reading.reason + "), keeping the file and using Connection Port " +
            String(global.settings.connectionPort));
    return reading.complete;
}

bool SaveLocked(const LoadedSettings& global, const String& path) {
    const String text = PortConfigText(global.settings);
    return ReplaceFile(path, [&text](const String& temporary) { return WriteFileText(temporary, text); });
}

// Loads the file at `path`; writes the defaults only where there is no file.
void InitializeLocked(LoadedSettings& global, const String& path) {
    if (NothingAtPath(path))
        SaveLocked(global, path);
    else if (!LoadLocked(global, path) && !FileExists(path))
        Log("Unable to read " + path + ", keeping it and using Connection Port " +
            String(global.settings.connectionPort));
    // Set after a failed load too, so GetConnectionPort does not read the file and log again on
    // each call.
    global.loaded = true;
}

}  // namespace

PortConfigReading ReadPortConfigText(std::string_view text, PortSettings start) {
    PortConfigReading reading;
    // Every early return below hands back these settings with what was read so far, and complete
    // stays false until the end.
    reading.settings = start;
    tinyxml2::XMLDocument document;
    if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        reading.reason = XmlErrorText(document);
        return reading;
    }
    const tinyxml2::XMLElement* port = document.FirstChildElement("ConnectionPort");
    if (!port) {
        reading.reason = "no element ConnectionPort at the top";
        return reading;
    }
    const String portText = ValueText(port);
    // A text that is no integer gives the default port, not the one in `start`.
    reading.settings.connectionPort = portText.IsInteger() ? portText.ToInt() : PortConfig::kDefaultPort;
    reading.logLines.push_back("Connection Port: " + portText);
    // A port no socket can use would only make every connection fail.
    if (reading.settings.connectionPort <= 0 || reading.settings.connectionPort > 65535) {
        // For example "70000" is logged here as out of range and the port becomes 63026.
        reading.logLines.push_back("Connection Port out of range: " + String(reading.settings.connectionPort));
        reading.settings.connectionPort = PortConfig::kDefaultPort;
    }
    const tinyxml2::XMLElement* update = document.FirstChildElement("ShouldUpdate");
    if (!update) {
        reading.reason = "no element ShouldUpdate at the top";
        return reading;
    }
    const String updateText = ValueText(update);
    if (!updateText.IsInteger()) {
        reading.reason = "line " + String(update->GetLineNum()) + ": ShouldUpdate Value \"" + updateText +
                         "\" is no integer";
        return reading;
    }
    // Any integer other than 0 counts as true, so a Value of 2 is written back as 1 by the next
    // save.
    reading.settings.shouldUpdate = updateText.ToInt() != 0;
    reading.logLines.push_back("Should Update: " + updateText);
    reading.complete = true;
    return reading;
}

String PortConfigText(const PortSettings& settings) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* port = document.NewElement("ConnectionPort");
    port->SetAttribute("Value", settings.connectionPort);
    document.InsertEndChild(port);
    tinyxml2::XMLElement* update = document.NewElement("ShouldUpdate");
    update->SetAttribute("Value", settings.shouldUpdate ? 1 : 0);
    document.InsertEndChild(update);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating NUL, which must not end up in the file.
    return String(std::size_t(printer.CStrSize() - 1), printer.CStr());
}

void PortConfig::Initialize(const String& path) {
    LoadedSettings& global = Global();
    std::lock_guard<std::mutex> hold(global.lock);
    global.loaded = false;
    // Back to the defaults first, so a second call does not inherit values from the file loaded
    // before.
    global.settings = {};
    InitializeLocked(global, path);
}

std::int32_t PortConfig::GetConnectionPort() {
    LoadedSettings& global = Global();
    std::lock_guard<std::mutex> hold(global.lock);
    if (!global.loaded) InitializeLocked(global, kFileName);
    return global.settings.connectionPort;
}

// Does not load anything itself, unlike GetConnectionPort: before a load it gives the default,
// false.
bool PortConfig::ShouldUpdate() {
    LoadedSettings& global = Global();
    std::lock_guard<std::mutex> hold(global.lock);
    return global.settings.shouldUpdate;
}

bool PortConfig::Load(const String& path) {
    LoadedSettings& global = Global();
    std::lock_guard<std::mutex> hold(global.lock);
    return LoadLocked(global, path);
}

bool PortConfig::Save(const String& path) {
    LoadedSettings& global = Global();
    std::lock_guard<std::mutex> hold(global.lock);
    return SaveLocked(global, path);
}

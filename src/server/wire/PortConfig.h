#pragma once
// The port every relay server is reached on, and the ShouldUpdate setting
// (kept and written back, used by nothing else), from the XML file
// "Port.cfg":
//
//   <ConnectionPort Value="63026"/>
//   <ShouldUpdate Value="0"/>
//
// Loaded once at process start, before start-up moves to the program's
// folder, so the file lies in the folder the program was started from. A
// missing file is written with the defaults. An unreadable or incomplete one
// is the user's: it stays as it is, a log line names it and why, and the
// program runs with what was read (at least the defaults).
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/text/String.h"

struct PortSettings {
    std::int32_t connectionPort = 63026;
    bool shouldUpdate = false;
};

// What a text of "Port.cfg" says.
struct PortConfigReading {
    // Both elements were read.
    bool complete = false;
    // Why the text is not complete ("line 1: ..." where the parser tells).
    String reason;
    // The settings given, with what the text set.
    PortSettings settings;
    // The lines loading logs, in order.
    std::vector<String> logLines;
};

// Reads the text on top of `start`. A port text that is no integer gives
// 63026, and so does a port outside 1 to 65535 (with the line "Connection
// Port out of range: <n>"): a text such as " 5000" reads as 0.
PortConfigReading ReadPortConfigText(std::string_view text, PortSettings start = {});
// The file's text for the settings, as saving writes it.
String PortConfigText(const PortSettings& settings);

class PortConfig {
public:
    static constexpr std::int32_t kDefaultPort = 63026;

    // The defaults, then the file at `path`; the file is written only when
    // there is none. The first call of the program.
    static void Initialize(const String& path = "Port.cfg");
    // The port; loads "Port.cfg" first when nothing is loaded yet.
    static std::int32_t GetConnectionPort();
    static bool ShouldUpdate();
    // True only when both elements were read.
    static bool Load(const String& path);
    // True when the file was written, replaced whole or not at all.
    static bool Save(const String& path);
};

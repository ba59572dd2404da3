/*
 * Turns the argument vector into process-wide settings in two steps. ReadCommandLine declares the
 * switches to DCMTK's parser and copies what it finds into a plain struct; ApplyCommandLine then
 * writes that struct to the globals. ParseCommandLine joins the two and handles the debug console
 * and the help text in between, because both must work even when the line as a whole was not
 * accepted and nothing else gets applied.
 */
#include "app/shell/CommandLine.h"

#include <dcmtk/ofstd/ofcmdln.h>
#include <dcmtk/ofstd/ofconsol.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/state/AppState.h"
#include "foundation/logging/Log.h"
#include "gl/view/Viewport.h"
#include "gl/window/RemoteSession.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "info/shared/InfoSlots.h"
#include "platform/console/DebugConsole.h"

bool ForceVR = false;
bool IgnoreVR = false;
bool NoInfoForm = false;
bool NoAutocomplete = false;

namespace {

// The switches in the order the usage lists them. The switches without a
// short name show a dash form as their help text, which the parser does not
// accept as a switch.
void DeclareSwitches(OFCommandLine& line) {
    // The column calls only lay out the usage text. No positional parameter is declared here,
    // which is why a stray argument makes the parse fail.
    line.setOptionColumns(25, 5);
    line.setParamColumn(34);
    line.addGroup("General Options");
    line.addOption("--help", "-h", "print this help text and exit", OFCommandLine::AF_Exclusive);
    line.addOption("--windowed", "-w");
    // The 1 is the number of values the switch takes, so "--width 1366" uses up two arguments. The
    // range in brackets is only text for the usage.
    line.addOption("--width", "-W", 1, "[s]ize : integer (50..3840)", "width of the window");
    line.addOption("--height", "-H", 1, "[s]ize : integer (50..2400)", "height of the window");
    line.addGroup("Stereo Options");
    line.addOption("--stereo-twoview", "-t");
    line.addOption("--stereo-passive", "-p");
    line.addGroup("Display Options");
    line.addOption("--initial-opacity", "-i", 1, "[s]ize : integer (75..255)", "Intial opacity of the GUI elements");
    line.addOption("--ignore-VR", "-NVR");
    line.addOption("--force-VR", "-FVR");
    line.addGroup("Functional Options");
    line.addOption("--reg", "Semi-Auto Registration");
    line.addGroup("Anonymity Options");
    line.addOption("--show-patient-name", "-S");
    line.addGroup("Debug Options");
    line.addOption("--debug", "-D");
    line.addOption("--no-bodyarea", "-B");
    line.addOption("--no-infoform", "-I");
    line.addOption("--no-autocomplete", "-A");
    line.addOption("--no-bodyareatexture", "-T");
    line.addOption("--emulate-thinclient", "-E");
    line.addOption("--disable-archive", "-DA");
    line.addOption("--disable-PACS", "-DP");
    line.addOption("--no-savefiles", "-NS");
}

// Parameters and options are each added only when there is text for them, so an empty section
// leaves no gap.
std::string UsageText(const OFCommandLine& line) {
    OFString syntax, parameters, options;
    line.getSyntaxString(syntax);
    line.getParamString(parameters);
    line.getOptionString(options);
    std::string text = std::string(syntax.c_str()) + "\n";
    if (!parameters.empty()) text += "\n" + std::string(parameters.c_str());
    if (!options.empty()) text += "\n" + std::string(options.c_str());
    return text + "\n";
}

// The switch's value as a signed integer; 0 when it is absent or not a
// number. The range check's outcome is not used: a value outside it stays.
std::int64_t ReadNumber(OFCommandLine& line, const char* name, OFCmdSignedInt low, OFCmdSignedInt high) {
    OFCmdSignedInt value = 0;
    // findOption also makes the switch the parser's current one, and the value is read from there;
    // the two calls must stay in this order.
    if (line.findOption(name)) line.getValueAndCheckMinMax(value, low, high);
    return std::int64_t(value);
}

}  // namespace

CommandLineSwitches ReadCommandLine(int argc, char** argv) {
    OFCommandLine line;
    DeclareSwitches(line);
    CommandLineSwitches switches;
    // Any status other than PS_Normal counts as not parsed.
    switches.parsed = line.parseLine(argc, argv) == OFCommandLine::PS_Normal;
    switches.debugConsole = line.findOption("--debug");
    switches.help = line.findOption("--help");
    // The text is built here because the parser that knows the switches is local to this function.
    if (switches.help) switches.usage = UsageText(line);
    // Must stay below the debug and help lookups, which callers use even for a rejected line. The
    // remaining fields then keep their defaults.
    if (!switches.parsed) return switches;
    switches.windowed = line.findOption("--windowed");
    switches.stereoPassive = line.findOption("--stereo-passive");
    switches.width = ReadNumber(line, "--width", 50, 4096);
    switches.height = ReadNumber(line, "--height", 50, 4096);
    switches.initialOpacity = ReadNumber(line, "--initial-opacity", 75, 255);
    switches.noBodyArea = line.findOption("--no-bodyarea");
    switches.noInfoForm = line.findOption("--no-infoform");
    switches.noAutocomplete = line.findOption("--no-autocomplete");
    switches.noBodyAreaTexture = line.findOption("--no-bodyareatexture");
    // Accepted, but semi-automatic registration has no switch of its own.
    line.findOption("--reg");
    switches.emulateThinClient = line.findOption("--emulate-thinclient");
    switches.disableArchive = line.findOption("--disable-archive");
    switches.disablePACS = line.findOption("--disable-PACS");
    switches.noSaveFiles = line.findOption("--no-savefiles");
    switches.ignoreVR = line.findOption("--ignore-VR");
    switches.forceVR = line.findOption("--force-VR");
    return switches;
}

void ApplyCommandLine(const CommandLineSwitches& switches) {
    if (!switches.parsed) return;
    if (switches.windowed) GL::FullScreen = false;
    if (switches.stereoPassive) {
        // RenderFrame takes the passive stereo path when the mode is 1. That path draws the eyes
        // into cells (0, 0) and (1, 0), hence two columns and one row.
        GL::StereoMode = 1;
        GL::GridColumns = 2;
        GL::GridRows = 1;
    }
    // Integer division drops the remainder: 1366 / 4 * 4 gives 1364. A width of 1 to 3 becomes 0
    // and so leaves the window width as it was.
    const std::int64_t width = switches.width / 4 * 4;
    if (width != 0) GL::WindowWidth = std::int32_t(width);
    if (switches.height != 0) GL::WindowHeight = std::int32_t(switches.height);
    // An opacity above 255 means opaque, not the value's low byte.
    if (switches.initialOpacity != 0)
        GuiOpacity = std::uint8_t(std::clamp<std::int64_t>(switches.initialOpacity, 0, 255));
    // From here on the values are written whether or not the switch was given: an absent switch
    // sets its flag to false, unlike the window settings above, which keep their earlier value.
    NoBodyArea = switches.noBodyArea;
    NoInfoForm = switches.noInfoForm;
    SetInfoFormDisabled(NoInfoForm);
    NoAutocomplete = switches.noAutocomplete;
    NoBodyAreaTexture = switches.noBodyAreaTexture;
    SetEmulateThinClient(switches.emulateThinClient);
    ArchiveDisabled = switches.disableArchive;
    StorageServerDisabled = switches.disablePACS;
    NoSaveFiles = switches.noSaveFiles;
    IgnoreVR = switches.ignoreVR;
    ForceVR = switches.forceVR;
}

void ParseCommandLine(int argc, char** argv) {
    // The argument vector may be empty, so its first element is read only when the count allows
    // it.
    Log("Executable: " + String(argc > 0 ? argv[0] : ""));
    const CommandLineSwitches switches = ReadCommandLine(argc, argv);
    if (switches.debugConsole) OpenDebugConsole(150);
    if (switches.help) {
        OpenDebugConsole(50);
        // lockCout holds the console's lock until unlockCout. The flush in between uses getCout,
        // which does not take the lock a second time.
        ofConsole.lockCout() << switches.usage;
        ofConsole.getCout().flush();
        ofConsole.unlockCout();
        // Only a person at a terminal can press a key; a pipe or a file
        // would leave the program waiting for ever.
        if (isatty(STDIN_FILENO)) std::getchar();
        std::fflush(nullptr);
        // The process ends before ApplyCommandLine, so other switches given along with the help
        // switch change no settings.
        std::exit(0);
    }
    ApplyCommandLine(switches);
}

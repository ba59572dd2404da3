#pragma once
// The start-up switches. They are read once, on the main thread, before the
// window exists, and only set process-wide values that other code acts on
// later. An unknown switch, a switch without its value or any argument that
// is not a switch makes the whole line count as unread: only "--debug" and
// "--help" (when the parser met them before the fault) still take effect.
#include <cstdint>
#include <optional>
#include <string>

#include "anatomy/scene/SceneHooks.h"
#include "app/state/AppState.h"

// What one command line asks for, before anything is applied.
struct CommandLineSwitches {
    // The parser accepted the whole line; when false only `debugConsole`
    // and `help` below mean anything.
    bool parsed = false;
    bool debugConsole = false;
    bool help = false;
    // The usage text, filled only when `help` is set.
    std::string usage;
    bool windowed = false;
    bool stereoPassive = false;
    // Values as read (0 when absent or not a number); the ranges the usage
    // prints are not enforced.
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t initialOpacity = 0;
    bool noBodyArea = false;
    bool noInfoForm = false;
    bool noAutocomplete = false;
    bool noBodyAreaTexture = false;
    bool emulateThinClient = false;
    bool disableArchive = false;
    bool disablePACS = false;
    bool noSaveFiles = false;
    bool ignoreVR = false;
    bool forceVR = false;
};

// Parses the argument vector from its second element on; the first is the
// executable. Has no effects.
CommandLineSwitches ReadCommandLine(int argc, char** argv);

// Applies what a parsed line asks for to the process-wide values. The
// window width is rounded toward zero to a multiple of 4; a width, height or
// opacity of 0 changes nothing; the opacity is clamped to 0..255.
void ApplyCommandLine(const CommandLineSwitches& switches);

// Reads the process's switches and applies them: logs the executable,
// opens the debug console for "--debug", and for "--help" prints the usage,
// waits for a key when standard input is a terminal and ends the process
// with exit code 0.
void ParseCommandLine(int argc, char** argv);

// The feature switches; all start false.
extern bool ForceVR;
extern bool IgnoreVR;
extern bool NoInfoForm;
extern bool NoAutocomplete;
// StorageServerDisabled ("--disable-PACS") and ArchiveDisabled
// ("--disable-archive") are in app/state/AppState.h: the document reads them
// when it shows the agreement and makes the patient browser. NoBodyArea,
// NoBodyAreaTexture and NoSaveFiles are the scene's, in
// anatomy/scene/SceneHooks.h.

#pragma once
// Runs a dialog program and collects what it prints: the program is started
// with posix_spawn from an argument vector, so no text of a request ever
// passes through a shell.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The longest answer read from a dialog program; a longer one is no path
// the system could hold (the open dialog's buffer takes 67,600 characters).
inline constexpr std::size_t kLongestDialogAnswer = 131072;

struct DialogProgramResult {
    int exitStatus = -1;  // -1 when the program did not end normally
    std::string output;   // standard output, at most kLongestDialogAnswer bytes
    bool outputCut = false;
};

// The full path of an executable `name` on PATH; empty when there is none.
std::string FindProgramOnPath(const std::string& name);

// Runs arguments[0] (a full path) with the arguments, standard input and
// error on /dev/null, and waits for it to end. nullopt when it cannot be
// started.
std::optional<DialogProgramResult> RunDialogProgram(const std::vector<std::string>& arguments);

// The chosen path of a finished dialog program: exit status 0 with its
// output's last line end removed. Status 1 (cancelled), any other status and
// a cut output give nullopt.
std::optional<std::string> ChosenPath(const DialogProgramResult& result);

}  // namespace platform

#pragma once
// Clicking the running program's controls by name: the program, started
// with VELKORA_CONTROL_MAP naming a file, keeps in it the shown controls'
// paths ("Doc.EULAForm.Accept") and window rectangles; these helpers wait
// for a path to be shown and click its centre through the X server with
// xdotool, as a user's mouse would.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Window pixels.
struct ControlRectangle {
    int left = 0, top = 0, width = 0, height = 0;
};

// The rectangle the map lists for `path`; nothing while it is not shown.
std::optional<ControlRectangle> FindShownControl(const std::filesystem::path& map, const std::string& path);

// Every rectangle the map lists for `path`, in map order: the entries of an
// open menu share one path.
std::vector<ControlRectangle> FindShownControls(const std::filesystem::path& map, const std::string& path);

// The shown paths that end with `suffix` (".ButtonDoFilter"), in map order.
std::vector<std::string> ShownPathsEndingWith(const std::filesystem::path& map, const std::string& suffix);
// Waits until the map lists `path` (or no longer does, with `shown`
// false); false when the program ended first or the wait ran out.
bool WaitForControl(const std::filesystem::path& map, const std::string& path, pid_t pid, bool shown = true,
                    std::chrono::seconds patience = std::chrono::seconds(60));

// Waits for `path` to be shown, then moves the pointer to its centre in
// the X window `window` and clicks the left button there.
bool ClickControl(const std::filesystem::path& map, const std::string& path, const std::string& window, pid_t pid);

}  // namespace testsupport

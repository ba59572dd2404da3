/*
 * Looks up controls in a text map that a running program writes, one line per control with its
 * path, a tab and four numbers, and clicks them through xdotool. Nothing is cached: each lookup
 * opens the file again and so sees the latest map. WaitForControl repeats that lookup until the
 * deadline, and ClickControl waits that way before it reads the place.
 */
#include "support/ControlMap.h"

#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Patience.h"

namespace testsupport {

std::vector<ControlRectangle> FindShownControls(const std::filesystem::path& map, const std::string& path) {
    std::vector<ControlRectangle> found;
    // The program replaces the file whole, so each read sees one map.
    std::ifstream in(map);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        // The whole text before the tab must equal the path, so a longer path with the same
        // beginning does not match.
        if (tab == std::string::npos || line.compare(0, tab, path) != 0 || tab != path.size()) continue;
        ControlRectangle rectangle;
        std::istringstream numbers(line.substr(tab + 1));
        if (numbers >> rectangle.left >> rectangle.top >> rectangle.width >> rectangle.height)
            found.push_back(rectangle);
    }
    return found;
}

std::optional<ControlRectangle> FindShownControl(const std::filesystem::path& map, const std::string& path) {
    const std::vector<ControlRectangle> found = FindShownControls(map, path);
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::vector<std::string> ShownPathsEndingWith(const std::filesystem::path& map, const std::string& suffix) {
    std::vector<std::string> paths;
    std::ifstream in(map);
    std::string line;
    while (std::getline(in, line)) {
        const std::string path = line.substr(0, line.find('\t'));
        if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
            paths.push_back(path);
    }
    return paths;
}

bool WaitForControl(const std::filesystem::path& map, const std::string& path, pid_t pid, bool shown,
                    std::chrono::seconds patience) {
    const auto deadline = testsupport::DeadlineAfter(patience);
    while (std::chrono::steady_clock::now() < deadline) {
        // A missing map reads as one without controls, so a wait for a control to disappear then
        // succeeds at once.
        if (FindShownControl(map, path).has_value() == shown) return true;
        // Signal 0 only asks whether the process exists; a pid of 0 or less skips the check.
        if (pid > 0 && kill(pid, 0) != 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool ClickControl(const std::filesystem::path& map, const std::string& path, const std::string& window, pid_t pid) {
    if (!WaitForControl(map, path, pid)) return false;
    const std::optional<ControlRectangle> place = FindShownControl(map, path);
    // The control may have gone between the wait and this second read.
    if (!place) return false;
    // The middle, relative to the window: left 10 and width 101 give x = 60.
    const int x = place->left + place->width / 2, y = place->top + place->height / 2;
    const std::string command = "xdotool mousemove --sync --window " + window + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

}  // namespace testsupport

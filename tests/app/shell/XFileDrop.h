#pragma once
// Files dropped on a window as a file manager drops them: the X drag and
// drop protocol (XDND) spoken from a window of the test's own, offering the
// paths as a "text/uri-list". Kept apart so that Xlib's macros stay out of
// the tests' other headers.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Drops the files on the window (its X id as xdotool prints it) at the
// point of the screen; true once the window has said the drop is finished.
// `failure` tells which step of the exchange never came.
bool DropFilesOnWindow(std::uint64_t window, const std::vector<std::string>& paths, int x, int y,
                       std::string* failure = nullptr);

}  // namespace testsupport

#pragma once
// The first line of one of the system's small attribute files (kernel and
// identity files hold one short line each).
#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

// The text before the first line feed within the file's first `limit`
// bytes; a longer line is cut rather than read whole. Empty when the file
// cannot be read.
std::string ReadFirstLine(const std::filesystem::path& path, std::size_t limit = 128);

}  // namespace platform

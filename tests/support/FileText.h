#pragma once
// Files read back whole with the standard library alone, so that a test does
// not check the code under test with that code's own reader.
#include <filesystem>
#include <string>

namespace testsupport {

// The file's bytes; empty when it is missing or cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

}  // namespace testsupport

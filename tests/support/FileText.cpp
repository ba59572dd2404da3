/*
 * Copies a file's bytes unchanged into a string; a stream that failed to open yields no
 * characters.
 */
#include "support/FileText.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace testsupport

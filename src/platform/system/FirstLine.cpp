/*
 * Reads one block of at most `limit` bytes and cuts it at the first line feed.
 */
#include "platform/system/FirstLine.h"

#include <fstream>

namespace platform {

std::string ReadFirstLine(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string();
    std::string text(limit, '\0');
    file.read(text.data(), std::streamsize(limit));
    // A shorter file ends the read early; this drops the unused zero bytes.
    text.resize(std::size_t(file.gcount()));
    return text.substr(0, text.find('\n'));
}

}  // namespace platform

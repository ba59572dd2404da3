/*
 * Accepts the beginning of a file as a MetaImage header only if it consists of short printable
 * lines up to the ElementDataFile field. The file variant reads a bounded head and hands it to the
 * text check, which goes line by line and gives up at the first unfit one.
 */
#include "import/nifti/MetaImageHeaderCheck.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

// Carriage return is allowed so that lines ending in CR LF pass.
bool IsHeaderByte(unsigned char c) { return c == '\t' || c == '\r' || (c >= 0x20 && c < 0x7f); }

// The field name of a header line: the text before '=' or ':', without
// surrounding blanks.
std::string_view FieldName(std::string_view line) {
    const std::size_t separator = line.find_first_of("=:");
    // Without a separator the whole line is taken as the name.
    std::string_view name = line.substr(0, separator);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return name;
}

}  // namespace

std::optional<std::size_t> SafeMetaImageHeaderLength(const char* text, std::size_t size) {
    const std::string_view all(text, std::min(size, MetaImageLongestHeader));
    std::size_t start = 0;
    while (start < all.size()) {
        const std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos) return std::nullopt;  // the header ends before its last field
        const std::string_view line = all.substr(start, end - start);
        if (line.size() > MetaImageLongestHeaderLine) return std::nullopt;
        if (!std::all_of(line.begin(), line.end(), [](char c) { return IsHeaderByte(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        // Counts the newline: "NDims = 3" and "ElementDataFile = LOCAL", each with its newline,
        // give 10 + 24 = 34.
        if (FieldName(line) == "ElementDataFile") return end + 1;
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::size_t> SafeMetaImageHeaderFileLength(const std::string& nativePath) {
    std::ifstream file(nativePath, std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<char> head(MetaImageLongestHeader);
    file.read(head.data(), std::streamsize(head.size()));
    // A file shorter than the buffer fails the read, yet gcount still tells how many bytes
    // arrived.
    return SafeMetaImageHeaderLength(head.data(), std::size_t(file.gcount()));
}

// The check that decides whether MetaIO may read a file: what it passes is
// short printable lines up to the "ElementDataFile" field, the length it
// gives ends right after that line, and it never reads past the bytes it is
// given.
#include <cstdint>
#include <optional>
#include <string_view>

#include "import/nifti/MetaImageHeaderCheck.h"
#include "support/FuzzSupport.h"

namespace {

// Whether the line's field is `name`: blanks, the name, blanks, then "=",
// ":" or the line's end.
bool NamesField(std::string_view line, std::string_view name) {
    const std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string_view::npos || line.substr(begin, name.size()) != name) return false;
    const std::size_t after = line.find_first_not_of(" \t", begin + name.size());
    return after == std::string_view::npos || line[after] == '=' || line[after] == ':';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::Text(data, size);
    const std::optional<std::size_t> length = SafeMetaImageHeaderLength(text.data(), text.size());
    if (!length) return 0;
    bool lastFieldSeen = false;
    std::size_t start = 0;
    while (start < text.size() && !lastFieldSeen) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) fuzzsupport::Broken("a passed header ends with a whole line");
        const std::string_view line = text.substr(start, end - start);
        if (line.size() > MetaImageLongestHeaderLine) fuzzsupport::Broken("no passed line is longer than MetaIO takes");
        for (const char c : line)
            if (c == '\0' || c == '\n') fuzzsupport::Broken("a passed line holds text only");
        lastFieldSeen = NamesField(line, "ElementDataFile");
        start = end + 1;
    }
    if (!lastFieldSeen) fuzzsupport::Broken("a passed header names its data file");
    if (*length != start) fuzzsupport::Broken("the header's length ends with its data file's line");
    return 0;
}

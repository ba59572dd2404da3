// The check that decides whether MetaIO may read a file: what it passes is
// short printable lines up to the "ElementDataFile" field, and it never
// reads past the bytes it is given.
#include <cstdint>
#include <string_view>

#include "import/nifti/MetaImageHeaderCheck.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::Text(data, size);
    if (!IsSafeMetaImageHeader(text.data(), text.size())) return 0;
    bool lastFieldSeen = false;
    for (std::size_t start = 0; start < text.size() && !lastFieldSeen;) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) fuzzsupport::Broken("a passed header ends with a whole line");
        const std::string_view line = text.substr(start, end - start);
        if (line.size() > MetaImageLongestHeaderLine) fuzzsupport::Broken("no passed line is longer than MetaIO takes");
        for (const char c : line)
            if (c == '\0' || c == '\n') fuzzsupport::Broken("a passed line holds text only");
        lastFieldSeen = line.find("ElementDataFile") != std::string_view::npos;
        start = end + 1;
    }
    if (!lastFieldSeen) fuzzsupport::Broken("a passed header names its data file");
    return 0;
}

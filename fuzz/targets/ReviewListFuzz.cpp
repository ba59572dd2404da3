// A dropped review list: its text split into lines and each line read as
// an entry, as the presentation form's import does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/FuzzSupport.h"
#include "tools/presets/ReviewList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String text{std::string(fuzzsupport::Text(data, size))};
    for (const String& line : ReviewListLines(text)) {
        if (!line.empty() && line.back() == '\r') fuzzsupport::Broken("a line keeps no trailing carriage return");
        const std::optional<ReviewLine> entry = ParseReviewLine(line);
        if (!entry) continue;
        // The texts kept for the title are pieces of the line, without blanks.
        if (entry->uidText.FindChar(' ') != String::npos || entry->sliceText.FindChar(' ') != String::npos ||
            entry->uidText.size() + entry->sliceText.size() > line.size())
            fuzzsupport::Broken("the title's pieces come from the line");
    }
    return 0;
}

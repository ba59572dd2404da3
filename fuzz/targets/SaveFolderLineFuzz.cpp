// The first line of "save_to.cfg" through the expansion of its environment
// names, with a fixed environment so that runs repeat.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/document/EnvironmentExpansion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return std::string("C:\\Users\\someone");
        if (name == "EMPTY") return std::string();
        if (name == "PERCENT") return std::string("%HOME%");
        return std::nullopt;
    };
    const std::optional<String> expanded = ExpandEnvironmentText(String(text), lookup);
    // A value is never expanded again: each name of at least three
    // characters ("%X%") becomes one value of at most 17, so the result stays
    // within a bound of the text's length.
    if (expanded && expanded->size() > text.size() * 16 + 16) __builtin_trap();
    return 0;
}

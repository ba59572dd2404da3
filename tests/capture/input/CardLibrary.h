#pragma once
// The stand-in capture card's library, as tests reach it: opened once by
// its path in the build, its controls looked up with dlsym. Tests make the
// card what they need with a script, read its call log and counters, and
// point the program's loader at it for as long as a CardScope lives.
#include <cstdint>
#include <string>
#include <vector>

namespace cardtest {

// The built library's path.
std::string LibraryPath();

// Resets the card to what `script` says; the number of lines that did not
// read.
std::uint32_t Script(const std::string& script);
// The calls since the last script, one "name arguments" each.
std::vector<std::string> CallLog();
// The calls whose name is `name` (first word), in order.
std::vector<std::string> CallsOf(const std::string& name);
std::uint32_t Counter(const std::string& name);
void ReadBackFormat(std::uint32_t format);
// Calls the program's frame callback with a forged header; false when none
// was ever set.
bool DeliverHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount);
// Calls the program's frame callback with a whole picture.
bool DeliverFrame();

// While it lives the program's loader finds `path` (the stand-in unless
// given), "OverlaySettings.xml" is gone from the working directory at the
// start, and the loader's resolver is dlsym.
class CardScope {
public:
    explicit CardScope(const std::string& path = LibraryPath());
    ~CardScope();
    CardScope(const CardScope&) = delete;
    CardScope& operator=(const CardScope&) = delete;
};

}  // namespace cardtest

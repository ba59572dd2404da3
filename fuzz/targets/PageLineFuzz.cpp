// Relay-server page texts through the hypertext markup: every line is read
// into a row, and what the reading gives keeps its promises whatever the
// line holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "info/hypertext/PageLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const String page(std::string(reinterpret_cast<const char*>(data), size));
    std::size_t total = 0;
    for (const String& line : SplitPageLines(page)) {
        // A line never holds a line feed, and the lines never hold more
        // than the page.
        if (line.FindChar('\n') != String::npos) __builtin_trap();
        total += line.size() + 1;
        const PageLine row = ReadPageLine(line);
        // Every part is cut out of the line itself.
        if (row.address.size() > line.size() || row.picture.size() > line.size()) __builtin_trap();
        if (row.kind != PageRowKind::WebLink && row.text.size() > line.size()) __builtin_trap();
        if (row.kind == PageRowKind::PictureByName && IsConfinedPictureName(row.picture)) {
            // A confined name has no parent part and no absolute start.
            const String& name = row.picture;
            const String parts = "/" + name.ReplaceAll("\\", "/") + "/";
            if (name[0] == '/' || name[0] == '\\' || parts.Find("/../") != String::npos ||
                name.FindChar(':') != String::npos)
                __builtin_trap();
        }
    }
    if (total > page.size() + 1) __builtin_trap();
    return 0;
}

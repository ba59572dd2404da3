// Relay-server page texts through the VR block label's markup with fixed
// metrics: the reading never fails, every item's text is cut from the
// page, and the items are no more than the page has bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vr/panels/BlockMarkup.h"

namespace {

// Eight units a byte; pieces cut at the width, as a font would.
std::vector<std::string_view> FixedWrap(std::string_view line, std::int32_t width) {
    std::vector<std::string_view> pieces;
    const std::size_t fits = std::size_t(width > 8 ? width / 8 : 1);
    for (std::size_t start = 0; start < line.size(); start += fits) pieces.push_back(line.substr(start, fits));
    return pieces;
}

bool InPage(const String& page, const String& part) { return part.empty() || page.find(part) != String::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte chooses the width, from none to a wide panel.
    const std::int32_t width = std::int32_t(data[0]) * 8;
    const String text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const String page = NormaliseBlockBreaks(text);
    const std::vector<MarkupItem> items = ReadBlockMarkup(text, width, FixedWrap);
    if (items.size() > page.size()) __builtin_trap();
    for (const MarkupItem& item : items) {
        if (!InPage(page, item.address) || !InPage(page, item.picture)) __builtin_trap();
        const bool labelled = item.kind == MarkupKind::WebLink || item.kind == MarkupKind::StructureLink;
        const String shown = labelled && !item.text.empty() ? item.text.Substring(1) : item.text;
        if (labelled && !item.text.empty() && item.text[0] != '\t') __builtin_trap();
        if (!InPage(page, shown)) __builtin_trap();
        if (item.kind == MarkupKind::Text && shown.find('\n') != String::npos) __builtin_trap();
    }
    return 0;
}

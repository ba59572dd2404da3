// Measuring, hit testing and line breaking: no GL calls, no locks. These
// read only the advances, the tab settings and the line height.
#include <algorithm>

#include "gui/fonts/Font.h"
#include "gui/fonts/TabStops.h"

namespace {
constexpr char kEllipsis[] = "...";
}  // namespace

std::int32_t Font::GetRawWidth(Text text) const {
    std::int32_t width = 0;
    for (const char byte : text) width += advances_[std::uint8_t(byte)];
    return width;
}

std::int32_t Font::GetPrefixWidth(Text text, std::int32_t count) const {
    if (count <= 0) return 0;
    return GetRawWidth(text.substr(0, std::size_t(count)));
}

std::int32_t Font::GetTextWidth(Text text) const {
    // A font that never measured a glyph has no space to make tab stops of.
    if (!measured_) return 0;
    return LayOutTabStops(
        text, tabWidth_, minTabGap_, [this](Text run) { return GetRawWidth(run); },
        [](Text, std::int32_t, std::int32_t, bool) {});
}

std::int32_t Font::GetMaxLineWidth(const Lines& lines) const {
    std::int32_t widest = 0;
    for (const Text line : lines) widest = std::max(widest, GetTextWidth(line));
    return widest;
}

std::int32_t Font::GetLinesHeight(const Lines& lines) const { return std::int32_t(lines.size()) * lineHeight_; }

std::int32_t Font::GetIndexAtX(double x, Text text) const {
    if (text.empty()) return 0;
    std::int32_t pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int32_t advance = advances_[std::uint8_t(text[i])];
        if (pen + advance / 2 > x) return std::int32_t(i);
        pen += advance;
        if (pen > x) return std::int32_t(i + 1);
    }
    if (pen == 0) return 0;
    if (text.size() > 1 && text.back() == '\n') return std::int32_t(text.size() - 1);
    return std::int32_t(text.size());
}

std::int32_t Font::GetIndexAtPoint(double x, double y, const Lines& lines) const {
    if (lines.empty()) return 0;
    const std::int32_t count = std::int32_t(lines.size());
    const std::int32_t row = lineHeight_ > 0 ? std::int32_t(y) / lineHeight_ : 0;
    const std::int32_t line = std::clamp(row, 0, count - 1);
    std::int32_t before = 0;
    for (std::int32_t i = 0; i < line; ++i) before += std::int32_t(lines[std::size_t(i)].size());
    return before + GetIndexAtX(x, lines[std::size_t(line)]);
}

String Font::TruncateText(Text text, std::int32_t maxWidth) const {
    if (GetTextWidth(text) < maxWidth) return String(text);
    const std::int32_t limit = maxWidth - (GetTextWidth(kEllipsis) + 1);
    std::int32_t pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pen >= limit) {
            if (i <= 1) break;
            return String(text.substr(0, i - 1)) + kEllipsis;
        }
        pen += advances_[std::uint8_t(text[i])];
    }
    return String(text);
}

Font::Lines Font::SplitLines(Text text) const {
    Lines lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != Text::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

Font::Lines Font::WrapText(Text text, std::int32_t width) const {
    if (width <= 0) return SplitLines(text);
    Lines pieces;
    for (const Text line : SplitLines(text)) {
        if (line.empty()) {
            pieces.push_back(line);
            continue;
        }
        // A piece is broken at its last space or tab once it reaches the
        // width; the next piece starts with that space, which its own width
        // does not count. A single word wider than the width stays whole.
        std::int32_t pen = 0;
        std::size_t breakAt = 0, start = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const std::uint8_t byte = std::uint8_t(line[i]);
            if (byte == '\t') {
                if (measured_) pen = NextTabStop(pen, tabWidth_, minTabGap_);
                breakAt = i;
            } else {
                pen += advances_[byte];
                if (byte == ' ') breakAt = i;
            }
            if (pen >= width && breakAt > start) {
                pieces.push_back(line.substr(start, breakAt - start));
                start = breakAt;
                pen = 0;
                i = breakAt;  // the walk resumes after the break
            }
        }
        pieces.push_back(line.substr(start));
    }
    return pieces;
}

#include "vr/panels/BlockMarkup.h"

#include "foundation/text/FindFirstOf.h"
#include "info/hypertext/PageLine.h"

namespace {

// One typographic point in metres: the font unit at text scale 1.
constexpr float kMetresPerPoint = 0.000352778f;

struct TagForm {
    const char* marker;
    const char* opening;
    const char* closing;
    std::size_t skip;
    MarkupKind kind;
};

// In the order lines are tested.
constexpr TagForm kTags[] = {
    {"<{", "<{", "}>", 2, MarkupKind::StructureLink},
    {"<[{", "<[{", "}]>", 3, MarkupKind::WebLink},
    {"<([", "<([", "])>", 3, MarkupKind::PictureByName},
    {"<({", "<({", "})>", 3, MarkupKind::PictureByPath},
};

// The label after a comma: from the second character after it (a blank is
// expected there and skipped); empty when nothing is left.
String AfterComma(const String& content, std::size_t comma) {
    return comma + 2 < content.size() ? content.Substring(comma + 2) : String();
}

MarkupItem FromContent(MarkupKind kind, const String& content) {
    MarkupItem item;
    item.kind = kind;
    const std::size_t comma = content.FindChar(',');
    switch (kind) {
    case MarkupKind::StructureLink:
        if (comma == String::npos) {
            item.uid = ReadLeadingInt32(content);
            item.labelFromName = true;
        } else {
            item.uid = ReadLeadingInt32(content.Substring(0, comma));
            item.text = "\t" + AfterComma(content, comma);
        }
        break;
    case MarkupKind::WebLink:
        // Without a label the address itself is shown.
        item.address = comma == String::npos ? content : content.Substring(0, comma);
        item.text = "\t" + (comma == String::npos ? content : AfterComma(content, comma));
        break;
    default:
        item.picture = content;
        break;
    }
    return item;
}

}  // namespace

String NormaliseBlockBreaks(const String& text) {
    return text.ReplaceAll("\t\t\t", "\t")
        .ReplaceAll("\t\t", "\t")
        .ReplaceAll("<BR>", "\n")
        .ReplaceAll("<br>", "\n")
        .ReplaceAll("<Br>", "\n")
        .ReplaceAll("<bR>", "\n");
}

float AvailableFontWidth(float panelWidth, float margin, float textScale) {
    return (panelWidth - margin) * textScale / kMetresPerPoint;
}

MarkupItem ReadBlockLine(const String& line) {
    MarkupItem item;
    for (const TagForm& tag : kTags) {
        if (line.FindText(tag.marker) == String::npos) continue;
        const std::size_t open = FindFirstOf(line, tag.opening);
        const std::size_t close = FindFirstOf(line, tag.closing);
        // A tag that never closes, or closes before its content begins,
        // would have a negative length: the line is only text.
        if (open == String::npos || close == String::npos || close < open + tag.skip) {
            item.text = line;
            return item;
        }
        return FromContent(tag.kind, line.Substring(open + tag.skip, close - open - tag.skip));
    }
    if (line.FindText("<HR>") != String::npos) {
        item.kind = MarkupKind::Rule;
        return item;
    }
    item.text = line;
    return item;
}

std::vector<MarkupItem> ReadBlockMarkup(const String& text, std::int32_t wrapWidth, const MarkupWrap& wrap) {
    const String page = NormaliseBlockBreaks(text);
    std::vector<MarkupItem> items;
    // Lines as the fonts cut them: a final line feed adds no empty line.
    std::size_t start = 0;
    while (start < page.size()) {
        std::size_t end = page.find('\n', start);
        if (end == String::npos) end = page.size();
        const String line = page.Substring(start, end - start);
        start = end + 1;
        MarkupItem item = ReadBlockLine(line);
        if (item.kind != MarkupKind::Text) {
            items.push_back(std::move(item));
            continue;
        }
        for (const std::string_view piece : wrap(std::string_view(line), wrapWidth)) {
            MarkupItem wrapped;
            wrapped.text = String(piece);
            items.push_back(std::move(wrapped));
        }
    }
    return items;
}

// The VTK legacy poly-data check of MeshFileChecks.h.
#include "gl/meshes/MeshFileChecks.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gl/meshes/MeshFileTokens.h"

namespace {

using namespace meshfile;

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// A value type of the legacy format: its size in the binary form and what
// its ASCII text must be for the reader's stream extraction to succeed (a
// failed extraction makes the reader go on with a closed stream).
struct ValueType {
    std::size_t bytes = 0;  // 0 for "bit", packed eight to a byte
    bool real = false;
    bool isSigned = true;
};

std::optional<ValueType> FindValueType(std::string_view name) {
    static const std::pair<const char*, ValueType> types[] = {
        {"bit", {0, false, true}},          {"char", {1, false, true}},
        {"signed_char", {1, false, true}},  {"unsigned_char", {1, false, false}},
        {"short", {2, false, true}},        {"unsigned_short", {2, false, false}},
        {"int", {4, false, true}},          {"unsigned_int", {4, false, false}},
        {"vtkidtype", {4, false, true}},    {"long", {8, false, true}},
        {"unsigned_long", {8, false, false}}, {"vtktypeint64", {8, false, true}},
        {"vtktypeuint64", {8, false, false}}, {"float", {4, true, true}},
        {"double", {8, true, true}}};
    const std::string lower = Lower(name);
    for (const auto& [typeName, type] : types)
        if (lower == typeName) return type;
    return std::nullopt;
}

// Decimal text the reader's extraction takes whole, within the type's range;
// the integer value, when wanted, through `integer`.
bool ValueTextFits(std::string_view word, const ValueType& type, std::int64_t* integer) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    if (word.empty() || word.front() == '+') return false;
    const char* const end = word.data() + word.size();
    if (type.real) {
        // Digits, point and exponent only: the extraction knows no "nan",
        // "inf" or hexadecimal forms.
        if (word.find_first_not_of("0123456789.eE+-") != std::string_view::npos) return false;
        if (type.bytes == 4) {
            float value = 0.0f;
            const auto [last, error] = std::from_chars(word.data(), end, value);
            return last == end && error == std::errc();
        }
        double value = 0.0;
        const auto [last, error] = std::from_chars(word.data(), end, value);
        return last == end && error == std::errc();
    }
    std::int64_t value = 0;
    const auto [last, error] = std::from_chars(word.data(), end, value);
    if (last != end || error != std::errc()) return false;
    if (integer) *integer = value;
    if (type.bytes == 8) return type.isSigned || value >= 0;
    if (!type.isSigned) return value >= 0 && value <= std::int64_t(std::numeric_limits<std::uint32_t>::max());
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// The major version as the reader's sscanf(header, "# vtk DataFile Version
// %d.%d") finds it: after the signature, blanks, an integer, a point and a
// second integer, or version 0 when any of them is missing. Null for
// numbers too long to be sure they read the same way there.
std::optional<int> HeaderMajorVersion(std::string_view header, std::size_t signatureLength) {
    std::size_t at = signatureLength;
    const auto skipBlanks = [&] {
        while (at < header.size() && IsBlank(header[at])) ++at;
    };
    bool tooLong = false;
    const auto integer = [&]() -> std::optional<int> {
        skipBlanks();
        bool negative = false;
        if (at < header.size() && (header[at] == '+' || header[at] == '-')) negative = header[at++] == '-';
        const std::size_t start = at;
        while (at < header.size() && header[at] >= '0' && header[at] <= '9') ++at;
        tooLong = tooLong || at - start > 6;
        const auto value = ParseCount(header.substr(start, at - start), 999999);
        if (!value) return std::nullopt;
        return negative ? -int(*value) : int(*value);
    };
    const std::optional<int> major = integer();
    if (!major || at >= header.size() || header[at] != '.') return tooLong ? std::nullopt : std::optional<int>(0);
    ++at;
    const bool minor = integer().has_value();
    if (tooLong) return std::nullopt;
    return minor ? *major : 0;
}

class LegacyScanner {
public:
    explicit LegacyScanner(std::string_view bytes) : bytes_(bytes) {}

    // The next word; empty at the end.
    std::string_view Word() {
        while (at_ < bytes_.size() && IsBlank(bytes_[at_])) ++at_;
        const std::size_t start = at_;
        while (at_ < bytes_.size() && !IsBlank(bytes_[at_])) ++at_;
        return bytes_.substr(start, at_ - start);
    }
    std::string LowerWord() { return Lower(Word()); }
    // The rest of the current line, its line feed consumed.
    std::string_view RestOfLine() {
        const std::size_t end = std::min(bytes_.find('\n', at_), bytes_.size());
        const std::string_view rest = bytes_.substr(at_, end - at_);
        at_ = std::min(end + 1, bytes_.size());
        return rest;
    }
    bool AtEnd() {
        while (at_ < bytes_.size() && IsBlank(bytes_[at_])) ++at_;
        return at_ >= bytes_.size();
    }
    std::size_t Left() const { return bytes_.size() - at_; }

    // The next count bytes; null when fewer are left.
    std::optional<std::string_view> Take(std::uint64_t count) {
        if (count > Left()) return std::nullopt;
        const std::string_view taken = bytes_.substr(at_, std::size_t(count));
        at_ += std::size_t(count);
        return taken;
    }
    // Whether the word just read stands on a line of its own.
    bool AloneOnItsLine(std::string_view word) const {
        const std::size_t start = std::size_t(word.data() - bytes_.data());
        const std::size_t end = start + word.size();
        return start > 0 && bytes_[start - 1] == '\n' && end < bytes_.size() && bytes_[end] == '\n';
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

constexpr std::uint64_t MaxCount = 0x7FFFFFFF;

class LegacyWalk {
public:
    explicit LegacyWalk(std::string_view bytes) : scan_(bytes) {}

    std::string Problem() {
        const std::string_view header = scan_.RestOfLine();
        constexpr std::string_view Signature = "# vtk DataFile Version";
        if (!header.starts_with(Signature)) return "no '# vtk DataFile Version' header";
        // The reader sees the header as a C string, up to a NUL: the version
        // after one would be read differently here and there.
        if (header.find('\0') != std::string_view::npos) return "a NUL byte in the header";
        // Version 5 files store each cell array as OFFSETS and CONNECTIVITY.
        // The reader takes any header it cannot read a version from as
        // version 0: so must this check.
        const std::optional<int> major = HeaderMajorVersion(header, Signature.size());
        if (!major) return "an unreadable version";
        newCells_ = *major >= 5;
        if (header.size() >= 256 || scan_.RestOfLine().size() >= 256) return "a header line too long";
        const std::string form = scan_.LowerWord();
        if (form.starts_with("binary"))
            binary_ = true;
        else if (!form.starts_with("ascii"))
            return "neither ASCII nor BINARY";
        while (!scan_.AtEnd()) {
            const std::string_view word = scan_.Word();
            std::string problem = Lower(word) == "metadata" ? Metadata(word) : Section(Lower(word));
            if (!problem.empty()) return problem;
        }
        return {};
    }

private:
    std::optional<std::uint64_t> Count() { return ParseCount(scan_.Word(), MaxCount); }

    // Values in `tuples` tuples of `components`, each count checked against
    // the bytes left before multiplying: words of well-formed text in ASCII,
    // bytes after the header's line in binary. `integers` collects the
    // values of a binary "int" (big-endian) or any ASCII integer type.
    std::string Tuples(const std::string& section, std::uint64_t tuples, std::uint64_t components,
                       std::string_view typeName, std::vector<std::int64_t>* integers = nullptr) {
        const std::optional<ValueType> type = FindValueType(typeName);
        if (!type) return "an unknown value type in " + section;
        const std::string fewer = "fewer values than " + section + " states";
        // Every value takes at least a byte: a count beyond what is left
        // cannot be there and is not walked.
        if (components == 0 || tuples > scan_.Left() || components > scan_.Left() ||
            tuples * components > scan_.Left())
            return fewer;
        const std::uint64_t count = tuples * components;
        afterArray_ = true;
        lastComponents_ = components;
        if (!binary_) {
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::string_view word = scan_.Word();
                if (word.empty()) return fewer;
                std::int64_t value = 0;
                if (!ValueTextFits(word, *type, &value)) return "a malformed value in " + section;
                if (integers) integers->push_back(value);
            }
            return {};
        }
        scan_.RestOfLine();
        const std::optional<std::string_view> bytes = scan_.Take(type->bytes == 0 ? (count + 7) / 8 : count * type->bytes);
        if (!bytes) return fewer;
        if (integers && type->bytes == 4 && !type->real)
            for (std::size_t at = 0; at + 4 <= bytes->size(); at += 4) {
                const auto* b = reinterpret_cast<const unsigned char*>(bytes->data() + at);
                integers->push_back(std::int32_t(std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 |
                                                 std::uint32_t(b[2]) << 8 | std::uint32_t(b[3])));
            }
        return {};
    }

    // Values the reader takes otherwise than as an array, so that no METADATA
    // may follow them.
    std::string NotAnArray(std::string problem) {
        afterArray_ = false;
        return problem;
    }

    // The format before version 5: `size` integers holding `cells` cells, each
    // its point count and then its point ids. The reader converts them
    // trusting each count.
    std::string CellList(const std::string& section, std::uint64_t cells, std::uint64_t size) {
        std::vector<std::int64_t> values;
        std::string problem = Tuples(section, size, 1, "int", &values);
        if (!problem.empty()) return problem;
        std::uint64_t at = 0, seen = 0;
        while (at < values.size()) {
            const std::int64_t points = values[at];
            if (points < 0 || std::uint64_t(points) >= values.size() - at) return "a cell longer than " + section + " holds";
            at += std::uint64_t(points) + 1;
            ++seen;
        }
        if (seen != cells) return "another number of cells than " + section + " states";
        return NotAnArray({});
    }

    std::string Cells(const std::string& section) {
        const auto first = Count(), second = Count();
        if (!first || !second) return "malformed counts in " + section;
        if (!newCells_) return CellList(section, *first, *second);
        for (const char* record : {"offsets", "connectivity"}) {
            if (scan_.LowerWord() != record) return "no " + std::string(record) + " in " + section;
            const std::string_view type = scan_.Word();
            std::string problem = Tuples(section, record[0] == 'o' ? *first : *second, 1, type);
            if (!problem.empty()) return problem;
        }
        return {};
    }

    // The METADATA block after an array, in the form VTK writes it: named
    // components, one line each, and information keys, each a NAME and a
    // DATA line, up to an empty line. The reader stops reading the file at
    // anything it cannot take there, so anything else is refused.
    std::string Metadata(std::string_view word) {
        const std::string malformed = "a malformed METADATA block";
        if (!afterArray_ || !scan_.AloneOnItsLine(word)) return malformed;
        scan_.RestOfLine();
        for (;;) {
            if (scan_.Left() == 0) return malformed;
            const std::string_view line = scan_.RestOfLine();
            if (line.empty()) return {};
            const std::vector<std::string_view> words = SplitWords(line);
            const std::string first = Lower(words.empty() ? std::string_view() : words[0]);
            if (first == "component_names" && words.size() == 1) {
                for (std::uint64_t i = 0; i < lastComponents_; ++i)
                    if (scan_.Left() == 0 || SplitWords(scan_.RestOfLine()).size() != 1) return malformed;
                continue;
            }
            const auto keys = words.size() == 2 && first == "information" ? ParseCount(words[1], scan_.Left())
                                                                           : std::nullopt;
            if (!keys) return malformed;
            for (std::uint64_t key = 0; key < *keys; ++key) {
                const std::vector<std::string_view> name = SplitWords(scan_.RestOfLine());
                const std::vector<std::string_view> data = SplitWords(scan_.RestOfLine());
                if (name.size() != 4 || Lower(name[0]) != "name" || Lower(name[2]) != "location" ||
                    data.size() < 2 || Lower(data[0]) != "data")
                    return malformed;
                // A vector key: its length, then that many numbers.
                if (data.size() > 2 && (ParseCount(data[1], MaxCount) != data.size() - 2 ||
                                        !std::all_of(data.begin() + 2, data.end(), IsNumber)))
                    return malformed;
            }
        }
    }

    std::string Field() {
        scan_.Word();
        const auto arrays = Count();
        if (!arrays) return "malformed counts in FIELD";
        for (std::uint64_t i = 0; i < *arrays; ++i) {
            std::string_view word = scan_.Word();
            while (Lower(word) == "metadata") {
                std::string problem = Metadata(word);
                if (!problem.empty()) return problem;
                afterArray_ = false;
                word = scan_.Word();
            }
            const std::string name = Lower(word);
            if (name.empty()) return "fewer arrays than FIELD states";
            if (name == "null_array") continue;
            const auto components = Count(), tuples = Count();
            if (!components || !tuples) return "malformed counts in FIELD";
            std::string problem = Tuples("FIELD", *tuples, *components, scan_.Word());
            if (!problem.empty()) return problem;
        }
        return {};
    }

    std::string Section(const std::string& keyword) {
        // Only an array's values may be followed by its METADATA.
        afterArray_ = false;
        if (keyword == "dataset")
            return scan_.LowerWord() == "polydata" ? std::string() : "a data set other than POLYDATA";
        if (keyword == "field") return Field();
        if (keyword == "points") {
            const auto points = Count();
            if (!points) return "malformed counts in POINTS";
            return Tuples("POINTS", *points, 3, scan_.Word());
        }
        if (keyword == "vertices" || keyword == "lines" || keyword == "polygons" || keyword == "triangle_strips")
            return Cells(keyword);
        if (keyword == "point_data" || keyword == "cell_data") {
            const auto count = Count();
            if (!count) return "malformed counts in " + keyword;
            tuples_ = *count;
            return {};
        }
        if (keyword == "scalars") {
            // name, type, an optional component count, then the lookup table's name.
            scan_.Word();
            const std::string_view type = scan_.Word();
            std::string next = scan_.LowerWord();
            std::uint64_t components = 1;
            if (next != "lookup_table") {
                const auto given = ParseCount(next, 4);
                if (!given || *given == 0) return "malformed counts in SCALARS";
                components = *given;
                next = scan_.LowerWord();
            }
            if (next != "lookup_table") return "no LOOKUP_TABLE after SCALARS";
            scan_.Word();
            return Tuples("SCALARS", tuples_, components, type);
        }
        if (keyword == "color_scalars") {
            scan_.Word();
            const auto components = Count();
            if (!components) return "malformed counts in COLOR_SCALARS";
            return NotAnArray(Tuples("COLOR_SCALARS", tuples_, *components, binary_ ? "unsigned_char" : "float"));
        }
        if (keyword == "lookup_table") {
            scan_.Word();
            const auto entries = Count();
            if (!entries) return "malformed counts in LOOKUP_TABLE";
            return NotAnArray(Tuples("LOOKUP_TABLE", *entries, 4, binary_ ? "unsigned_char" : "float"));
        }
        if (keyword == "texture_coordinates") {
            scan_.Word();
            const auto dimension = Count();
            if (!dimension || *dimension > 3) return "malformed counts in TEXTURE_COORDINATES";
            return Tuples("TEXTURE_COORDINATES", tuples_, *dimension, scan_.Word());
        }
        static const std::pair<const char*, std::uint64_t> attributes[] = {
            {"vectors", 3}, {"normals", 3},     {"tensors", 9},   {"tensors6", 6},
            {"global_ids", 1}, {"pedigree_ids", 1}, {"edge_flags", 1}};
        for (const auto& [name, components] : attributes) {
            if (keyword != name) continue;
            scan_.Word();
            return Tuples(keyword, tuples_, components, scan_.Word());
        }
        return "an unknown section '" + keyword.substr(0, 32) + "'";
    }

    LegacyScanner scan_;
    bool binary_ = false;
    bool newCells_ = false;
    std::uint64_t tuples_ = 0;
    bool afterArray_ = false;
    std::uint64_t lastComponents_ = 0;
};

}  // namespace

std::string LegacyPolyDataProblem(std::string_view bytes) { return LegacyWalk(bytes).Problem(); }

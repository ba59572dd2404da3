// The OBJ and STL checks of MeshFileChecks.h; the legacy one is in
// LegacyPolyDataCheck.cpp.
#include "gl/meshes/MeshFileChecks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "gl/meshes/MeshFileTokens.h"

namespace {

using namespace meshfile;

std::string LineText(std::size_t line) { return " at line " + std::to_string(line); }

// VTK 9.1's OBJ reader keeps texture coordinates per material; a "usemtl"
// name of 112 characters or more, in a file with textured faces, makes it
// read through a null pointer. Material names that long are nothing a real
// file needs, so they are refused whether or not the faces are textured.
constexpr std::size_t LongestMaterialName = 111;

struct ObjCounts {
    std::uint64_t vertices = 0;
    std::uint64_t textureCoordinates = 0;
    std::uint64_t normals = 0;
};

// The corner forms v, v/t, v//n and v/t/n; bit 1 texture, bit 2 normal.
std::optional<int> CornerForm(std::string_view corner, const ObjCounts& counts) {
    std::array<std::string_view, 3> parts;
    std::size_t partCount = 0;
    for (;;) {
        const std::size_t slash = corner.find('/');
        if (partCount == 3) return std::nullopt;
        parts[partCount++] = corner.substr(0, slash);
        if (slash == std::string_view::npos) break;
        corner.remove_prefix(slash + 1);
    }
    const auto inRange = [](std::string_view index, std::uint64_t count) {
        const auto value = ParseCount(index, count);
        return value && *value >= 1;
    };
    if (!inRange(parts[0], counts.vertices)) return std::nullopt;
    int form = 0;
    if (partCount >= 2 && !(partCount == 3 && parts[1].empty())) {
        if (!inRange(parts[1], counts.textureCoordinates)) return std::nullopt;
        form |= 1;
    }
    if (partCount == 3) {
        if (!inRange(parts[2], counts.normals)) return std::nullopt;
        form |= 2;
    }
    return form;
}

}  // namespace

std::string ObjFileProblem(std::string_view bytes) {
    if (bytes.find('\0') != std::string_view::npos) return "a NUL byte in the text";
    ObjCounts counts;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // One element, with the lines the reader joins to it ("\" at the very
        // end of a line of corners).
        const std::size_t elementLine = ++lineNumber;
        std::vector<std::string_view> words;
        for (;;) {
            const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
            std::string_view line = bytes.substr(at, end - at);
            at = end + 1;
            std::vector<std::string_view> lineWords = SplitWords(line);
            const bool corners = !words.empty() || (!lineWords.empty() && (lineWords[0] == "f" ||
                                                                           lineWords[0] == "l" || lineWords[0] == "p"));
            const bool joins = corners && !lineWords.empty() && lineWords.back() == "\\" && line.ends_with('\\') &&
                               end < bytes.size();
            if (joins) lineWords.pop_back();
            words.insert(words.end(), lineWords.begin(), lineWords.end());
            if (!joins) break;
            ++lineNumber;
        }
        if (words.empty()) continue;
        const std::string_view command = words[0];
        const std::size_t given = words.size() - 1;
        const bool allNumbers = std::all_of(words.begin() + 1, words.end(), IsNumber);
        if (command == "v" || command == "vn" || command == "vt") {
            const std::size_t needed = command == "vt" ? 2 : 3;
            if (given < needed || !allNumbers) return "a malformed '" + std::string(command) + "'" + LineText(elementLine);
            ++(command == "v" ? counts.vertices : command == "vt" ? counts.textureCoordinates : counts.normals);
        } else if (command == "usemtl" && given >= 1 && words[1].size() > LongestMaterialName) {
            return "a material name of " + std::to_string(words[1].size()) + " characters (at most " +
                   std::to_string(LongestMaterialName) + ")" + LineText(elementLine);
        } else if (command == "f" || command == "l" || command == "p") {
            const std::size_t least = command == "f" ? 3 : command == "l" ? 2 : 1;
            if (given < least) return "too few corners in '" + std::string(command) + "'" + LineText(elementLine);
            std::optional<int> elementForm;
            for (std::size_t i = 1; i < words.size(); ++i) {
                const std::optional<int> form = CornerForm(words[i], counts);
                const bool allowed = form && (command == "f" || *form == 0 || (command == "l" && *form == 1));
                if (!allowed || (elementForm && *elementForm != *form))
                    return "a corner '" + std::string(words[i].substr(0, 32)) + "' naming nothing read before it" +
                           LineText(elementLine);
                elementForm = form;
            }
        }
    }
    return {};
}

std::string StlFileProblem(std::string_view bytes) {
    constexpr std::size_t HeaderBytes = 84;
    constexpr std::size_t TriangleBytes = 50;
    if (bytes.empty()) return "an empty file";
    // The reader takes a file as text by the share of text characters among
    // its first 256 bytes. Only text that starts as ASCII STL does is
    // spared the binary check, so no guess of the reader's can reach a
    // triangle count that is not checked.
    const std::string_view head = bytes.substr(0, 256);
    const bool allText = std::all_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u >= 0x20 && u < 0x7F) || c == '\n' || c == '\r' || c == '\t';
    });
    const std::size_t firstWord = std::min(head.find_first_not_of(" \t\r\n"), head.size());
    if (allText && head.substr(firstWord).starts_with("solid")) return {};
    if (bytes.size() < HeaderBytes) return "a binary file shorter than its 84-byte header";
    const auto* count = reinterpret_cast<const unsigned char*>(bytes.data() + 80);
    const std::uint64_t triangles =
        std::uint64_t(count[0]) | std::uint64_t(count[1]) << 8 | std::uint64_t(count[2]) << 16 | std::uint64_t(count[3]) << 24;
    if (triangles > (bytes.size() - HeaderBytes) / TriangleBytes)
        return "a binary triangle count of " + std::to_string(triangles) + " beyond the file's " +
               std::to_string(bytes.size()) + " bytes";
    return {};
}

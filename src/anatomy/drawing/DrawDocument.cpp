// The XML document of a drawing file: compressed behind its text length, or
// plain.
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "anatomy/drawing/DrawMode.h"
#include "foundation/codec/CompressedBuffer.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/logging/Log.h"

namespace {

// The stored text length may claim at most this many times the file's size;
// inflating never yields more than what the stream holds either way.
constexpr std::int64_t MaxLengthPerFileByte = 100;
// Room the inflate buffer gets beyond the stored length.
constexpr std::uint32_t InflateSlack = 1024;

bool ReadCompressedDocument(const std::vector<std::uint8_t>& bytes, tinyxml2::XMLDocument& document) {
    if (bytes.size() < 4) return false;
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    if (length < 0 || std::int64_t(length) >= MaxLengthPerFileByte * std::int64_t(bytes.size())) return false;
    const std::vector<std::uint8_t> stream(bytes.begin() + 4, bytes.end());
    std::vector<std::uint8_t> text;
    if (!UncompressBytes(stream, text, std::uint32_t(length) + InflateSlack)) return false;
    // The text ends at its first zero byte.
    const void* zero = std::memchr(text.data(), 0, text.size());
    const std::size_t size = zero ? std::size_t(static_cast<const std::uint8_t*>(zero) - text.data()) : text.size();
    return document.Parse(reinterpret_cast<const char*>(text.data()), size) == tinyxml2::XML_SUCCESS;
}

}  // namespace

bool ReadDrawDocument(const String& path, tinyxml2::XMLDocument& document) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    if (bytes.empty() && FileExists(path)) {
        Log("File size was 0", true);
        return false;
    }
    if (ReadCompressedDocument(bytes, document)) return true;
    // Else the same bytes as a plain XML file.
    document.Clear();
    return !bytes.empty() &&
           document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) == tinyxml2::XML_SUCCESS;
}

#include "anatomy/drawing/DrawFileCheck.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "anatomy/drawing/DrawMode.h"
#include "foundation/files/File.h"

namespace {

// The binary stream: slice after slice, a 32-bit slice number, a 32-bit
// point count and that many records of 40 bytes, up to the file's end.
bool IsBinaryDrawStream(const std::vector<std::uint8_t>& bytes) {
    constexpr std::size_t kSliceHead = 8;
    constexpr std::size_t kRecord = 40;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kSliceHead) return false;
        std::int32_t count = 0;
        std::memcpy(&count, bytes.data() + at + 4, 4);
        at += kSliceHead;
        if (count < 0 || std::uint64_t(count) * kRecord > bytes.size() - at) return false;
        at += std::size_t(count) * kRecord;
    }
    return !bytes.empty();
}

}  // namespace

bool IsDrawFile(const String& path) {
    if (GetFileSize(path) <= 0) return false;
    tinyxml2::XMLDocument document;
    if (ReadDrawDocument(path, document))
        return document.FirstChildElement("Segments") != nullptr || document.FirstChildElement("Slices") != nullptr;
    return IsBinaryDrawStream(ReadFileBytes(path));
}

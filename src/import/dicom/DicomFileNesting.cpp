/*
 * Answers from element headers alone whether a file's sequences stay within the nesting limit. The
 * four bytes after the preamble tell a file with a meta group from a bare data set; the meta group
 * yields the data set's start and transfer syntax, and the scan runs from there. A file that
 * cannot be opened, or whose meta group does not read, counts as within the limit.
 */
#include "import/dicom/DicomFileNesting.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string_view>

#include "import/dicom/SequenceNesting.h"

namespace {

constexpr std::streamoff PreambleLength = 128;
// A meta group longer than this is no meta group.
constexpr int MaximumMetaElements = 64;
constexpr std::uint32_t MaximumUidLength = 64;

std::uint32_t LittleEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    // Goes from the last byte, the most significant, to the first: {0x10, 0x00} gives 0x0010.
    // `count` may be 4 at most.
    for (int index = count - 1; index >= 0; --index) value = (value << 8) | bytes[index];
    return value;
}

struct MetaGroup {
    std::streamoff dataSetStart = 0;
    std::string transferSyntax;
};

// Reads the meta group that follows "DICM" (explicit VR little endian by
// definition) up to the first element of another group. False when it does
// not read as one.
bool ReadMetaGroup(std::istream& in, MetaGroup& meta) {
    // The header that ends the group must be among these 64, so at most 63 meta elements pass, and
    // a file that stops right after its meta group gives false.
    for (int count = 0; count < MaximumMetaElements; ++count) {
        const std::streamoff start = in.tellg();
        unsigned char header[8];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
        if (LittleEndian(header, 2) != 0x0002) {
            meta.dataSetStart = start;
            return true;
        }
        const std::string_view vr(reinterpret_cast<const char*>(header + 4), 2);
        std::uint32_t length = LittleEndian(header + 6, 2);
        if (HasLongLength(vr)) {
            unsigned char longLength[4];
            if (!in.read(reinterpret_cast<char*>(longLength), sizeof longLength)) return false;
            length = LittleEndian(longLength, 4);
        }
        if (LittleEndian(header + 2, 2) == 0x0010 && length <= MaximumUidLength) {
            meta.transferSyntax.assign(length, '\0');
            if (!in.read(meta.transferSyntax.data(), length)) return false;
            // UIDs are padded to even length: "1.2.840.10008.1.2" has 17 characters and is stored
            // as 18, which the exact comparisons in DicomFileNestingWithin would miss.
            while (!meta.transferSyntax.empty() && (meta.transferSyntax.back() == '\0' || meta.transferSyntax.back() == ' '))
                meta.transferSyntax.pop_back();
        } else if (!in.seekg(std::streamoff(length), std::ios::cur)) {
            return false;
        }
    }
    return false;
}

bool WithinFrom(std::ifstream& in, std::streamoff start, DataSetEncoding encoding) {
    // An earlier read or scan may have hit the end of the file, and reads fail until that state is
    // cleared.
    in.clear();
    in.seekg(start);
    return SequenceNestingWithin(in, encoding);
}

}  // namespace

bool DicomFileNestingWithin(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) return true;
    std::array<char, 4> magic{};
    in.seekg(PreambleLength);
    const bool partTen = in.read(magic.data(), magic.size()) && std::string_view(magic.data(), 4) == "DICM";
    if (!partTen)
        return WithinFrom(in, 0, {.explicitVr = false, .bigEndian = false}) &&
               WithinFrom(in, 0, {.explicitVr = true, .bigEndian = false});

    MetaGroup meta;
    if (!ReadMetaGroup(in, meta)) return true;
    const std::string& syntax = meta.transferSyntax;
    // Deflated data sets are inflated by the parser; their bytes say nothing here.
    if (syntax == "1.2.840.10008.1.2.1.99") return true;
    // Any other syntax, or none found, keeps the defaults of DataSetEncoding.
    DataSetEncoding encoding;
    if (syntax == "1.2.840.10008.1.2") encoding = {.explicitVr = false, .bigEndian = false};
    if (syntax == "1.2.840.10008.1.2.2") encoding = {.explicitVr = true, .bigEndian = true};
    return WithinFrom(in, meta.dataSetStart, encoding);
}

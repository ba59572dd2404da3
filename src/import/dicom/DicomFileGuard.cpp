#include "import/dicom/DicomFileGuard.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcistrmf.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <streambuf>
#include <string_view>

#include "foundation/codec/ByteOrder.h"
#include "import/dicom/SequenceNesting.h"

namespace {

constexpr std::streamoff PreambleLength = 128;
// A meta group longer than this is no meta group.
constexpr int MaximumMetaElements = 64;
constexpr std::uint32_t MaximumUidLength = 64;

struct MetaGroup {
    std::streamoff dataSetStart = 0;
    std::string transferSyntax;
    // A sequence or an undefined length, which no meta group holds and
    // DCMTK would still descend into.
    bool holdsSequence = false;
};

constexpr std::uint32_t UndefinedLength = 0xFFFFFFFFu;

// Reads the meta group that follows "DICM" (explicit VR little endian by
// definition) as DCMTK does: when it opens with its group length, every
// element within that many bytes belongs to it, whatever its group says;
// otherwise it runs to the first element of another group. False when it
// does not read as one.
bool ReadMetaGroup(std::istream& in, MetaGroup& meta) {
    std::streamoff end = -1;
    for (int count = 0; count < MaximumMetaElements; ++count) {
        const std::streamoff start = in.tellg();
        if (end >= 0 && start >= end) {
            meta.dataSetStart = start;
            return true;
        }
        unsigned char header[8];
        if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
        const std::uint16_t group = LittleEndian16(header);
        const std::uint16_t element = LittleEndian16(header + 2);
        if (end < 0 && group != 0x0002) {
            meta.dataSetStart = start;
            return true;
        }
        const std::string_view vr(reinterpret_cast<const char*>(header + 4), 2);
        std::uint32_t length = LittleEndian16(header + 6);
        if (HasLongLength(vr)) {
            unsigned char longLength[4];
            if (!in.read(reinterpret_cast<char*>(longLength), sizeof longLength)) return false;
            length = LittleEndian32(longLength);
        }
        if (vr == "SQ" || length == UndefinedLength) {
            meta.holdsSequence = true;
            return true;
        }
        if (count == 0 && group == 0x0002 && element == 0x0000 && vr == "UL" && length == 4) {
            unsigned char value[4];
            if (!in.read(reinterpret_cast<char*>(value), sizeof value)) return false;
            end = in.tellg() + std::streamoff(LittleEndian32(value));
        } else if (group == 0x0002 && element == 0x0010 && length <= MaximumUidLength) {
            meta.transferSyntax.assign(length, '\0');
            if (!in.read(meta.transferSyntax.data(), length)) return false;
            while (!meta.transferSyntax.empty() && (meta.transferSyntax.back() == '\0' || meta.transferSyntax.back() == ' '))
                meta.transferSyntax.pop_back();
        } else if (!in.seekg(std::streamoff(length), std::ios::cur)) {
            return false;
        }
    }
    return false;
}

bool WithinFrom(std::ifstream& in, std::streamoff start, DataSetEncoding encoding) {
    in.clear();
    in.seekg(start);
    return SequenceNestingWithin(in, encoding);
}

// The inflated bytes of the deflated data set that starts at `offset` in a
// file, through the same DCMTK filter the parser reads it with.
class DeflatedDataSetBuffer : public std::streambuf {
public:
    DeflatedDataSetBuffer(const std::string& nativePath, std::streamoff offset)
        : stream_(nativePath.c_str(), offile_off_t(offset)) {
        if (stream_.status().good()) stream_.installCompressionFilter(ESC_zlib);
    }

private:
    int_type underflow() override {
        if (stream_.status().bad() || stream_.eos()) return traits_type::eof();
        const offile_off_t got = stream_.read(chunk_.data(), offile_off_t(chunk_.size()));
        if (got <= 0) return traits_type::eof();
        setg(chunk_.data(), chunk_.data(), chunk_.data() + got);
        return traits_type::to_int_type(chunk_[0]);
    }

    DcmInputFileStream stream_;
    std::array<char, 65536> chunk_{};
};

const std::string& NestedTooDeep() {
    static const std::string reason =
        "its sequences nest more than " + std::to_string(MaximumSequenceNesting) + " deep";
    return reason;
}

std::string DeflatedDataSetRefusal(const std::string& nativePath, std::streamoff start) {
    DeflatedDataSetBuffer buffer(nativePath, start);
    std::istream inflated(&buffer);
    switch (ScanDataSetHeaders(inflated, DataSetEncoding{})) {
        case DataSetShape::Sound: return {};
        case DataSetShape::NestedTooDeep: return NestedTooDeep();
        case DataSetShape::ValueBeyondEnd: return "a value runs past the end of its deflated data set";
    }
    return {};
}

}  // namespace

bool LooksLikeDicomFile(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    std::array<unsigned char, PreambleLength + 4> head{};
    in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
    const std::streamsize got = in.gcount();
    if (got == std::streamsize(head.size()) && std::string_view(reinterpret_cast<const char*>(&head[PreambleLength]), 4) == "DICM")
        return true;
    if (got < 8) return false;
    // A bare data set: its elements ascend, so its first one belongs to the
    // lowest group it holds, and every image holds the identifying group.
    const auto opening = [](std::uint16_t group) {
        return group == 0x0000 || group == 0x0002 || group == 0x0004 || group == 0x0008;
    };
    return opening(LittleEndian16(head.data())) || opening(BigEndian16(head.data()));
}

std::string DicomFileRefusal(const std::string& nativePath) {
    std::ifstream in(nativePath, std::ios::binary);
    if (!in) return {};
    std::array<char, 4> magic{};
    in.seekg(PreambleLength);
    const bool partTen = in.read(magic.data(), magic.size()) && std::string_view(magic.data(), 4) == "DICM";
    if (!partTen) {
        const bool within = WithinFrom(in, 0, {.explicitVr = false, .bigEndian = false}) &&
                            WithinFrom(in, 0, {.explicitVr = true, .bigEndian = false});
        return within ? std::string() : NestedTooDeep();
    }

    MetaGroup meta;
    if (!ReadMetaGroup(in, meta)) return {};
    if (meta.holdsSequence) return "its meta header holds a sequence";
    const std::string& syntax = meta.transferSyntax;
    if (syntax == "1.2.840.10008.1.2.1.99") return DeflatedDataSetRefusal(nativePath, meta.dataSetStart);
    DataSetEncoding encoding;
    if (syntax == "1.2.840.10008.1.2") encoding = {.explicitVr = false, .bigEndian = false};
    if (syntax == "1.2.840.10008.1.2.2") encoding = {.explicitVr = true, .bigEndian = true};
    return WithinFrom(in, meta.dataSetStart, encoding) ? std::string() : NestedTooDeep();
}

// The nesting scan made before a received data set is parsed: sequences are
// counted through items of defined and undefined length, in every encoding,
// through the items of an unknown element read as a sequence, and never
// through the fragments of encapsulated pixel data; fixture objects pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>

#include "import/dicom/SequenceNesting.h"
#include "import/support/DicomFixtures.h"
#include "import/support/RawDicomPeer.h"

namespace {

using namespace importtest;

constexpr std::uint32_t Undefined = 0xFFFFFFFFu;

std::string Tag(std::uint16_t group, std::uint16_t element, bool bigEndian) {
    return bigEndian ? Big16(group) + Big16(element) : Little16(group) + Little16(element);
}

std::string Length32(std::uint32_t length, bool bigEndian) { return bigEndian ? Big32(length) : Little32(length); }

// A sequence element's header: Referenced Series Sequence, whose
// dictionary entry says SQ for implicit VR.
std::string SequenceHeader(DataSetEncoding encoding, std::uint32_t length) {
    return Tag(0x0008, 0x1115, encoding.bigEndian) + (encoding.explicitVr ? std::string("SQ") + std::string(2, '\0') : "") +
           Length32(length, encoding.bigEndian);
}

std::string ItemHeader(DataSetEncoding encoding, std::uint32_t length) {
    return Tag(0xFFFE, 0xE000, encoding.bigEndian) + Length32(length, encoding.bigEndian);
}

std::string Delimiters(DataSetEncoding encoding) {
    return Tag(0xFFFE, 0xE00D, encoding.bigEndian) + Length32(0, encoding.bigEndian) +
           Tag(0xFFFE, 0xE0DD, encoding.bigEndian) + Length32(0, encoding.bigEndian);
}

// `depth` sequences one inside the other's item, undefined lengths, closed.
std::string UndefinedNesting(DataSetEncoding encoding, int depth) {
    std::string bytes;
    for (int level = 0; level < depth; ++level) bytes += SequenceHeader(encoding, Undefined) + ItemHeader(encoding, Undefined);
    for (int level = 0; level < depth; ++level) bytes += Delimiters(encoding);
    return bytes;
}

// The same with defined lengths, built from the inside out.
std::string DefinedNesting(DataSetEncoding encoding, int depth) {
    std::string inner = Tag(0x0008, 0x0100, encoding.bigEndian) +
                        (encoding.explicitVr ? "SH" + (encoding.bigEndian ? Big16(2) : Little16(2))
                                             : Length32(2, encoding.bigEndian)) +
                        "AB";
    for (int level = 0; level < depth; ++level) {
        const std::string item = ItemHeader(encoding, std::uint32_t(inner.size())) + inner;
        inner = SequenceHeader(encoding, std::uint32_t(item.size())) + item;
    }
    return inner;
}

// An unknown private element of undefined length in explicit VR: DCMTK
// reads its items as implicit VR little endian sequences.
std::string UnknownElementNesting(int depth) {
    const DataSetEncoding implicit{false, false};
    return Little16(0x0009) + Little16(0x1010) + "UN" + std::string(2, '\0') + Little32(Undefined) +
           ItemHeader(implicit, Undefined) + UndefinedNesting(implicit, depth - 1) + Delimiters(implicit);
}

// Encapsulated pixel data whose fragments hold what looks like deep nesting.
std::string FragmentsThatLookNested() {
    const DataSetEncoding encoding;
    const std::string fragment = UndefinedNesting(encoding, 300);
    return Little16(0x7FE0) + Little16(0x0010) + "OB" + std::string(2, '\0') + Little32(Undefined) +
           ItemHeader(encoding, 0) + ItemHeader(encoding, std::uint32_t(fragment.size())) + fragment +
           Tag(0xFFFE, 0xE0DD, false) + Little32(0);
}

struct Nesting {
    std::string name;
    DataSetEncoding encoding;
    std::string bytes;
    bool within;
};

void PrintTo(const Nesting& nesting, std::ostream* out) { *out << nesting.name; }

const DataSetEncoding ExplicitLittle{true, false};
const DataSetEncoding ExplicitBig{true, true};
const DataSetEncoding ImplicitLittle{false, false};

class SequenceNesting : public ::testing::TestWithParam<Nesting> {};

TEST_P(SequenceNesting, IsCountedThroughEveryKindOfItem) {
    std::istringstream in(GetParam().bytes);
    EXPECT_EQ(SequenceNestingWithin(in, GetParam().encoding, 128), GetParam().within);
}

INSTANTIATE_TEST_SUITE_P(
    DataSets, SequenceNesting,
    ::testing::Values(Nesting{"UndefinedAtTheBound", ExplicitLittle, UndefinedNesting(ExplicitLittle, 128), true},
                      Nesting{"UndefinedBeyondIt", ExplicitLittle, UndefinedNesting(ExplicitLittle, 129), false},
                      Nesting{"DefinedAtTheBound", ExplicitLittle, DefinedNesting(ExplicitLittle, 128), true},
                      Nesting{"DefinedBeyondIt", ExplicitLittle, DefinedNesting(ExplicitLittle, 129), false},
                      Nesting{"BigEndianBeyondIt", ExplicitBig, UndefinedNesting(ExplicitBig, 129), false},
                      Nesting{"BigEndianDefinedAtTheBound", ExplicitBig, DefinedNesting(ExplicitBig, 128), true},
                      Nesting{"ImplicitBeyondIt", ImplicitLittle, UndefinedNesting(ImplicitLittle, 129), false},
                      Nesting{"ImplicitDefinedBeyondIt", ImplicitLittle, DefinedNesting(ImplicitLittle, 129), false},
                      Nesting{"UnknownElementBeyondIt", ExplicitLittle, UnknownElementNesting(129), false},
                      Nesting{"UnknownElementAtTheBound", ExplicitLittle, UnknownElementNesting(128), true},
                      Nesting{"SiblingsAreNotNesting", ExplicitLittle,
                              [] {
                                  std::string bytes;
                                  for (int count = 0; count < 300; ++count)
                                      bytes += UndefinedNesting(ExplicitLittle, 2);
                                  return bytes;
                              }(),
                              true},
                      Nesting{"FragmentsAreNotNesting", ExplicitLittle, FragmentsThatLookNested(), true}),
    [](const ::testing::TestParamInfo<Nesting>& info) { return info.param.name; });

// The data sets of the fixture objects, after their meta headers.
TEST(SequenceNestingOfFixtures, PassesEveryFixtureObject) {
    for (const char* series : {"ct", "ct-rle", "ct-jpeg-lossless", "ct-jpegls"}) {
        const std::string file = FixtureFiles(series).front();
        std::ifstream in(file, std::ios::binary);
        std::string head(144, '\0');
        in.read(head.data(), 144);
        const std::uint32_t metaLength = std::uint32_t(std::uint8_t(head[140])) |
                                         std::uint32_t(std::uint8_t(head[141])) << 8 |
                                         std::uint32_t(std::uint8_t(head[142])) << 16 |
                                         std::uint32_t(std::uint8_t(head[143])) << 24;
        in.seekg(144 + metaLength);
        EXPECT_TRUE(SequenceNestingWithin(in, ExplicitLittle)) << file;
    }
}

}  // namespace

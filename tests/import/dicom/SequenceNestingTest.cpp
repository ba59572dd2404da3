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
#include <utility>

#include "foundation/files/File.h"
#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomFile.h"
#include "import/dicom/DicomFileGuard.h"
#include "import/dicom/SequenceNesting.h"
#include "import/support/DicomFixtures.h"
#include "import/support/RawDicomPeer.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using namespace importtest;

// The length value that DICOM reserves for "undefined": the content then runs up to a delimiter.
constexpr std::uint32_t Undefined = 0xFFFFFFFFu;

// Group and element are swapped one by one, not as a single 32-bit number. (0008,1115) is 08 00 15
// 11 in little endian and 00 08 11 15 in big endian.
std::string Tag(std::uint16_t group, std::uint16_t element, bool bigEndian) {
    return bigEndian ? Big16(group) + Big16(element) : Little16(group) + Little16(element);
}

std::string Length32(std::uint32_t length, bool bigEndian) { return bigEndian ? Big32(length) : Little32(length); }

// A sequence element's header: Referenced Series Sequence, whose
// dictionary entry says SQ for implicit VR.
std::string SequenceHeader(DataSetEncoding encoding, std::uint32_t length) {
    // In explicit VR the header is 12 bytes: tag, "SQ", two reserved bytes and a 32-bit length.
    // Implicit VR has only tag and length, 8 bytes.
    return Tag(0x0008, 0x1115, encoding.bigEndian) + (encoding.explicitVr ? std::string("SQ") + std::string(2, '\0') : "") +
           Length32(length, encoding.bigEndian);
}

std::string ItemHeader(DataSetEncoding encoding, std::uint32_t length) {
    // Items carry no VR even in explicit encodings, so this header is always 8 bytes.
    return Tag(0xFFFE, 0xE000, encoding.bigEndian) + Length32(length, encoding.bigEndian);
}

std::string Delimiters(DataSetEncoding encoding) {
    // The item has to be closed before the sequence around it. Both delimiters have length zero.
    return Tag(0xFFFE, 0xE00D, encoding.bigEndian) + Length32(0, encoding.bigEndian) +
           Tag(0xFFFE, 0xE0DD, encoding.bigEndian) + Length32(0, encoding.bigEndian);
}

// `depth` sequences one inside the other's item, undefined lengths, closed.
std::string UndefinedNesting(DataSetEncoding encoding, int depth) {
    std::string bytes;
    // All levels are opened first and then closed. Depth 2 gives sequence, item, sequence, item,
    // followed by two pairs of delimiters. In explicit VR a level takes 20 bytes to open and 16 to
    // close.
    for (int level = 0; level < depth; ++level) bytes += SequenceHeader(encoding, Undefined) + ItemHeader(encoding, Undefined);
    for (int level = 0; level < depth; ++level) bytes += Delimiters(encoding);
    return bytes;
}

// The same with defined lengths, built from the inside out.
std::string DefinedNesting(DataSetEncoding encoding, int depth) {
    // The innermost item holds one short element with the value "AB". SH has a 16-bit length in
    // explicit VR, so the element is 10 bytes in either form.
    std::string inner = Tag(0x0008, 0x0100, encoding.bigEndian) +
                        (encoding.explicitVr ? "SH" + (encoding.bigEndian ? Big16(2) : Little16(2))
                                             : Length32(2, encoding.bigEndian)) +
                        "AB";
    // Each length must be known before its header is written, hence the order. In explicit VR the
    // first pass wraps 10 bytes in an item of 18 and a sequence of 30, and the next pass makes
    // these 38 and 50.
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
    // The unknown element is itself the first level, so only depth - 1 sequences go inside. Its
    // own header is explicit, while everything in it, delimiters included, is implicit.
    return Little16(0x0009) + Little16(0x1010) + "UN" + std::string(2, '\0') + Little32(Undefined) +
           ItemHeader(implicit, Undefined) + UndefinedNesting(implicit, depth - 1) + Delimiters(implicit);
}

// Encapsulated pixel data whose fragments hold what looks like deep nesting.
std::string FragmentsThatLookNested() {
    const DataSetEncoding encoding;
    // 300 levels are far beyond the bound of 128, so a scan that entered the fragment would refuse
    // the data.
    const std::string fragment = UndefinedNesting(encoding, 300);
    // The first item is the offset table, left empty, and the second is the fragment. A sequence
    // delimiter then ends the pixel data, with no item delimiter, because the fragments have
    // defined lengths.
    return Little16(0x7FE0) + Little16(0x0010) + "OB" + std::string(2, '\0') + Little32(Undefined) +
           ItemHeader(encoding, 0) + ItemHeader(encoding, std::uint32_t(fragment.size())) + fragment +
           Tag(0xFFFE, 0xE0DD, false) + Little32(0);
}

struct Nesting {
    std::string name;
    DataSetEncoding encoding;
    std::string bytes;
    // The answer expected from the scan: true when the nesting stays within 128.
    bool within;
};

void PrintTo(const Nesting& nesting, std::ostream* out) { *out << nesting.name; }

// The members are explicitVr and then bigEndian.
const DataSetEncoding ExplicitLittle{true, false};
const DataSetEncoding ExplicitBig{true, true};
const DataSetEncoding ImplicitLittle{false, false};

class SequenceNesting : public ::testing::TestWithParam<Nesting> {};

TEST_P(SequenceNesting, IsCountedThroughEveryKindOfItem) {
    std::istringstream in(GetParam().bytes);
    // The bound is inclusive: 128 levels pass and 129 do not.
    EXPECT_EQ(SequenceNestingWithin(in, GetParam().encoding, 128), GetParam().within);
}

// Cases at 128 and 129 stand side by side, so a count that is off by one fails in one of them.
// Defined lengths are tested apart from undefined ones because no delimiter tells the scan when to
// step back out.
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
                                  // These are 600 sequences, but at most two are open at a time. A
                                  // count that did not go down when a sequence closes would pass
                                  // 128 at the 65th pair.
                                  for (int count = 0; count < 300; ++count)
                                      bytes += UndefinedNesting(ExplicitLittle, 2);
                                  return bytes;
                              }(),
                              true},
                      Nesting{"FragmentsAreNotNesting", ExplicitLittle, FragmentsThatLookNested(), true},
                      // Two capitals no standard representation has take a 32-bit
                      // length, as DCMTK reads them; the nesting follows the value.
                      Nesting{"UnknownCapitalsHaveALongLength", ExplicitLittle,
                              Tag(0x0009, 0x1010, false) + "LN" + std::string(2, '\0') + Little32(0) +
                                  UndefinedNesting(ExplicitLittle, 129),
                              false},
                      // Left to the parser, which refuses it.
                      Nesting{"ItemDelimiterOutsideAnySequence", ExplicitLittle,
                              Tag(0xFFFE, 0xE00D, false) + Little32(0), true}),
    [](const ::testing::TestParamInfo<Nesting>& info) { return info.param.name; });

// The data sets of the fixture objects, after their meta headers.
TEST(SequenceNestingOfFixtures, PassesEveryFixtureObject) {
    for (const char* series : {"ct", "ct-rle", "ct-jpeg-lossless", "ct-jpegls"}) {
        const std::string file = FixtureFiles(series).front();
        std::ifstream in(file, std::ios::binary);
        // 144 bytes are the preamble (128), "DICM" (4) and the group length element (12), whose
        // value fills the last four, at 140 to 143.
        std::string head(144, '\0');
        in.read(head.data(), 144);
        // The value is little endian. Going through uint8_t stops a byte of 0x80 or more from
        // being sign-extended where char is signed. Bytes C8 00 00 00 give 200.
        const std::uint32_t metaLength = std::uint32_t(std::uint8_t(head[140])) |
                                         std::uint32_t(std::uint8_t(head[141])) << 8 |
                                         std::uint32_t(std::uint8_t(head[142])) << 16 |
                                         std::uint32_t(std::uint8_t(head[143])) << 24;
        // The group length counts from the end of its own value, so with 200 the data set starts
        // at offset 344.
        in.seekg(144 + metaLength);
        // No bound is passed, so this uses the function's default. The compressed series are also
        // scanned as explicit little endian, the encoding of their data sets.
        EXPECT_TRUE(SequenceNestingWithin(in, ExplicitLittle)) << file;
    }
}

}  // namespace

// Files the folder scan reads: nesting beyond the bound is refused with a
// log line before the parser descends into it; the bound itself still reads.
namespace {

std::string MetaElement(std::uint16_t element, const char* vr, std::string value) {
    return ShortElement(0x0002, element, vr, std::move(value));
}

std::string PartTenFile(const std::string& transferSyntax, const std::string& dataSet) {
    // Built first, because its size is the value of the group length element written in front of
    // it.
    const std::string group = MetaElement(0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7") +
                              MetaElement(0x0003, "UI", "1.2.3.4.5") + MetaElement(0x0010, "UI", transferSyntax);
    // The meta header is explicit VR little endian whatever the transfer syntax says, so only
    // dataSet changes its encoding between the cases.
    return std::string(128, '\0') + "DICM" + Little16(0x0002) + Little16(0x0000) + "UL" + Little16(4) +
           Little32(std::uint32_t(group.size())) + group + dataSet;
}

struct NestedFile {
    std::string name;
    std::string bytes;
    // True means two things together: the refusal line is logged and no data set comes back.
    bool refused;
};

void PrintTo(const NestedFile& file, std::ostream* out) { *out << file.name; }

class NestedDicomFile : public ::testing::TestWithParam<NestedFile> {};

TEST_P(NestedDicomFile, IsRefusedBeforeTheParserWhenItNestsBeyondTheBound) {
    const testsupport::WorkingDirectoryScope scope;
    // The path is joined with a backslash and turned into the platform's form only for the stream.
    // The reader gets it as it is, and the log line must repeat it that way.
    const String path = String(WorkingDirectory) + "\\nested.dcm";
    std::ofstream(ToNativePath(path), std::ios::binary) << GetParam().bytes;
    testsupport::LogCapture log;
    const DicomFileRead read = ReadDicomFile(path, 256);
    const std::string refusal = "Refusing DICOM file: " + path + " (its sequences nest more than 128 deep)";
    // Comparing with the flag checks both directions, so a file at the bound must not be logged as
    // refused.
    EXPECT_EQ(log.HasMessage(refusal), GetParam().refused);
    if (GetParam().refused) EXPECT_EQ(read.dataset, nullptr);
    else EXPECT_NE(read.dataset, nullptr);
}

// Deep enough that the parser's recursion overflows a thread's stack.
constexpr int StackBreakingDepth = 200000;

// The two bare data sets have no preamble or meta header, so their encoding must be found from the
// bytes before the nesting can be counted. The deepest file is 200,000 levels of 36 bytes, about
// 7.2 MB, and the scan has to refuse it without using up the stack itself.
INSTANTIATE_TEST_SUITE_P(
    Files, NestedDicomFile,
    ::testing::Values(
        NestedFile{"ExplicitLittleAtTheBound", PartTenFile("1.2.840.10008.1.2.1", DefinedNesting(ExplicitLittle, 128)),
                   false},
        NestedFile{"ExplicitLittleBeyondIt", PartTenFile("1.2.840.10008.1.2.1", UndefinedNesting(ExplicitLittle, 129)),
                   true},
        NestedFile{"ImplicitLittleBeyondIt", PartTenFile("1.2.840.10008.1.2", UndefinedNesting(ImplicitLittle, 129)),
                   true},
        NestedFile{"ExplicitBigBeyondIt", PartTenFile("1.2.840.10008.1.2.2", UndefinedNesting(ExplicitBig, 129)), true},
        NestedFile{"CompressedSyntaxReadsAsExplicitLittle",
                   PartTenFile("1.2.840.10008.1.2.5", UndefinedNesting(ExplicitLittle, 129)), true},
        NestedFile{"BareImplicitDataSetBeyondIt", UndefinedNesting(ImplicitLittle, 129), true},
        NestedFile{"BareExplicitDataSetBeyondIt", UndefinedNesting(ExplicitLittle, 129), true},
        NestedFile{"DeepEnoughToBreakTheStack",
                   PartTenFile("1.2.840.10008.1.2.1", UndefinedNesting(ExplicitLittle, StackBreakingDepth)), true}),
    [](const ::testing::TestParamInfo<NestedFile>& info) { return info.param.name; });

// No meta header holds a sequence; DCMTK would still descend into one.
TEST(MetaHeaderWithASequence, IsRefusedBeforeTheParser) {
    const testsupport::WorkingDirectoryScope scope;
    const String path = String(WorkingDirectory) + "\\meta-sequence.dcm";
    const std::string group = MetaElement(0x0002, "UI", "1.2.840.10008.5.1.4.1.1.7") +
                              SequenceHeader(ExplicitLittle, Undefined).replace(0, 4, Little16(0x0002) + Little16(0x0100)) +
                              UndefinedNesting(ExplicitLittle, 2) + Delimiters(ExplicitLittle) +
                              MetaElement(0x0010, "UI", "1.2.840.10008.1.2.1");
    // The group length covers the sequence as well, and no data set follows the meta header.
    std::ofstream(ToNativePath(path), std::ios::binary)
        << std::string(128, '\0') + "DICM" + Little16(0x0002) + Little16(0x0000) + "UL" + Little16(4) +
               Little32(std::uint32_t(group.size())) + group;
    testsupport::LogCapture log;
    EXPECT_EQ(ReadDicomFile(path, 256).dataset, nullptr);
    // The reason differs from the one for deep nesting, so this also shows which check refused the
    // file.
    EXPECT_TRUE(log.HasMessage("Refusing DICOM file: " + path + " (its meta header holds a sequence)"))
        << ::testing::PrintToString(log.Messages());
}

TEST(NestedDicomFixtures, EveryFixtureObjectStillReads) {
    // One uncompressed and three compressed series. An empty refusal means that the whole file
    // passes the guard, meta header included, where the earlier fixture test scanned the data set
    // alone.
    for (const char* series : {"ct", "ct-rle", "ct-jpeg-lossless", "ct-jpegls"})
        EXPECT_EQ(DicomFileRefusal(FixtureFiles(series).front()), "") << series;
}

}  // namespace

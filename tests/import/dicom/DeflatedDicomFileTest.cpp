// Deflated files read from a folder: DCMTK sizes an element's value by the
// length its header declares, and a deflated data set gives the parser no
// file size to measure that length against. Such a file is refused, with a
// log line, when a value runs past the end of what its data set inflates
// to; a sound deflated file still reads.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "foundation/paths/NativePath.h"
#include "import/dicom/DicomFile.h"
#include "import/support/DeflatedBytes.h"
#include "import/support/RawDicomPeer.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"

namespace {

using namespace importtest;

constexpr std::uint32_t DeclaredBytes = 775u << 20;

std::string LongElementHeader(std::uint16_t group, std::uint16_t element, const char* vr, std::uint32_t length) {
    return Little16(group) + Little16(element) + vr + std::string(2, '\0') + Little32(length);
}

std::string Identifiers() {
    return ShortElement(0x0008, 0x0016, "UI", UID_CTImageStorage) + ShortElement(0x0008, 0x0018, "UI", "1.2.3.4.5.6.7") +
           ShortElement(0x0010, 0x0010, "PN", "Deflated^Patient");
}

// `firstGroup` opens the meta group after its group length: DCMTK takes
// every element within the group length as meta, whatever its group.
std::string DeflatedFile(const std::string& plainDataSet, std::uint16_t firstGroup = 0x0002) {
    const std::string group = ShortElement(firstGroup, 0x0002, "UI", UID_CTImageStorage) +
                              ShortElement(0x0002, 0x0003, "UI", "1.2.3.4.5.6.7") +
                              ShortElement(0x0002, 0x0010, "UI", UID_DeflatedExplicitVRLittleEndianTransferSyntax);
    return std::string(128, '\0') + "DICM" + ShortElement(0x0002, 0x0000, "UL", Little32(std::uint32_t(group.size()))) +
           group + Deflated(plainDataSet);
}

const std::string DeclaringPixelData =
    Identifiers() + LongElementHeader(0x7FE0, 0x0010, "OB", DeclaredBytes) + std::string(16, '\x55');

struct DeflatedCase {
    std::string name;
    std::string file;
    bool refused;
};

void PrintTo(const DeflatedCase& file, std::ostream* out) { *out << file.name; }

class DeflatedDicomFile : public ::testing::TestWithParam<DeflatedCase> {};

TEST_P(DeflatedDicomFile, IsRefusedWithoutReservingALengthItsDataDoesNotHold) {
    testsupport::InChildProcess([&] {
        const String path = String(WorkingDirectory) + "\\deflated.dcm";
        std::ofstream(ToNativePath(path), std::ios::binary) << GetParam().file;
        testsupport::LogCapture log;
        // Well below the declared length.
        const testsupport::AllocationCap cap(std::size_t(256) << 20);
        ASSERT_TRUE(cap.Installed());
        const DicomFileRead read = ReadDicomFile(path, 256);
        EXPECT_FALSE(cap.Exceeded()) << "an allocation followed the declared length";
        const std::string refusal =
            "Refusing DICOM file: " + path + " (a value runs past the end of its deflated data set)";
        EXPECT_EQ(log.HasMessage(refusal), GetParam().refused) << ::testing::PrintToString(log.Messages());
        if (GetParam().refused) {
            EXPECT_EQ(read.dataset, nullptr);
        } else {
            ASSERT_NE(read.dataset, nullptr);
            OFString name;
            EXPECT_TRUE(read.dataset->findAndGetOFString(DCM_PatientName, name).good());
            EXPECT_EQ(std::string(name.c_str()), "Deflated^Patient");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(
    Files, DeflatedDicomFile,
    ::testing::Values(
        DeflatedCase{"SoundPixelData",
                     DeflatedFile(Identifiers() + LongElementHeader(0x7FE0, 0x0010, "OB", 4096) +
                                  std::string(4096, '\x55')),
                     false},
        DeflatedCase{"PixelDataDeclaringHundredsOfMegabytes", DeflatedFile(DeclaringPixelData), true},
        DeflatedCase{"TextDeclaringHundredsOfMegabytes",
                     DeflatedFile(Identifiers() + LongElementHeader(0x0008, 0x0119, "UC", DeclaredBytes) +
                                  "A short text"),
                     true},
        DeflatedCase{"FragmentDeclaringHundredsOfMegabytes",
                     DeflatedFile(Identifiers() + LongElementHeader(0x7FE0, 0x0010, "OB", 0xFFFFFFFFu) +
                                  Little16(0xFFFE) + Little16(0xE000) + Little32(0) + Little16(0xFFFE) +
                                  Little16(0xE000) + Little32(DeclaredBytes) + std::string(64, '\x11')),
                     true},
        // Two capitals no standard representation has: DCMTK reads a 32-bit length.
        DeflatedCase{"UnknownRepresentationDeclaringHundredsOfMegabytes",
                     DeflatedFile(Identifiers() + LongElementHeader(0x0009, 0x1010, "LN", DeclaredBytes) +
                                  std::string(16, '\x55')),
                     true},
        DeflatedCase{"MetaGroupHoldingAnElementOfAnotherGroup", DeflatedFile(DeclaringPixelData, 0x002D), true}),
    [](const ::testing::TestParamInfo<DeflatedCase>& info) { return info.param.name; });

}  // namespace

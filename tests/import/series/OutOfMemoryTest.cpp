// A picture within the decoding limit can still outgrow the memory left:
// DCMTK then throws std::bad_alloc from its decoder. Filing skips the
// picture and a series load leaves the slice at 0 or answers empty, each
// with a log line; neither throws. Each case runs in a child whose address
// space allows only `headroom` more than it uses (not under sanitizers,
// which reserve address space of their own).
#include <gtest/gtest.h>

#include <ostream>

#include "support/AddressSpaceCap.h"
#include "import/support/SeriesVolumes.h"
#include "support/ChildProcess.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

class ShortMemory : public ::testing::TestWithParam<int> {};

TEST_P(ShortMemory, FilingAndLoadingALargeRlePictureNeverThrow) {
    if (!testsupport::CanCapAddressSpace) GTEST_SKIP() << "no address-space cap under sanitizers";
    const std::size_t headroom = std::size_t(GetParam()) << 20;
    testsupport::InChildProcess([&] {
        const std::vector<String> files = FixtureFiles("faults/rle-large");
        const DicomDirectory::Pointer directory = NewDirectory();
        ASSERT_TRUE(testsupport::CapAddressSpace(headroom));
        const RawLogCapture log;
        try {
            for (const String& file : files) FileDicomPath(*directory, file);
            if (const ImportDicomSeries::Pointer series = OnlySeries(*directory)) series->LoadVolume();
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "std::bad_alloc left filing or loading";
        }
    });
}

// From too little for the 32 MB picture to enough for it and its copies.
INSTANTIATE_TEST_SUITE_P(OutOfMemory, ShortMemory, ::testing::Values(8, 24, 40, 56, 72, 96, 128),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "MegabytesLeft";
                         });

}  // namespace

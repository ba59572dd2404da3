// Dose grids: one multi-frame image loads frame by frame with the grid's
// frame step as z and Dose Grid Scaling applied when it is a positive number.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcfilefo.h>

#include <algorithm>
#include <cstring>
#include <ostream>

#include "import/support/SeriesVolumes.h"
#include "support/RawLogCapture.h"

using namespace importtest;

namespace {

// The stored values of a fixture file's pixel data, 16- or 32-bit.
std::vector<double> StoredValues(const std::string& relative, int bitsAllocated) {
    DcmFileFormat file;
    EXPECT_TRUE(file.loadFile((FixtureRoot() / relative).c_str()).good());
    const Uint8* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, bytes, &length).good());
    std::vector<double> values;
    // The index steps by whole samples, 2 bytes for 16-bit data and 4 for 32-bit, and a trailing
    // partial sample is dropped. When the element was not found, bytes is null and the result is
    // empty, which the caller's size assertion then catches.
    for (unsigned long i = 0; bytes && i + bitsAllocated / 8 <= length; i += bitsAllocated / 8) {
        // Zeroed for each sample because a 16-bit copy fills only two of the four bytes; on a
        // little-endian machine these are the low ones, so the rest must already be 0 for the
        // number to come out right.
        std::uint32_t value = 0;
        std::memcpy(&value, bytes + i, bitsAllocated / 8);
        values.push_back(value);
    }
    return values;
}

struct DoseCase {
    const char* name;
    const char* folder;
    int bitsAllocated;
    // The factor the loaded volume should show, not the file's own text: the absent, empty and
    // zero cases expect 1.0, meaning the stored values come through unchanged.
    double scaling;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failures instead of the struct's raw bytes.
void PrintTo(const DoseCase& c, std::ostream* out) { *out << c.name; }

class DoseGrid : public ::testing::TestWithParam<DoseCase> {};

TEST_P(DoseGrid, LoadsTenFramesWithStepAndScaling) {
    const DoseCase& c = GetParam();
    const std::string folder = std::string("series/dose/") + c.folder;
    // Must exist before the load, since the last check relies on it having seen any line the load
    // logs.
    const RawLogCapture log;
    const FloatVolume::Pointer volume = LoadFixture(folder);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize(), (FloatVolume::SizeType{{32, 32, 10}}));
    EXPECT_NEAR(volume->GetSpacing()[2], 2.5, 1e-6);
    EXPECT_NEAR(volume->GetSpacing()[0], 2.0, 1e-6);
    EXPECT_NEAR(volume->GetOrigin()[2], 10.0, 1e-6);
    const std::vector<double> stored = StoredValues(folder + "/dose.dcm", c.bitsAllocated);
    // 32 x 32 x 10 is 10240 samples. The assertion stops the test here on another count, because
    // the loop below uses the same index for the volume's buffer.
    ASSERT_EQ(stored.size(), 32u * 32u * 10u);
    std::size_t differences = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Both factors are narrowed to float before multiplying, so the expectation carries float
        // rounding: a stored 2000 with scaling 0.001 gives about 2.0.
        const float expected = static_cast<float>(stored[i]) * static_cast<float>(c.scaling);
        // The tolerance is absolute up to 1 and relative above it: 1e-6 for an expected 0.5, 5e-5
        // for an expected 50. Mismatches are counted so that a wrong scaling gives one failure
        // rather than thousands.
        if (std::abs(volume->GetBufferPointer()[i] - expected) > 1e-6 * std::max(1.0f, expected)) ++differences;
    }
    EXPECT_EQ(differences, 0u);
    EXPECT_TRUE(log.Messages().empty());
}

const DoseCase DoseCases[] = {
    {"ThirtyTwoBitScaled", "u32-scaled", 32, 0.001},    {"ScalingAbsent", "u32-absent", 32, 1.0},
    {"ScalingEmpty", "u32-empty", 32, 1.0},             {"ScalingZero", "u32-zero", 32, 1.0},
    {"SixteenBitScaled", "u16-scaled", 16, 0.001},      {"TwelveBitStoredScaled", "u12-scaled", 16, 0.001},
};

INSTANTIATE_TEST_SUITE_P(MultiFrame, DoseGrid, ::testing::ValuesIn(DoseCases),
                         [](const ::testing::TestParamInfo<DoseCase>& info) { return info.param.name; });

TEST(MultiFrame, TwoMultiFrameImagesAvoidTheRoadAndCopyNothing) {
    const RawLogCapture log;
    EXPECT_FALSE(LoadFixture("series/dose/two-grids"));
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Error: cannot load DICOM image (size mismatch)"), 2);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Unable to load multi-frame image."), 0);
}

// Calls the multi-frame loader directly on a series that loads normally through LoadVolume. It has
// to answer empty and log exactly one line, the same line whose absence the test above checks.
TEST(MultiFrame, SeriesWithoutAMultiFrameImageIsRefused) {
    const DicomDirectory::Pointer directory = FiledDirectory(FixtureFiles("series/single"));
    const ImportDicomSeries::Pointer series = OnlySeries(*directory);
    ASSERT_TRUE(series);
    const RawLogCapture log;
    EXPECT_FALSE(series->LoadMultiFrameVolume());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Unable to load multi-frame image."});
}

}  // namespace

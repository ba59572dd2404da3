// Loaded series equal ITK's GDCM reading of the same files in values and
// geometry: CT in Hounsfield units, MR, PET with fractional rescales, odd
// sizes, and pydicom's own small CT and MR.
#include <gtest/gtest.h>

#include <dcmtk/dcmdata/dcfilefo.h>

#include <ostream>

#include "import/support/SeriesVolumes.h"

using namespace importtest;

namespace {

struct ReferenceCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the table and
    // made of characters GoogleTest accepts there, without spaces or dashes.
    const char* name;
    const char* folder;
    double tolerance;  // float rounding of a rescale done in another order
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

class ReferenceValues : public ::testing::TestWithParam<ReferenceCase> {};

// Both volumes come from the same folder, one through the importer and one through ITK. The
// importer's result is asserted first because it is dereferenced in the comparisons.
TEST_P(ReferenceValues, EqualItkGdcmVoxelForVoxelWithItsGeometry) {
    const ReferenceCase& c = GetParam();
    const FloatVolume::Pointer ours = LoadFixture(c.folder);
    ASSERT_TRUE(ours);
    const FloatVolume::Pointer reference = ReferenceFolder(c.folder);
    ExpectSameGeometry(*ours, *reference);
    ExpectSameVoxels(*ours, *reference, c.tolerance);
}

// Cases with whole-number rescales allow no difference; those with a fractional slope or intercept
// allow 1e-6.
const ReferenceCase ReferenceCases[] = {
    {"SignedCt", "ct", 0.0},
    {"CtWithInterceptInHounsfieldUnits", "series/ct-hu", 0.0},
    {"EightBitMr", "series/mr8", 0.0},
    {"PetWithSlopeOneHalf", "series/pt-half", 1e-6},
    {"PetWithSlopeOneThousandth", "series/pt-milli", 1e-6},
    {"FractionalIntercept", "series/pt-offset", 1e-6},
    {"EightBit63By17", "series/odd-63x17", 0.0},
};

INSTANTIATE_TEST_SUITE_P(Loading, ReferenceValues, ::testing::ValuesIn(ReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

TEST(Loading, CtInterceptGivesStoredValuesMinus1024) {
    const std::vector<String> files = FixtureFiles("series/ct-hu");
    const FloatVolume::Pointer volume = LoadFolder(files);
    ASSERT_TRUE(volume);
    // One slice for each file is a precondition of the loop, which uses k for both.
    ASSERT_EQ(volume->GetLargestPossibleRegion().GetSize()[2], files.size());
    // The files are named in slice order.
    for (std::size_t k = 0; k < files.size(); ++k) {
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(files[k].c_str()).good());
        // Points into memory owned by the dataset, so it is valid only while this iteration's file
        // object lives.
        const Uint16* stored = nullptr;
        unsigned long count = 0;
        ASSERT_TRUE(file.getDataset()->findAndGetUint16Array(DCM_PixelData, stored, &count).good());
        const std::vector<float> slice = Slice(*volume, k);
        ASSERT_EQ(slice.size(), count);
        // A stored 0 must give -1024 and a stored 1024 must give 0. Exact equality is fair because
        // float holds every 16-bit integer, and its difference from 1024, without rounding.
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(slice[i], static_cast<float>(stored[i]) - 1024.0f) << i;
    }
}

TEST(Loading, PetSlopesKeepFractions) {
    // Stored 1, 3, 5 with slope 0.5 are 0.5, 1.5, 2.5, not DCMTK's rounded 0, 1, 2.
    const FloatVolume::Pointer half = LoadFixture("series/pt-half");
    ASSERT_TRUE(half);
    EXPECT_FLOAT_EQ(half->GetBufferPointer()[1], 0.5f);
    EXPECT_FLOAT_EQ(half->GetBufferPointer()[3], 1.5f);
    const FloatVolume::Pointer milli = LoadFixture("series/pt-milli");
    ASSERT_TRUE(milli);
    // Voxel 511 holds stored 511, and 511 x 0.001 is 0.511. That has no exact binary form, hence a
    // comparison within a few units in the last place.
    EXPECT_FLOAT_EQ(milli->GetBufferPointer()[511], 0.511f);
}

TEST(Loading, PydicomSmallCtAndMrEqualItk) {
    for (const char* name : {"CT_small.dcm", "MR_small.dcm"}) {
        // Names the file in a failure, which the line number alone cannot do inside a loop.
        SCOPED_TRACE(name);
        const std::string path = PydicomFile(name);
        ASSERT_FALSE(path.empty());
        const FloatVolume::Pointer ours = LoadFolder({String(path)});
        ASSERT_TRUE(ours);
        const FloatVolume::Pointer reference = ReferenceVolume({path});
        // Only voxels are compared here; the parameterized test above covers geometry as well.
        ExpectSameVoxels(*ours, *reference);
    }
}

}  // namespace

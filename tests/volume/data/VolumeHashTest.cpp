// Content hashes key stored documents (masks, alignments, volume states):
// the hashes of fixed synthetic volumes, and of the voxels the conversions
// make from fixed images, must never drift. The expected digests are SHA-1
// of the little-endian float voxels listed in each case, computed
// independently (exact rational voxel values rounded to the nearest float).
#include <gtest/gtest.h>

#include <itkImage.h>

#include <thread>

#include "volume/support/ItkTestImages.h"
#include "volume/data/SeriesVolume.h"

namespace {

using testimages::Geometry;
using testimages::MakeImage;

constexpr const char* EmptyDigest = "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";

TEST(VolumeHash, EmptyVolumeHashesNoBytes) {
    BasicVolumeTexture volume("");
    EXPECT_EQ(volume.GetHash(), EmptyDigest);
}

// 4 x 3 x 2 voxels, voxel i = i / 8 - 1.
constexpr const char* RampDigest = "D3F128049B3BCFC44974903B9E456EB9D064103C";
void FillRamp(BasicVolumeTexture& volume) {
    volume.dimensions = {4, 3, 2};
    volume.AllocateVoxels();
    for (std::size_t i = 0; i < volume.voxels.size(); ++i) volume.voxels[i] = float(i) / 8.0f - 1.0f;
}

TEST(VolumeHash, IsComputedOnceAndKeptWhenVoxelsChange) {
    BasicVolumeTexture volume("");
    FillRamp(volume);
    EXPECT_EQ(volume.GetHash(), RampDigest);
    volume.voxels[0] = 42.0f;
    volume.voxels.resize(3);
    EXPECT_EQ(volume.GetHash(), RampDigest);
}

TEST(VolumeHash, TwoThreadsAskingAtOnceGetTheSameDigest) {
    BasicVolumeTexture volume("");
    FillRamp(volume);
    String other;
    std::thread asking([&] { other = volume.GetHash(); });
    const String mine = volume.GetHash();
    asking.join();
    EXPECT_EQ(mine, RampDigest);
    EXPECT_EQ(other, mine);
}

struct PinnedConversion {
    const char* name;
    std::function<bool(SeriesVolume&)> convert;
    const char* digest;
};

std::ostream& operator<<(std::ostream& out, const PinnedConversion& c) { return out << c.name; }

// 4 x 3 x 2 images; pixel i in buffer order.
const PinnedConversion pinnedConversions[] = {
    {"UChar", [](SeriesVolume& v) {
         return v.FromUCharImage("", MakeImage<unsigned char>(Geometry{}, [](std::size_t i) { return (i * 37) % 256; }));
     },
     "4E2992468004080B22177EBD778E27B9DB0A4F05"},
    {"Short", [](SeriesVolume& v) {
         return v.FromShortImage("", MakeImage<short>(Geometry{}, [](std::size_t i) {
                                     return int((i * 2731) % 65536) - 32768;
                                 }));
     },
     "E2912F2253A869B70322CD4A65228090317D18BE"},
    {"UShort", [](SeriesVolume& v) {
         return v.FromUShortImage("",
                                  MakeImage<unsigned short>(Geometry{}, [](std::size_t i) { return (i * 2849) % 65536; }));
     },
     "657BB580989549BD6A1491AA01B05019DA2B719A"},
    // Rescaled from -1024..3070 by the intensity-rescale filter.
    {"Float", [](SeriesVolume& v) {
         return v.FromFloatImage("", MakeImage<float>(Geometry{}, [](std::size_t i) { return -1024.0 + 178.0 * i; }),
                                 true);
     },
     "2083E516C6E14B891212343AC962012C741B7450"},
};

class PinnedConversionHash : public testing::TestWithParam<PinnedConversion> {};

TEST_P(PinnedConversionHash, ConversionOfFixedImageKeepsItsDigest) {
    SeriesVolume volume("g");
    ASSERT_TRUE(GetParam().convert(volume));
    // The conversion itself takes the hash: what happens to the voxels
    // afterwards (rescaling, masking) does not reach it.
    volume.voxels[0] += 1.0f;
    EXPECT_EQ(volume.GetHash(), GetParam().digest);
}

INSTANTIATE_TEST_SUITE_P(PixelTypes, PinnedConversionHash, testing::ValuesIn(pinnedConversions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

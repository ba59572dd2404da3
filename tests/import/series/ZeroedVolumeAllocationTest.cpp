// The voxel buffer of a loaded series starts at 0 without being written,
// takes values, and survives ITK's own handling: a second allocation of
// another size and a filter that reads it.
#include <gtest/gtest.h>

#include <itkImage.h>
#include <itkMultiplyImageFilter.h>

#include <algorithm>

#include "import/series/ZeroedVolumeAllocation.h"

namespace {

using FloatVolume = itk::Image<float, 3>;

FloatVolume::Pointer VolumeOfSize(itk::SizeValueType x, itk::SizeValueType y, itk::SizeValueType z) {
    FloatVolume::Pointer volume = FloatVolume::New();
    volume->SetRegions(FloatVolume::RegionType(FloatVolume::SizeType{{x, y, z}}));
    return volume;
}

bool AllEqual(const FloatVolume& volume, float value) {
    const float* voxels = volume.GetBufferPointer();
    return std::all_of(voxels, voxels + volume.GetLargestPossibleRegion().GetNumberOfPixels(),
                       [value](float v) { return v == value; });
}

TEST(ZeroedVolumeAllocation, EveryVoxelStartsAtZero) {
    // 32 MB: more than one large page, and a size malloc would map too.
    const FloatVolume::Pointer volume = VolumeOfSize(512, 512, 32);
    AllocateZeroedVolume(*volume);
    ASSERT_NE(volume->GetBufferPointer(), nullptr);
    EXPECT_TRUE(AllEqual(*volume, 0.0f));
}

TEST(ZeroedVolumeAllocation, ReallocatingAtAnotherSizeKeepsAWorkingZeroedBuffer) {
    const FloatVolume::Pointer volume = VolumeOfSize(64, 64, 4);
    AllocateZeroedVolume(*volume);
    volume->SetRegions(FloatVolume::RegionType(FloatVolume::SizeType{{128, 64, 8}}));
    volume->Allocate(true);
    EXPECT_TRUE(AllEqual(*volume, 0.0f));
    volume->FillBuffer(2.0f);
    EXPECT_TRUE(AllEqual(*volume, 2.0f));
}

TEST(ZeroedVolumeAllocation, AFilterReadsTheBufferLikeAnyOther) {
    const FloatVolume::Pointer volume = VolumeOfSize(64, 64, 4);
    AllocateZeroedVolume(*volume);
    volume->FillBuffer(3.0f);
    using Multiply = itk::MultiplyImageFilter<FloatVolume, FloatVolume, FloatVolume>;
    const Multiply::Pointer multiply = Multiply::New();
    multiply->SetInput1(volume);
    multiply->SetConstant2(0.5f);
    multiply->Update();
    EXPECT_TRUE(AllEqual(*multiply->GetOutput(), 1.5f));
}

}  // namespace

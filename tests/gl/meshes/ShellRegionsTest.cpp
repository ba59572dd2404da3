// The shell's wall kept whole: of the voxels at or above the value only the
// largest region joined across faces stays, and of the cavities below the
// value inside it the small ones (a scan's noise) are filled, while the
// hollow, the outside and any cavity of the kept size stay below.
#include <gtest/gtest.h>

#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <functional>

#include "gl/meshes/ShellRegions.h"

namespace {

constexpr int kSide = 20;

// A float image of kSide voxels a side: 1 where `solid` holds, else 0.
vtkSmartPointer<vtkImageData> Image(const std::function<bool(int, int, int)>& solid) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(kSide, kSide, kSide);
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* values = static_cast<float*>(image->GetScalarPointer());
    for (int z = 0; z < kSide; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) values[(z * kSide + y) * kSide + x] = solid(x, y, z) ? 1.0f : 0.0f;
    return image;
}

float At(vtkImageData* image, int x, int y, int z) {
    return static_cast<float*>(image->GetScalarPointer())[(z * kSide + y) * kSide + x];
}

bool InBox(int x, int y, int z, int low, int high) {
    return x >= low && x <= high && y >= low && y <= high && z >= low && z <= high;
}

}  // namespace

// A hollow box (wall 4 voxels, hollow 6 x 6 x 6 = 216 voxels) with a one-voxel
// bubble in its wall and a two-voxel speck apart from it in the hollow.
TEST(ShellRegions, KeepTheLargestWallFillItsBubblesAndLeaveTheHollow) {
    const auto wall = [](int x, int y, int z) {
        const bool box = InBox(x, y, z, 3, 16) && !InBox(x, y, z, 7, 12);
        const bool bubble = x == 4 && y == 10 && z == 10;
        const bool speck = (x == 9 || x == 10) && y == 9 && z == 9;
        return (box && !bubble) || speck;
    };
    auto image = Image(wall);
    const ShellRegionCount count = KeepLargestSolidRegion(image, 0.5, 100);
    EXPECT_EQ(count.regions, 2) << "the wall and the speck";
    EXPECT_EQ(count.filledCavities, 1) << "the bubble";
    EXPECT_GE(At(image, 4, 10, 10), 0.5f) << "the bubble is filled";
    EXPECT_LT(At(image, 9, 9, 9), 0.5f) << "the speck goes";
    EXPECT_LT(At(image, 10, 10, 10), 0.5f) << "the hollow stays";
    EXPECT_LT(At(image, 0, 0, 0), 0.5f) << "the outside stays";
    EXPECT_GE(At(image, 3, 3, 3), 0.5f) << "the wall stays";

    // A cavity of the kept size or more stays: here the hollow itself.
    auto kept = Image(wall);
    EXPECT_EQ(KeepLargestSolidRegion(kept, 0.5, 1).filledCavities, 0);
    EXPECT_LT(At(kept, 4, 10, 10), 0.5f);
    auto filled = Image(wall);
    EXPECT_EQ(KeepLargestSolidRegion(filled, 0.5, 217).filledCavities, 2) << "the hollow of 216 voxels too";
    EXPECT_GE(At(filled, 10, 10, 10), 0.5f);
}

// The distance-transform erosion against vtkImageContinuousErode3D itself,
// voxel for voxel, on blobby 0/1 images that touch the image border, for
// odd, even, lopsided-small and per-axis kernels and two scalar types.
#include <gtest/gtest.h>

#include <vtkDataArray.h>
#include <vtkImageContinuousErode3D.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include <glm/geometric.hpp>

#include <ostream>
#include <random>
#include <string>

#include "gl/meshes/EllipsoidErosion.h"

namespace {

// Balls of 1 on 0, a few of them cut by the border, with single 0 voxels
// scattered through them so that the kernel meets isolated holes too.
vtkSmartPointer<vtkImageData> Blobs(glm::ivec3 size, int scalarType, unsigned seed) {
    // The same seed gives the same image on each run of one build, so a mismatch reported with its
    // seed can be reproduced.
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(size.x, size.y, size.z);
    // The slices are thicker than the pixels are wide, which lets the comparison below see whether
    // the spacing of 2.0 survives the erosion.
    image->SetSpacing(0.7, 0.7, 2.0);
    image->SetOrigin(-0.7, -0.7, -2.0);
    image->AllocateScalars(scalarType, 1);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Ball {
        glm::dvec3 centre;
        double radius;
    };
    std::vector<Ball> balls;
    // Centres fall anywhere inside the image and radii lie between 4 and 12 voxels, so a ball
    // centred near a face runs past it.
    for (int i = 0; i < 5; ++i)
        balls.push_back({glm::dvec3(unit(random), unit(random), unit(random)) * glm::dvec3(size),
                         4.0 + 8.0 * unit(random)});
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    // The id grows with x fastest, then y, then z, which is the order in which VTK stores the
    // points of an image.
    vtkIdType id = 0;
    for (int z = 0; z < size.z; ++z)
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x, ++id) {
                bool inside = false;
                for (const Ball& ball : balls) inside |= glm::distance(glm::dvec3(x, y, z), ball.centre) < ball.radius;
                // Drawn for each voxel, inside a ball or not. For 34 x 29 x 23 = 22678 voxels that
                // makes about 45 draws that count as holes.
                const bool hole = unit(random) < 0.002;
                scalars->SetComponent(id, 0, inside && !hole ? 1.0 : 0.0);
            }
    return image;
}

vtkSmartPointer<vtkImageData> VtkErosion(vtkImageData* image, glm::ivec3 kernel) {
    auto erode = vtkSmartPointer<vtkImageContinuousErode3D>::New();
    erode->SetInputData(image);
    erode->SetKernelSize(kernel.x, kernel.y, kernel.z);
    erode->Update();
    // The smart pointer made from the raw output holds its own reference, so the image outlives
    // the filter that is released here.
    return erode->GetOutput();
}

struct ErosionCase {
    const char* label;
    glm::ivec3 kernel;
    int scalarType;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const ErosionCase& c, std::ostream* out) { *out << c.label; }

class EllipsoidErosion : public ::testing::TestWithParam<ErosionCase> {};

TEST_P(EllipsoidErosion, MatchesVtksErosionVoxelForVoxel) {
    const ErosionCase& c = GetParam();
    for (unsigned seed : {1u, 2u, 3u}) {
        const auto image = Blobs({34, 29, 23}, c.scalarType, seed);
        const auto expected = VtkErosion(image, c.kernel);
        const auto eroded = ErodeByEllipsoid(image, c.kernel);
        // A null result means that the image was refused, and everything below dereferences it, so
        // the test stops here.
        ASSERT_NE(eroded, nullptr);
        int dims[3], expectedDims[3];
        eroded->GetDimensions(dims);
        expected->GetDimensions(expectedDims);
        // The voxel loop walks both images with one index, which is right only when their
        // dimensions agree.
        ASSERT_EQ(glm::ivec3(dims[0], dims[1], dims[2]), glm::ivec3(expectedDims[0], expectedDims[1], expectedDims[2]));
        EXPECT_EQ(eroded->GetScalarType(), expected->GetScalarType());
        EXPECT_DOUBLE_EQ(eroded->GetSpacing()[2], 2.0);
        vtkDataArray* ours = eroded->GetPointData()->GetScalars();
        vtkDataArray* theirs = expected->GetPointData()->GetScalars();
        ASSERT_EQ(ours->GetNumberOfTuples(), theirs->GetNumberOfTuples());
        // Differences are counted and checked once after the loop, so a wrong kernel gives one
        // failure per seed and not thousands.
        vtkIdType mismatches = 0, kept = 0, ones = 0;
        for (vtkIdType i = 0; i < ours->GetNumberOfTuples(); ++i) {
            mismatches += ours->GetComponent(i, 0) != theirs->GetComponent(i, 0);
            kept += theirs->GetComponent(i, 0) != 0.0;
            ones += image->GetPointData()->GetScalars()->GetComponent(i, 0) != 0.0;
        }
        EXPECT_EQ(mismatches, 0) << "seed " << seed;
        // The case means something only when the erosion keeps some voxels
        // and takes others.
        EXPECT_GT(kept, 0) << "seed " << seed;
        EXPECT_LT(kept, ones) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EllipsoidErosion,
    ::testing::Values(ErosionCase{"SmallestTwo", {2, 2, 2}, VTK_FLOAT}, ErosionCase{"Odd3", {3, 3, 3}, VTK_FLOAT},
                      ErosionCase{"Even8", {8, 8, 8}, VTK_FLOAT}, ErosionCase{"Odd9Bytes", {9, 9, 9}, VTK_UNSIGNED_CHAR},
                      ErosionCase{"PerAxis12x12x3", {12, 12, 3}, VTK_FLOAT},
                      ErosionCase{"ThickSlices6x6x2", {6, 6, 2}, VTK_FLOAT},
                      ErosionCase{"AllAxesDiffer5x7x4", {5, 7, 4}, VTK_DOUBLE},
                      ErosionCase{"OneVoxelAcross1x6x1", {1, 6, 1}, VTK_SHORT}),
    [](const ::testing::TestParamInfo<ErosionCase>& info) { return std::string(info.param.label); });

// Null is the answer that tells a caller to use VTK's own filter.
TEST(EllipsoidErosionRefusal, LeavesImagesOtherThanZerosAndOnesToVtk) {
    auto image = Blobs({10, 10, 10}, VTK_FLOAT, 4);
    // Tuple 5 is the voxel (5, 0, 0). This single value between 0 and 1 is enough to have the
    // whole image refused.
    image->GetPointData()->GetScalars()->SetComponent(5, 0, 0.5);
    EXPECT_EQ(ErodeByEllipsoid(image, {3, 3, 3}), nullptr);
    auto colour = vtkSmartPointer<vtkImageData>::New();
    colour->SetDimensions(4, 4, 4);
    colour->AllocateScalars(VTK_FLOAT, 3);
    EXPECT_EQ(ErodeByEllipsoid(colour, {3, 3, 3}), nullptr);
}

}  // namespace

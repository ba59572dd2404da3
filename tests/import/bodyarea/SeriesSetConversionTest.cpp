// SeriesSet::FromItkImage: values divided by 255 as they are, the image's
// spacing and size, and none of its placement.
#include <gtest/gtest.h>
#include <itkImage.h>

#include <memory>
#include <vector>

#include "import/bodyarea/SeriesSet.h"

namespace {

using Image = itk::Image<float, 3>;

// 3 x 2 x 2 values from -510 to 765 (outside 0..255 on both sides), placed
// away from the identity.
Image::Pointer TiltedImage() {
    Image::Pointer image = Image::New();
    Image::SizeType size = {{3, 2, 2}};
    image->SetRegions(Image::RegionType(size));
    image->Allocate();
    const double spacing[3] = {0.25, 0.5, 4.0};
    image->SetSpacing(spacing);
    const double origin[3] = {-10.0, 20.0, 30.0};
    image->SetOrigin(origin);
    Image::DirectionType direction;
    direction.Fill(0.0);
    direction(0, 1) = 1.0;
    direction(1, 0) = 1.0;
    direction(2, 2) = -1.0;
    image->SetDirection(direction);
    float* values = image->GetBufferPointer();
    for (int i = 0; i < 12; ++i) values[i] = -510.0f + 115.0f * float(i);
    return image;
}

}  // namespace

TEST(SeriesSetConversion, DividesEveryValueBy255AndKeepsItsPlacement) {
    auto set = std::make_shared<SeriesSet>();
    const glm::dmat4 fixedBefore = set->GetFixedMatrix();
    const glm::dvec4 originBefore = set->GetOrigin();
    Image::Pointer image = TiltedImage();
    std::vector<float> expected;
    for (int i = 0; i < 12; ++i) expected.push_back((-510.0f + 115.0f * float(i)) / 255.0f);

    EXPECT_TRUE(set->FromItkImage("1.2.3", image));
    EXPECT_EQ(std::vector<float>(set->voxels.begin(), set->voxels.end()), expected);
    EXPECT_EQ(set->dimensions, glm::ivec3(3, 2, 2));
    EXPECT_EQ(set->spacing, glm::dvec3(0.25, 0.5, 4.0));
    EXPECT_STREQ(set->name.c_str(), "1.2.3");
    EXPECT_EQ(set->GetFixedMatrix(), fixedBefore);
    EXPECT_EQ(set->GetOrigin(), originBefore);
    EXPECT_EQ(set->GetKeptHash().size(), 40u);
    // The set holds no reference to the image afterwards.
    EXPECT_EQ(image->GetReferenceCount(), 1);
}

TEST(SeriesSetConversion, NullImageLeavesTheSetAlone) {
    auto set = std::make_shared<SeriesSet>();
    EXPECT_FALSE(set->FromItkImage("1.2.3", nullptr));
    EXPECT_TRUE(set->name.empty());
    EXPECT_TRUE(set->GetKeptHash().empty());
    EXPECT_EQ(set->levelCount, 0xFFFF);
}

// Conversions from ITK and VTK images: per pixel type the value range, level
// count, thresholds, window and voxel scaling; the image geometry carried
// into the volume's matrices and back out through the exports; naming.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkRescaleIntensityImageFilter.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkShortArray.h>
#include <vtkSmartPointer.h>

#include <glm/vec4.hpp>

#include <cmath>
#include <functional>
#include <vector>

#include "volume/support/ItkTestImages.h"
#include "volume/data/SeriesVolume.h"

namespace {

using testimages::Geometry;
using testimages::MakeImage;
using testimages::ObliqueGeometry;

// Pixels of a 4 x 3 x 2 image from a short list, repeated.
template <class Pixel>
typename itk::Image<Pixel, 3>::Pointer ImageOf(const std::vector<double>& values) {
    // The list must not be empty, as its size is the divisor. With three values, pixel 7 takes
    // values[1].
    return MakeImage<Pixel>(Geometry{}, [&](std::size_t i) { return values[i % values.size()]; });
}

// One row of the conversion table: the pixels to put in and the state expected afterwards. The
// upper threshold has no field because the test expects 1 for every row.
struct ConversionCase {
    const char* name;
    // Wraps one of the volume's From... methods, so that a single test body can drive all pixel
    // types; it passes on the method's success flag.
    std::function<bool(SeriesVolume&, const std::vector<double>&)> convert;
    std::vector<double> pixels;
    double minimum;
    double maximum;
    int levels;
    float lowerThreshold;
    float windowMinimum;
    float windowMaximum;
    // Expected voxel of each pixel value, in the same order.
    std::vector<float> voxels;
};

// GoogleTest finds this operator by argument-dependent lookup, so it must stay in the namespace of
// ConversionCase. Without it a failing case is printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const ConversionCase& c) { return out << c.name; }

bool FromUChar(SeriesVolume& v, const std::vector<double>& p) { return v.FromUCharImage("v", ImageOf<unsigned char>(p)); }
bool FromShort(SeriesVolume& v, const std::vector<double>& p) { return v.FromShortImage("v", ImageOf<short>(p)); }
bool FromUShort(SeriesVolume& v, const std::vector<double>& p) {
    return v.FromUShortImage("v", ImageOf<unsigned short>(p));
}
bool FromFloat(SeriesVolume& v, const std::vector<double>& p) {
    // The last argument permits rescaling in the image's own buffer, which is fine here because
    // the image is a temporary that nobody reads again.
    return v.FromFloatImage("v", ImageOf<float>(p), true);
}
// A one-component float VTK image of the values, repeated.
vtkSmartPointer<vtkImageData> VtkFloatImage(int nx, int ny, int nz, const std::vector<float>& values) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(nx, ny, nz);
    image->SetSpacing(0.5, 0.75, 2.0);
    // A nonzero origin, so a conversion that picked it up would be noticed.
    image->SetOrigin(100.0, 200.0, 300.0);
    // Allocation takes its size from the dimensions, so they have to be set first. The type and
    // component count given here are what make the float cast below valid.
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* data = static_cast<float*>(image->GetScalarPointer());
    for (std::size_t i = 0; i < std::size_t(nx) * ny * nz; ++i) data[i] = values[i % values.size()];
    return image;
}
// A 4 x 3 x 2 image, normalisation allowed.
bool FromVtkFloat(SeriesVolume& v, const std::vector<double>& p) {
    return v.FromImage("v", VtkFloatImage(4, 3, 2, std::vector<float>(p.begin(), p.end())), true);
}

// The voxels column follows from the others. Integer pixels are divided by the type's maximum
// without clamping, so -1024 becomes -1024/32767 and -32768 ends just below -1. Rescaled floats
// are measured from the minimum: in FloatCT 1023.5 lies 2047.5 above -1024 in a range of 4095,
// which gives 0.5. The long limits of FloatNarrow are the floats 0.4f and 0.6f written as doubles,
// needed because the range is compared exactly.
const ConversionCase conversionCases[] = {
    // Bytes: fixed range and window, the threshold default.
    {"UChar", FromUChar, {0, 51, 255}, 0, 255, 256, 0.01f, 0.0f, 1.0f, {0.0f, 0.2f, 1.0f}},
    // Signed 16-bit: 32767 levels; thresholds and window from the image's
    // range. A negative lower end is kept by the threshold but clamped to 0
    // by the window.
    {"ShortPositive", FromShort, {100, 2000, 32767}, 0, 32767, 32767, 100.0f / 32767.0f, 100.0f / 32767.0f, 1.0f,
     {100.0f / 32767.0f, 2000.0f / 32767.0f, 1.0f}},
    {"ShortNegative", FromShort, {-1024, 0, 3071}, 0, 32767, 32767, -1024.0f / 32767.0f, 0.0f, 3071.0f / 32767.0f,
     {-1024.0f / 32767.0f, 0.0f, 3071.0f / 32767.0f}},
    {"ShortExtremes", FromShort, {-32768, 32767}, 0, 32767, 32767, -32768.0f / 32767.0f, 0.0f, 1.0f,
     {-1.0000305f, 1.0f}},
    // Unsigned 16-bit: 65535 levels.
    {"UShort", FromUShort, {1000, 32768, 65535}, 0, 65535, 65535, 1000.0f / 65535.0f, 1000.0f / 65535.0f, 1.0f,
     {1000.0f / 65535.0f, 0.5000076f, 1.0f}},
    // Floats: outside 0..1 rescaled, range and levels of the input.
    {"FloatCT", FromFloat, {-1024, 1023.5, 3071}, -1024, 3071, 4095, 0.01f, 0.0f, 1.0f, {0.0f, 0.5f, 1.0f}},
    // Inside 0..1 with a range of at least 0.5: copied unchanged.
    {"FloatFractions", FromFloat, {0.25, 0.5, 1.0}, 0.25, 1.0, 750, 0.01f, 0.0f, 1.0f, {0.25f, 0.5f, 1.0f}},
    // Inside 0..1 but a range of 0.2: rescaled.
    {"FloatNarrow", FromFloat, {0.4, 0.5, 0.6}, 0.4000000059604645, 0.6000000238418579, 200, 0.01f, 0.0f, 1.0f,
     {0.0f, 0.5f, 1.0f}},
    // A range of 100 counts in hundredths.
    {"FloatHundred", FromFloat, {0, 50, 100}, 0, 100, 10000, 0.01f, 0.0f, 1.0f, {0.0f, 0.5f, 1.0f}},
    // Constant: range 0, no levels.
    {"FloatConstant", FromFloat, {0.5}, 0.5, 0.5, 0, 0.01f, 0.0f, 1.0f, {0.0f}},
    // VTK floats: the range and levels of the input; outside 0..1 each voxel
    // is normalised to its sign, inside with a usable range copied.
    {"VtkFloatNormalized", FromVtkFloat, {-300, 0, 45.5, 1200}, -300, 1200, 1500, 0.01f, 0.0f, 1.0f,
     {-1.0f, 0.0f, 1.0f, 1.0f}},
    {"VtkFloatFractions", FromVtkFloat, {0.25, 0.875, 0.5}, 0.25, 0.875, 625, 0.01f, 0.0f, 1.0f,
     {0.25f, 0.875f, 0.5f}},
};

class ConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTable, SetsRangeLevelsThresholdsWindowAndVoxels) {
    const ConversionCase& c = GetParam();
    auto volume = std::make_shared<SeriesVolume>("Imported Volume Objects");
    // Fatal, because after a refused conversion the remaining checks would describe an unconverted
    // volume.
    ASSERT_TRUE(c.convert(*volume, c.pixels));

    // Every row ends as one float channel, byte and 16-bit input included, since the voxels are
    // already scaled to floats by then.
    EXPECT_EQ(volume->pixelType, GLenum(GL_FLOAT));
    EXPECT_EQ(volume->pixelFormat, GLenum(GL_RED));
    EXPECT_EQ(volume->internalFormat, GLenum(GL_R32F));
    // Exact comparison: integer conversions report the fixed range of the type, whatever the
    // pixels are, while float conversions report the range found in the input.
    EXPECT_EQ(volume->dataMinimum, c.minimum);
    EXPECT_EQ(volume->dataMaximum, c.maximum);
    EXPECT_EQ(volume->levelCount, c.levels);
    EXPECT_FLOAT_EQ(volume->lowerThreshold, c.lowerThreshold);
    // Stays at 1 even where the window ends lower, as in ShortNegative with 3071/32767.
    EXPECT_EQ(volume->upperThreshold, 1.0f);
    EXPECT_FLOAT_EQ(volume->transferFunction.GetWindowMinimum(), c.windowMinimum);
    EXPECT_FLOAT_EQ(volume->transferFunction.GetWindowMaximum(), c.windowMaximum);

    ASSERT_EQ(volume->voxels.size(), 24u);
    EXPECT_EQ(volume->dimensions, glm::ivec3(4, 3, 2));
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) {
        // Walks the expected list with the same modulo that filled the image, so voxel i is
        // compared with the pixel it came from.
        EXPECT_FLOAT_EQ(volume->voxels[i], c.voxels[i % c.voxels.size()]) << "voxel " << i;
    }
}

// The name becomes part of the test's name, so each row needs a unique one made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(PixelTypes, ConversionTable, testing::ValuesIn(conversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeriesVolumeConversion, LevelCountsChangeRegimeAt51Point2And512) {
    const struct {
        double range;
        std::int32_t levels;
    } cases[] = {
        // Thousandths below 51.2, hundredths below 512, whole units above.
        {0.0, 0}, {0.2, 200}, {1.0, 1000}, {51.1875, 51187},
        {51.2, 5120}, {100.0, 10000}, {511.75, 51175},
        {512.0, 512}, {4095.0, 4095}, {65535.9, 65535},
        // Past 32 bits the count stops at the largest one.
        {2147483647.0, 2147483647}, {1e12, 2147483647}, {6.8e38, 2147483647},
    };
    // The largest ranges need the limit applied before the conversion to an integer, because
    // converting a double that does not fit is undefined in C++.
    for (const auto& c : cases) EXPECT_EQ(LevelCountForRange(c.range), c.levels) << c.range;
}

TEST(SeriesVolumeConversion, NullImagesAreRefusedAndLeaveTheVolumeUnchanged) {
    SeriesVolume volume("group");
    // Set beforehand so that a refused call which had already stored its name argument would be
    // caught.
    volume.name = "kept";
    EXPECT_FALSE(volume.FromUCharImage("x", nullptr));
    EXPECT_FALSE(volume.FromShortImage("x", nullptr));
    EXPECT_FALSE(volume.FromUShortImage("x", nullptr));
    EXPECT_FALSE(volume.FromFloatImage("x", nullptr, true));
    EXPECT_FALSE(volume.FromImage("x", nullptr, true));
    EXPECT_EQ(volume.name, "kept");
    EXPECT_TRUE(volume.voxels.empty());
    // The level count of a volume that no conversion has touched.
    EXPECT_EQ(volume.levelCount, 0xFFFF);
    // The static maker reports failure with a null pointer rather than an empty volume.
    EXPECT_EQ(SeriesVolume::MakeFromVtkImage(nullptr, "x"), nullptr);
}

// The flag decides who owns the pixels afterwards. With false the caller's image stays as it was;
// with true its buffer moves into the volume and the image is left without one, so the caller must
// not read its pixels again.
TEST(SeriesVolumeConversion, InPlaceRescalingTakesTheCallersBuffer) {
    auto kept = ImageOf<float>({-100, 0, 100});
    SeriesVolume copied("g");
    ASSERT_TRUE(copied.FromFloatImage("copied", kept, false));
    EXPECT_EQ(kept->GetBufferPointer()[0], -100.0f);

    auto taken = ImageOf<float>({-100, 0, 100});
    SeriesVolume inPlace("g");
    ASSERT_TRUE(inPlace.FromFloatImage("in place", taken, true));
    EXPECT_EQ(taken->GetBufferPointer(), nullptr);
    // Both ways must agree: -100, 0 and 100 become 0, 0.5 and 1.
    EXPECT_EQ(inPlace.voxels, copied.voxels);
    EXPECT_EQ(inPlace.voxels[0], 0.0f);
    EXPECT_EQ(inPlace.voxels[2], 1.0f);
}

// Float images are rescaled from the range found once; every voxel must
// come out as ITK's RescaleIntensityImageFilter gives it, to the bit.
TEST(SeriesVolumeConversion, RescaledFloatsMatchItksRescaleIntensityFilterBitForBit) {
    // Each list takes a different path. For a constant, ITK divides by the value instead of by the
    // zero range: 7 gets the scale 1/7 and the shift -1, which brings it to about 0.
    const std::vector<std::vector<double>> images = {
        {-1024.0, 3071.0, 17.25, -3.5, 1000.125, 0.1},  // a CT's range
        {0.4, 0.41, 0.5999, 0.6},                       // inside 0..1, too narrow to keep
        {7.0},                                          // constant: scaled by its value
        {-2.0},                                         // constant below zero
    };
    for (const auto& values : images) {
        SCOPED_TRACE(testing::Message() << "first value " << values[0]);
        auto reference = itk::RescaleIntensityImageFilter<itk::Image<float, 3>, itk::Image<float, 3>>::New();
        reference->SetInput(ImageOf<float>(values));
        // The output limits must be set before Update; a float output defaults to the whole range
        // of the type.
        reference->SetOutputMinimum(0.0f);
        reference->SetOutputMaximum(1.0f);
        reference->Update();
        SeriesVolume volume("g");
        // A fresh image for each side, because this conversion takes its input's buffer and the
        // filter must not depend on it.
        ASSERT_TRUE(volume.FromFloatImage("v", ImageOf<float>(values), true));
        ASSERT_EQ(volume.voxels.size(), 24u);
        const float* expected = reference->GetOutput()->GetBufferPointer();
        for (std::size_t i = 0; i < volume.voxels.size(); ++i)
            EXPECT_EQ(volume.voxels[i], expected[i]) << "voxel " << i;
    }
}

// The transposition lies in the indexing. GLM's first index is the column and ITK's is the row, so
// equal elements at [i][j] mean transposed matrices. For a rotation the transpose is also the
// inverse, which turns scene directions into volume axes.
TEST(SeriesVolumeGeometry, FixedMatrixIsTheTransposedDirectionAndOriginIsNegated) {
    const Geometry g = ObliqueGeometry();
    SeriesVolume volume("g");
    ASSERT_TRUE(volume.FromShortImage("oblique", MakeImage<short>(g, [](std::size_t i) { return i; })));
    const glm::dmat4 fixed = volume.GetFixedMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_EQ(fixed[i][j], g.direction[i][j]) << i << "," << j;
        EXPECT_EQ(fixed[3][i], 0.0);
        EXPECT_EQ(fixed[i][3], 0.0);
    }
    // The volume keeps the shift that moves the image's origin to zero, hence the opposite signs,
    // with w = 1 as for a point.
    EXPECT_EQ(volume.GetOrigin(), glm::dvec4(-10.5, 20.25, -3.0, 1.0));
    EXPECT_EQ(volume.spacing, glm::dvec3(0.7, 0.8, 2.5));
    EXPECT_EQ(volume.dimensions, glm::ivec3(5, 4, 3));
}

// The model matrix undoes ITK's index-to-physical mapping up to the spacing. The result is a
// distance along the volume's axes, not an index: voxel (1, 3, 2) with spacing (0.7, 0.8, 2.5)
// must land on (0.7, 2.4, 5.0).
TEST(SeriesVolumeGeometry, ModelMatrixTakesEachVoxelsScenePointToItsPlaceInTheVolume) {
    const Geometry g = ObliqueGeometry();
    auto image = MakeImage<float>(g, [](std::size_t i) { return double(i); });
    SeriesVolume volume("g");
    ASSERT_TRUE(volume.FromFloatImage("oblique", image, false));
    const glm::dmat4 model = volume.GetModelMatrix();
    // The corner tests the translation, (4, 0, 0) the end of a single axis, and the last index all
    // three axes together.
    for (const itk::Index<3>& index : {itk::Index<3>{{0, 0, 0}}, itk::Index<3>{{4, 0, 0}}, itk::Index<3>{{1, 3, 2}}}) {
        itk::Point<double, 3> p;
        image->TransformIndexToPhysicalPoint(index, p);
        const glm::dvec4 inVolume = model * glm::dvec4(p[0], p[1], p[2], 1.0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(inVolume[i], double(index[i]) * g.spacing[i], 1e-9);
    }
}

TEST(SeriesVolumeGeometry, ItkExportGivesBackDirectionOriginSpacingAndSize) {
    const Geometry g = ObliqueGeometry();
    // Held by shared_ptr because the export takes one and keeps the volume alive through it.
    auto volume = std::make_shared<SeriesVolume>("g");
    ASSERT_TRUE(volume->FromUShortImage("oblique", MakeImage<unsigned short>(g, [](std::size_t i) { return i; })));
    auto exported = BasicVolumeTexture::ToItkImage(volume);
    ASSERT_TRUE(exported);
    for (unsigned i = 0; i < 3; ++i) {
        // Exact equality holds because transposing and negating twice loses no bits.
        for (unsigned j = 0; j < 3; ++j) EXPECT_EQ(exported->GetDirection()[i][j], g.direction[i][j]);
        EXPECT_EQ(exported->GetOrigin()[i], g.origin[i]);
        EXPECT_EQ(exported->GetSpacing()[i], g.spacing[i]);
        EXPECT_EQ(exported->GetBufferedRegion().GetSize()[i], g.size[i]);
        EXPECT_EQ(exported->GetBufferedRegion().GetIndex()[i], 0);
    }
    // The image shares the voxels instead of copying them, so whatever writes through it changes
    // the volume.
    EXPECT_EQ(exported->GetBufferPointer(), volume->voxels.data());
}

TEST(SeriesVolumeGeometry, VtkExportHasTheExtentAndSpacingButNoOrigin) {
    Geometry g;
    g.size = {256, 256, 100};
    g.spacing = {0.5, 0.5, 1.25};
    g.origin = {-120.0, 40.0, 7.0};
    auto volume = std::make_shared<SeriesVolume>("g");
    // 251 does not divide the row length of 256, so the pattern moves by 5 from row to row and a
    // wrong row offset would change the values.
    ASSERT_TRUE(volume->FromUCharImage("big", MakeImage<unsigned char>(g, [](std::size_t i) { return i % 251; })));
    vtkSmartPointer<vtkImageData> exported = BasicVolumeTexture::ToVtkImage(volume);
    ASSERT_TRUE(exported);
    int extent[6];
    exported->GetExtent(extent);
    // VTK extents include both ends, so 256 voxels run from 0 to 255.
    EXPECT_EQ(std::vector<int>(extent, extent + 6), (std::vector<int>{0, 255, 0, 255, 0, 99}));
    double origin[3], spacing[3];
    exported->GetOrigin(origin);
    exported->GetSpacing(spacing);
    // The image was placed at (-120, 40, 7), so the placement does not survive this export; code
    // that needs it has to carry it separately.
    EXPECT_EQ(std::vector<double>(origin, origin + 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(std::vector<double>(spacing, spacing + 3), (std::vector<double>{0.5, 0.5, 1.25}));
    EXPECT_EQ(exported->GetScalarType(), VTK_FLOAT);
    EXPECT_EQ(exported->GetNumberOfScalarComponents(), 1);
    EXPECT_EQ(exported->GetScalarPointer(), static_cast<void*>(volume->voxels.data()));
    // x runs fastest, then y, then z: (7, 3, 2) is element 7 + 256 * 515 = 131847.
    EXPECT_EQ(exported->GetScalarComponentAsFloat(7, 3, 2, 0), volume->voxels[7 + 256 * (3 + 256 * 2)]);
}

// The filters' road: a volume exported to ITK, filtered, and converted back
// into a new volume must land where the first one was.
TEST(SeriesVolumeGeometry, ItkExportConvertedBackKeepsThePlacement) {
    const Geometry g = ObliqueGeometry();
    auto volume = std::make_shared<SeriesVolume>("g");
    ASSERT_TRUE(volume->FromShortImage("oblique", MakeImage<short>(g, [](std::size_t i) { return 100 * i; })));
    SeriesVolume back("g");
    // The input shares its memory with the first volume, so in-place rescaling has to be off. Its
    // values end at 5900/32767, about 0.18, too narrow a range to be copied unchanged, so this
    // conversion does rescale.
    ASSERT_TRUE(back.FromFloatImage("back", BasicVolumeTexture::ToItkImage(volume), false));
    EXPECT_EQ(back.GetFixedMatrix(), volume->GetFixedMatrix());
    EXPECT_EQ(back.GetOrigin(), volume->GetOrigin());
    EXPECT_EQ(back.spacing, volume->spacing);
    EXPECT_EQ(back.dimensions, volume->dimensions);
    EXPECT_EQ(back.GetModelMatrix(), volume->GetModelMatrix());
    // Copied out of the shared memory, not rescaled in it.
    EXPECT_EQ(volume->voxels[1], 100.0f / 32767.0f);
}

TEST(SeriesVolumeGeometry, VtkExportConvertedBackKeepsGridSpacingAndVoxels) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->dimensions = {5, 4, 3};
    volume->spacing = glm::dvec3(0.7, 0.8, 2.5);
    // The voxel count comes from the dimensions, so they must be set before this call. Here it is
    // 60, and dividing by 59 spreads the values over 0..1.
    volume->AllocateVoxels();
    for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = float(i) / 59.0f;
    SeriesVolume back("g");
    ASSERT_TRUE(back.FromImage("back", BasicVolumeTexture::ToVtkImage(volume), false));
    EXPECT_EQ(back.dimensions, volume->dimensions);
    EXPECT_EQ(back.spacing, volume->spacing);
    EXPECT_EQ(back.voxels, volume->voxels);
    // The conversion copies, so the new volume does not depend on the exported image or on the
    // first volume's memory.
    EXPECT_NE(back.voxels.data(), volume->voxels.data());
}

// A volume without voxels and a null pointer are treated alike: the result is a null image that
// callers have to check for.
TEST(SeriesVolumeExport, EmptyOrMissingVolumesExportNothing) {
    auto empty = std::make_shared<SeriesVolume>("g");
    EXPECT_FALSE(BasicVolumeTexture::ToItkImage(empty));
    EXPECT_FALSE(BasicVolumeTexture::ToVtkImage(empty));
    EXPECT_FALSE(BasicVolumeTexture::ToItkImage(nullptr));
    EXPECT_FALSE(BasicVolumeTexture::ToVtkImage(nullptr));
}

std::shared_ptr<BasicVolumeTexture> SmallVolume() {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    volume->dimensions = {4, 3, 2};
    volume->spacing = glm::dvec3(1.0);
    volume->AllocateVoxels();
    // With 4 x 3 voxels to a slice, elements 5 and 6 are (1, 1, 0) and (2, 1, 0), the positions
    // the export tests read. The -1.5 is also the minimum that rescaling turns into 0.
    volume->voxels[5] = 3.5f;
    volume->voxels[6] = -1.5f;
    return volume;
}

TEST(SeriesVolumeExport, ItkImageKeepsTheVolumeAliveAsLongAsAnyImageSharesTheVoxels) {
    // Watches the volume without keeping it alive, so expired() tells exactly when the last owner
    // has let go.
    std::weak_ptr<BasicVolumeTexture> weak;
    BasicVolumeTexture::ItkImagePointer image;
    {
        auto volume = SmallVolume();
        weak = volume;
        image = BasicVolumeTexture::ToItkImage(volume);
    }
    // Fatal, since reading pixels of a volume already destroyed would touch freed memory.
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(image->GetPixel({{1, 1, 0}}), 3.5f);

    // A filter running in place takes the buffer over from its input.
    using Rescale = itk::RescaleIntensityImageFilter<BasicVolumeTexture::ItkImage, BasicVolumeTexture::ItkImage>;
    auto rescale = Rescale::New();
    rescale->SetInput(image);
    rescale->SetOutputMinimum(0.0f);
    rescale->SetOutputMaximum(1.0f);
    // Lets the filter write its output into the input's buffer, which hands the shared voxels on
    // to another image object.
    rescale->InPlaceOn();
    rescale->Update();
    BasicVolumeTexture::ItkImagePointer output = rescale->GetOutput();
    // Dropping both the exported image and the filter leaves the output as the sole owner.
    // Ownership must therefore travel with the pixel buffer and not with the image first returned.
    image = nullptr;
    rescale = nullptr;
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(output->GetBufferPointer(), weak.lock()->voxels.data());
    // The minimum of -1.5 has become 0 in the volume itself, as the filter worked on the volume's
    // own memory.
    EXPECT_EQ(weak.lock()->voxels[6], 0.0f);
    output = nullptr;
    EXPECT_TRUE(weak.expired());
}

TEST(SeriesVolumeExport, VtkImageKeepsTheVolumeAliveAsLongAsAnyArraySharesTheVoxels) {
    std::weak_ptr<BasicVolumeTexture> weak;
    vtkSmartPointer<vtkImageData> image;
    {
        auto volume = SmallVolume();
        weak = volume;
        image = BasicVolumeTexture::ToVtkImage(volume);
    }
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(image->GetScalarComponentAsFloat(1, 1, 0, 0), 3.5f);
    auto copy = vtkSmartPointer<vtkImageData>::New();
    // A shallow copy is a second image on the same reference-counted array. The volume must live
    // until that array goes, even though the exported image is released first.
    copy->ShallowCopy(image);
    image = nullptr;
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(copy->GetScalarComponentAsFloat(2, 1, 0, 0), -1.5f);
    copy = nullptr;
    EXPECT_TRUE(weak.expired());
}

// Each export needs a hold of its own on the volume. If the first release freed the voxels, the
// second image would be left pointing at memory that is gone.
TEST(SeriesVolumeExport, TwoExportsOfOneVolumeReleaseIndependently) {
    std::weak_ptr<BasicVolumeTexture> weak;
    vtkSmartPointer<vtkImageData> first, second;
    {
        auto volume = SmallVolume();
        weak = volume;
        first = BasicVolumeTexture::ToVtkImage(volume);
        second = BasicVolumeTexture::ToVtkImage(volume);
    }
    first = nullptr;
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(second->GetScalarComponentAsFloat(1, 1, 0, 0), 3.5f);
    second = nullptr;
    EXPECT_TRUE(weak.expired());
}

TEST(SeriesVolumeVtk, FloatImageInsideUnitRangeIsCopiedWithItsRangeAndLevels) {
    SeriesVolume volume("g");
    // Set before the conversion, to a value unlike both the default and the VTK image's origin, so
    // the check at the end can tell which one survived.
    volume.SetOrigin(glm::dvec4(1, 2, 3, 1));
    ASSERT_TRUE(volume.FromImage("vtk", VtkFloatImage(3, 2, 2, {0.25f, 0.875f, 0.5f}), true));
    EXPECT_EQ(volume.dimensions, glm::ivec3(3, 2, 2));
    EXPECT_EQ(volume.spacing, glm::dvec3(0.5, 0.75, 2.0));
    EXPECT_EQ(volume.dataMinimum, 0.25);
    EXPECT_EQ(volume.dataMaximum, 0.875);
    // The range of 0.625 counts in thousandths. It is also at least 0.5, which is why the values
    // are copied although normalisation is allowed.
    EXPECT_EQ(volume.levelCount, 625);
    EXPECT_EQ(volume.voxels[1], 0.875f);
    // The VTK image's origin is not used; the volume's stays.
    EXPECT_EQ(volume.GetOrigin(), glm::dvec4(1, 2, 3, 1));
    EXPECT_EQ(volume.GetFixedMatrix(), glm::dmat4(1.0));
}

TEST(SeriesVolumeVtk, NormalisationLeavesTheSignOfEachVoxel) {
    SeriesVolume normalized("g");
    ASSERT_TRUE(normalized.FromImage("n", VtkFloatImage(2, 2, 1, {-300.0f, 0.0f, 45.5f, 1200.0f}), true));
    EXPECT_EQ(normalized.voxels, (VoxelVector{-1.0f, 0.0f, 1.0f, 1.0f}));
    // Range and levels describe the input from before normalisation, so they cannot be derived
    // from the voxels, which now span -1 to 1.
    EXPECT_EQ(normalized.dataMinimum, -300.0);
    EXPECT_EQ(normalized.dataMaximum, 1200.0);
    EXPECT_EQ(normalized.levelCount, 1500);

    SeriesVolume raw("g");
    ASSERT_TRUE(raw.FromImage("r", VtkFloatImage(2, 2, 1, {-300.0f, 0.0f, 45.5f, 1200.0f}), false));
    EXPECT_EQ(raw.voxels, (VoxelVector{-300.0f, 0.0f, 45.5f, 1200.0f}));
}

// The conversion reads one float per voxel straight from the array, so type, component count and
// length must all fit the grid before anything is stored.
TEST(SeriesVolumeVtk, ImagesWithoutOneFloatPerVoxelAreRefused) {
    auto shorts = vtkSmartPointer<vtkImageData>::New();
    shorts->SetDimensions(4, 4, 4);
    shorts->AllocateScalars(VTK_SHORT, 1);
    auto pairs = vtkSmartPointer<vtkImageData>::New();
    pairs->SetDimensions(4, 4, 4);
    pairs->AllocateScalars(VTK_FLOAT, 2);
    auto truncated = VtkFloatImage(4, 4, 4, {0.5f});
    auto tooFew = vtkSmartPointer<vtkFloatArray>::New();
    tooFew->SetNumberOfValues(10);
    // The grid still claims 64 voxels while the array holds 10 values; trusting the dimensions
    // would read past its end.
    truncated->GetPointData()->SetScalars(tooFew);
    auto noScalars = vtkSmartPointer<vtkImageData>::New();
    noScalars->SetDimensions(4, 4, 4);
    // No voxels and an empty float array: no scalar range.
    auto noValues = vtkSmartPointer<vtkImageData>::New();
    noValues->GetPointData()->SetScalars(vtkSmartPointer<vtkFloatArray>::New());

    for (auto& image : {shorts, pairs, truncated, noScalars, noValues}) {
        SeriesVolume volume("g");
        EXPECT_FALSE(volume.FromImage("bad", image, true));
        EXPECT_TRUE(volume.voxels.empty());
        // An untouched name shows that the checks come before the first change to the volume.
        EXPECT_TRUE(volume.name.empty());
    }
    EXPECT_EQ(SeriesVolume::MakeFromVtkImage(shorts, "bad"), nullptr);
    EXPECT_EQ(SeriesVolume::MakeFromVtkImage(noValues, "bad"), nullptr);
}

TEST(SeriesVolumeVtk, MakeFromVtkImageNamesVolumeAndGroup) {
    SeriesVolume::Pointer volume = SeriesVolume::MakeFromVtkImage(VtkFloatImage(2, 2, 2, {0.0f, 1.0f}), "Stencil");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->name, "Stencil");
    // The maker gives the element group the same name, whereas volumes built directly take theirs
    // from the constructor's argument.
    EXPECT_EQ(volume->GetElementGroup().GetName(), "Stencil");
    EXPECT_EQ(volume->voxels.size(), 8u);
    EXPECT_EQ(volume->GetHash().size(), 40u);
}

TEST(SeriesVolumeNaming, EmptyNamesAreNumberedAndNamedConversionsDoNotCount) {
    // Every call uses a new volume, so the numbering must come from a counter shared between
    // volumes.
    auto convert = [](const String& name) {
        SeriesVolume volume("g");
        EXPECT_TRUE(volume.FromUCharImage(name, ImageOf<unsigned char>({1})));
        return volume.name;
    };
    // The first number is read rather than assumed, because other tests in the same process may
    // already have used some.
    const String first = convert("");
    ASSERT_EQ(first.rfind("Unnamed Volume ", 0), 0u) << first;
    // 15 is the length of the prefix, its trailing space included, so the substring starts at the
    // number.
    const int n = std::stoi(first.substr(15));
    EXPECT_EQ(convert("Named"), "Named");
    // One more than the first number although a named conversion ran in between, which shows that
    // a given name leaves the counter alone.
    EXPECT_EQ(convert(""), "Unnamed Volume " + std::to_string(n + 1));
}

TEST(SeriesVolumeNaming, ItsOwnNameAsArgumentKeepsIt) {
    SeriesVolume volume("g");
    volume.name = "Own";
    // The argument is the very member the conversion assigns to. Clearing the name before reading
    // an argument taken by reference would lose it and produce a numbered name.
    ASSERT_TRUE(volume.FromShortImage(volume.name, ImageOf<short>({1, 2})));
    EXPECT_EQ(volume.name, "Own");
}

}  // namespace

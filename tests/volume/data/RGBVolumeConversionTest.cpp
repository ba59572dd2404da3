// Colour volumes from ITK colour and vector images: per image type the
// formats, range, levels, thresholds and voxel scaling; naming; the image
// geometry; and the exports back to ITK, their placement, their sharing of
// the voxel memory and their refusal of volumes of another component count.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>
#include <itkVector.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "support/LogCapture.h"
#include "volume/data/RGBVolume.h"
#include "volume/support/ItkTestImages.h"

namespace {

using testimages::Geometry;
using testimages::MakeImage;
using testimages::ObliqueGeometry;

// Component c of pixel i: distinct for every component of every pixel, and
// inside both 0..255 and, divided by 255, 0..1.
double ComponentValue(std::size_t i, unsigned c) { return double((i * 7 + c * 3) % 256); }

// A 4 x 3 x 2 image whose components are ComponentValue / divisor.
template <class Pixel>
typename itk::Image<Pixel, 3>::Pointer ColourImage(const Geometry& geometry, double divisor) {
    // The zeros are placeholders; this call is used for its geometry and allocation, and the loop
    // below overwrites each component.
    auto image = MakeImage<Pixel>(geometry, [](std::size_t) { return 0; });
    Pixel* pixels = image->GetBufferPointer();
    for (std::size_t i = 0; i < image->GetBufferedRegion().GetNumberOfPixels(); ++i) {
        // Length is the component count that ITK's pixel types carry, 3 for RGBPixel and 4 for
        // RGBAPixel, so one template serves all the image types here.
        for (unsigned c = 0; c < Pixel::Length; ++c) {
            // Float pixels are made with divisor 255 and hold 0 to 1. Byte pixels need divisor 1,
            // because the cast would cut nearly all fractions down to 0.
            pixels[i][c] = static_cast<typename Pixel::ValueType>(ComponentValue(i, c) / divisor);
        }
    }
    return image;
}

// One row per image type: the conversion to run, then the values the volume must have afterwards.
struct ConversionCase {
    const char* name;
    std::function<bool(RGBVolume&, const String&)> convert;
    unsigned components;
    GLenum pixelFormat;
    GLenum internalFormat;
    double maximum;
    int levels;
    float lowerThreshold;
};

// Lets GoogleTest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const ConversionCase& c) { return out << c.name; }

// Float images hold fractions, byte images whole values: both end as the
// same fractions in the voxels.
const ConversionCase conversionCases[] = {
    {"Vector", [](RGBVolume& v, const String& n) {
         // The image is built inside the lambda, so this happens when a test runs and not while
         // the static table is being initialised.
         return v.FromVectorImage(n, ColourImage<itk::Vector<float, 3>>(Geometry{}, 255.0));
     }, 3, GL_RGB, GL_RGB32F, 1.0, 255, 0.01f},
    {"RGBA", [](RGBVolume& v, const String& n) {
         return v.FromRGBAImage(n, ColourImage<itk::RGBAPixel<float>>(Geometry{}, 255.0));
     }, 4, GL_RGBA, GL_RGBA32F, 1.0, 255, 0.01f},
    {"RGBA8", [](RGBVolume& v, const String& n) {
         return v.FromRGBA8Image(n, ColourImage<itk::RGBAPixel<unsigned char>>(Geometry{}, 1.0));
     }, 4, GL_RGBA, GL_RGBA32F, 255.0, 256, 0.01f},
    {"RGB", [](RGBVolume& v, const String& n) {
         return v.FromRGBImage(n, ColourImage<itk::RGBPixel<float>>(Geometry{}, 255.0));
     }, 3, GL_RGB, GL_RGB32F, 1.0, 255, 0.01f},
    {"RGB8", [](RGBVolume& v, const String& n) {
         // This row alone expects an 8-bit internal format and a lower threshold of 1/256 =
         // 0.00390625. RGBA8 starts from bytes too, yet expects GL_RGBA32F and 0.01.
         return v.FromRGB8Image(n, ColourImage<itk::RGBPixel<unsigned char>>(Geometry{}, 1.0));
     }, 3, GL_RGB, GL_RGB8, 255.0, 256, 0.00390625f},
};

class ColourConversionTable : public testing::TestWithParam<ConversionCase> {};

TEST_P(ColourConversionTable, SetsFormatsRangeLevelsThresholdsWindowVoxelsAndHash) {
    const ConversionCase& c = GetParam();
    auto volume = std::make_shared<RGBVolume>();
    // The window is moved to 0.3 to 0.6 first, so the later check for 0 to 1 proves that the
    // conversion resets it.
    volume->transferFunction.SetWindowMaximum(0.6f);
    volume->transferFunction.SetWindowMinimum(0.3f);
    ASSERT_TRUE(c.convert(*volume, "colour"));

    EXPECT_EQ(volume->pixelType, GLenum(GL_FLOAT));
    EXPECT_EQ(volume->pixelFormat, c.pixelFormat);
    EXPECT_EQ(volume->internalFormat, c.internalFormat);
    EXPECT_EQ(volume->dataMinimum, 0.0);
    // For byte images the range ends at 255 although the voxels hold fractions of it: a byte of
    // 128 is stored as 128 / 255, and the range leads back to 128.
    EXPECT_EQ(volume->dataMaximum, c.maximum);
    EXPECT_EQ(volume->levelCount, c.levels);
    EXPECT_EQ(volume->lowerThreshold, c.lowerThreshold);
    EXPECT_EQ(volume->upperThreshold, 1.0f);
    EXPECT_EQ(volume->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), 1.0f);
    EXPECT_EQ(volume->name, "colour");
    EXPECT_EQ(volume->GetElementGroup().GetName(), "Imported Volume Objects");

    EXPECT_EQ(volume->dimensions, glm::ivec3(4, 3, 2));
    // 4 x 3 x 2 = 24 voxels, with the components side by side: 72 floats for three components, 96
    // for four.
    ASSERT_EQ(volume->voxels.size(), 24u * c.components);
    for (std::size_t i = 0; i < 24; ++i) {
        for (unsigned k = 0; k < c.components; ++k) {
            // For example, component 2 of voxel 1 in an RGB volume sits at index 1 * 3 + 2 = 5 and
            // holds (7 + 6) / 255.
            EXPECT_FLOAT_EQ(volume->voxels[i * c.components + k], float(ComponentValue(i, k) / 255.0))
                << "voxel " << i << " component " << k;
        }
    }

    // The hash is of the voxels as converted: a volume given the same voxels
    // by hand agrees.
    const String hash = volume->GetKeptHash();
    // Forty characters, checked before the comparison so that two empty hashes could not pass as
    // equal.
    EXPECT_EQ(hash.size(), 40u);
    BasicVolumeTexture same("");
    same.voxels = volume->voxels;
    EXPECT_EQ(same.GetHash(), hash);
}

INSTANTIATE_TEST_SUITE_P(ImageTypes, ColourConversionTable, testing::ValuesIn(conversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(ColourConversionTable, EmptyNameStaysEmpty) {
    RGBVolume volume;
    ASSERT_TRUE(GetParam().convert(volume, ""));
    // The conversion puts no default name in place of an empty one.
    EXPECT_EQ(volume.name, "");
}

TEST(ColourConversion, NullImagesAreRefusedAndLeaveTheVolumeUnchanged) {
    RGBVolume volume;
    volume.name = "kept";
    // Set away from its default, as is the name, so that a refused image which still reset
    // something would be noticed.
    volume.transferFunction.SetWindowMaximum(0.7f);
    EXPECT_FALSE(volume.FromVectorImage("x", nullptr));
    EXPECT_FALSE(volume.FromRGBAImage("x", nullptr));
    EXPECT_FALSE(volume.FromRGBA8Image("x", nullptr));
    EXPECT_FALSE(volume.FromRGBImage("x", nullptr));
    EXPECT_FALSE(volume.FromRGB8Image("x", nullptr));
    EXPECT_EQ(volume.name, "kept");
    EXPECT_TRUE(volume.voxels.empty());
    // The same 65535 that a new volume starts with, so the refusal came before any field was
    // written.
    EXPECT_EQ(volume.levelCount, 0xFFFF);
    EXPECT_EQ(volume.dimensions, glm::ivec3(0));
    EXPECT_EQ(volume.transferFunction.GetWindowMaximum(), 0.7f);
    EXPECT_TRUE(volume.GetKeptHash().empty());
}

TEST(ColourConversion, ByteComponentsBecomeFractionsOf255) {
    auto image = MakeImage<itk::RGBPixel<unsigned char>>(Geometry{}, [](std::size_t) { return 0; });
    itk::RGBPixel<unsigned char> pixel;
    pixel.Set(255, 128, 0);
    // Pixel 5 of a three-component image fills the floats 15, 16 and 17.
    image->GetBufferPointer()[5] = pixel;
    RGBVolume volume;
    ASSERT_TRUE(volume.FromRGB8Image("bytes", image));
    EXPECT_EQ(volume.voxels[15], 1.0f);
    EXPECT_NEAR(volume.voxels[16], 0.50196, 1e-5);
    // Exact equality demands the float quotient itself; the line above gives the same value as a
    // readable decimal.
    EXPECT_EQ(volume.voxels[16], 128.0f / 255.0f);
    EXPECT_EQ(volume.voxels[17], 0.0f);
}

TEST(ColourConversion, AnisotropicSpacingIsKept) {
    Geometry g;
    // Three different spacings, so that swapped axes or a single shared value would show.
    g.spacing = {0.5, 0.7, 2.0};
    RGBVolume volume;
    ASSERT_TRUE(volume.FromRGB8Image("thick", ColourImage<itk::RGBPixel<unsigned char>>(g, 1.0)));
    EXPECT_EQ(volume.spacing, glm::dvec3(0.5, 0.7, 2.0));
}

TEST(ColourExport, RgbRoundTripKeepsComponentsSizeSpacingAndDirectionAndSharesTheVoxels) {
    const Geometry g = ObliqueGeometry();
    auto source = ColourImage<itk::RGBPixel<float>>(g, 255.0);
    auto volume = std::make_shared<RGBVolume>();
    ASSERT_TRUE(volume->FromRGBImage("oblique", source));
    const auto exported = RGBVolume::ToItkImageRGB(volume);
    ASSERT_TRUE(exported);

    const auto region = exported->GetLargestPossibleRegion();
    EXPECT_EQ(region.GetIndex(), source->GetLargestPossibleRegion().GetIndex());
    EXPECT_EQ(region.GetSize(), source->GetLargestPossibleRegion().GetSize());
    // The whole image is in memory, so filters and pixel access can reach each index of the
    // region.
    EXPECT_EQ(exported->GetBufferedRegion(), region);
    EXPECT_EQ(exported->GetSpacing(), source->GetSpacing());
    for (unsigned i = 0; i < 3; ++i) {
        for (unsigned j = 0; j < 3; ++j) EXPECT_NEAR(exported->GetDirection()[i][j], g.direction[i][j], 1e-12);
    }
    const std::size_t count = region.GetNumberOfPixels();
    // The container counts pixels, not floats: 24 here, although the volume holds 72 values.
    EXPECT_EQ(exported->GetPixelContainer()->Size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        // The source already holds fractions, so they pass through both conversions without any
        // rounding and can be compared exactly.
        EXPECT_EQ(exported->GetBufferPointer()[i], source->GetBufferPointer()[i]) << "pixel " << i;
    }
    // Nothing is copied.
    EXPECT_EQ(static_cast<const void*>(exported->GetBufferPointer()), volume->voxels.data());
}

TEST(ColourExport, OriginIsTheModelMatrixTranslation) {
    const Geometry oblique = ObliqueGeometry();
    Geometry straight;
    straight.origin = {10.5, -20.25, 3.0};
    for (const Geometry& g : {oblique, straight}) {
        auto volume = std::make_shared<RGBVolume>();
        ASSERT_TRUE(volume->FromRGBImage("placed", ColourImage<itk::RGBPixel<float>>(g, 255.0)));
        const glm::dmat4 model = volume->GetModelMatrix();
        const auto rgb = RGBVolume::ToItkImageRGB(volume);
        ASSERT_TRUE(rgb);
        // glm stores matrices by column, so model[3] is the translation. The match is exact
        // because the number is taken over and not worked out again.
        for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(rgb->GetOrigin()[i], model[3][i]) << i;
    }
    // With an identity direction the translation is the negated image
    // origin: the export does not give the source origin back.
    auto volume = std::make_shared<RGBVolume>();
    ASSERT_TRUE(volume->FromRGBImage("straight", ColourImage<itk::RGBPixel<float>>(straight, 255.0)));
    const auto rgb = RGBVolume::ToItkImageRGB(volume);
    ASSERT_TRUE(rgb);
    // An origin of (10.5, -20.25, 3) comes back as (-10.5, 20.25, -3), so code that needs the
    // original placement cannot read it from the export.
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(rgb->GetOrigin()[i], -straight.origin[i]) << i;
}

TEST(ColourExport, RgbaExportReadsFourComponentsPerVoxel) {
    auto volume = std::make_shared<RGBVolume>();
    ASSERT_TRUE(volume->FromRGBA8Image("rgba", ColourImage<itk::RGBAPixel<unsigned char>>(Geometry{}, 1.0)));
    const auto exported = RGBVolume::ToItkImageRGBA(volume);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->GetPixelContainer()->Size(), 24u);
    // Index (3, 2, 1) is pixel 3 + 2 * 4 + 1 * 12 = 23, the last one. A wrong stride of three
    // floats per voxel would show most clearly there.
    const itk::RGBAPixel<float> last = exported->GetPixel({{3, 2, 1}});
    for (unsigned c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(last[c], float(ComponentValue(23, c) / 255.0)) << c;
}

// What each export makes of volumes of each component count.
TEST(ColourExport, VolumesOfAnotherComponentCountAreRefusedWithALogLine) {
    auto rgb = std::make_shared<RGBVolume>();
    ASSERT_TRUE(rgb->FromRGBImage("three", ColourImage<itk::RGBPixel<float>>(Geometry{}, 255.0)));
    auto rgba = std::make_shared<RGBVolume>();
    ASSERT_TRUE(rgba->FromRGBAImage("four", ColourImage<itk::RGBAPixel<float>>(Geometry{}, 255.0)));
    auto scalar = std::make_shared<SeriesVolume>("Imported Volume Objects");
    ASSERT_TRUE(scalar->FromUCharImage("one", MakeImage<unsigned char>(Geometry{}, [](std::size_t i) { return i; })));

    // Capture starts after the conversions, so it sees the lines logged by the exports.
    testsupport::LogCapture log;
    EXPECT_FALSE(RGBVolume::ToItkImageRGBA(rgb));
    EXPECT_FALSE(RGBVolume::ToItkImageRGBA(scalar));
    EXPECT_FALSE(RGBVolume::ToItkImageRGB(rgba));
    EXPECT_FALSE(RGBVolume::ToItkImageRGB(scalar));
    // The check compares the number of values with voxels times components: RGBA needs 24 * 4 = 96
    // and this volume has 72. The message gives the volume's name and both counts.
    EXPECT_TRUE(log.HasMessage("Cannot export three as RGBA: 72 values for 24 voxels"));
    EXPECT_TRUE(log.HasMessage("Cannot export one as RGBA: 24 values for 24 voxels"));
    EXPECT_TRUE(log.HasMessage("Cannot export four as RGB: 96 values for 24 voxels"));
    EXPECT_TRUE(log.HasMessage("Cannot export one as RGB: 24 values for 24 voxels"));

    // Dimensions that promise more voxels than the vector holds.
    rgb->dimensions = {4, 3, 3};
    // 4 x 3 x 3 = 36 voxels would need 108 values, but the vector still holds 72. An image made
    // from it would read past the end.
    EXPECT_FALSE(RGBVolume::ToItkImageRGB(rgb));

    EXPECT_FALSE(RGBVolume::ToItkImageRGB(nullptr));
    EXPECT_FALSE(RGBVolume::ToItkImageRGBA(nullptr));
    // A volume that was not filled has no voxels and no dimensions. Its counts agree at zero, but
    // it gives no image either.
    EXPECT_FALSE(RGBVolume::ToItkImageRGBA(std::make_shared<RGBVolume>()));
}

TEST(ColourExport, ExportOutlivesTheLastOtherOwnerOfItsVolume) {
    std::weak_ptr<BasicVolumeTexture> weak;
    // Declared outside the block so that it outlives the shared pointer inside.
    RGBVolume::RGBAImagePointer image;
    {
        auto volume = std::make_shared<RGBVolume>();
        ASSERT_TRUE(volume->FromRGBAImage("kept alive", ColourImage<itk::RGBAPixel<float>>(Geometry{}, 255.0)));
        weak = volume;
        image = RGBVolume::ToItkImageRGBA(volume);
        ASSERT_TRUE(image);
    }
    // The block has released its own pointer, so what keeps the volume alive now is the exported
    // image, whose pixels are the volume's voxels.
    ASSERT_FALSE(weak.expired());
    // Index (1, 1, 0) is pixel 1 + 1 * 4 = 5. Reading it shows that the memory is still valid, not
    // just that the owner count is above zero.
    const itk::RGBAPixel<float> pixel = image->GetPixel({{1, 1, 0}});
    for (unsigned c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(pixel[c], float(ComponentValue(5, c) / 255.0)) << c;
    image = nullptr;
    // Releasing the image frees the volume, so the two do not hold each other in a cycle.
    EXPECT_TRUE(weak.expired());
}

}  // namespace

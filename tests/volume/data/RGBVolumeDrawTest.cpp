// A colour volume on the render context: the colour program chosen once the
// program table exists, its components uploaded in the volume's formats,
// and the window put back to 0..1 whenever the volume's objects are drawn.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkRGBAPixel.h>
#include <itkRGBPixel.h>

#include <memory>
#include <tuple>
#include <vector>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/GLFormats.h"
#include "volume/data/RGBVolume.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/support/GpuVolumes.h"
#include "volume/support/ItkTestImages.h"
#include "volume/support/ProgramTableTest.h"

namespace {

// Runs colour volumes against a live render context and checks three things: which program a
// volume settles on, what its window is while its objects are drawn, and what its data texture
// holds after upload. The first three tests start from Converted(), whose image is black because
// they never look at voxels; the last builds its own byte and float images. Program choice depends
// on order: LoadPrograms fills the table from the current ShaderManager, and the conversion
// selects from whatever table exists at that moment.
class ColourVolumeOnGpu : public testvolumes::ProgramTableTest {
protected:
    static RGBVolume::Pointer Converted() {
        auto volume = std::make_shared<RGBVolume>();
        const auto image =
            testimages::MakeImage<itk::RGBPixel<float>>(testimages::Geometry{}, [](std::size_t) { return 0.0; });
        // EXPECT rather than ASSERT, since a fatal assertion returns void and cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(volume->FromRGBImage("colour", image));
        return volume;
    }
};

TEST_F(ColourVolumeOnGpu, ProgramStaysAtZeroUntilTheTableIsLoaded) {
    // Without a current manager LoadPrograms leaves an empty table. That must happen before the
    // conversion, which already tries to select a program.
    ShaderManager::SetCurrent(nullptr);
    BasicVolumeTexture::LoadPrograms();
    ASSERT_TRUE(BasicVolumeTexture::Programs().empty());
    auto volume = Converted();
    EXPECT_EQ(volume->programIndex, 0);
    volume->SelectProgram(3);
    EXPECT_EQ(volume->programIndex, 0);
}

TEST_F(ColourVolumeOnGpu, ColourProgramIsSelectedWithItsLocationsOnceTheTableIsLoaded) {
    ASSERT_TRUE(ShaderManager::LoadShaders());
    BasicVolumeTexture::LoadPrograms();
    const std::shared_ptr<Shader> colourProgram = ShaderManager::GetShader("DTI 3D Volume");
    ASSERT_TRUE(colourProgram);

    // The conversion selects it, and any index asked for later gives it too.
    auto volume = Converted();
    EXPECT_EQ(volume->programIndex, RGBVolume::ColorProgram);
    volume->SetUniforms(0);
    // The index has to be off the colour program here; otherwise the SelectProgram call below
    // could pass by doing nothing.
    ASSERT_EQ(volume->programIndex, 0);
    volume->SelectProgram(0);
    EXPECT_EQ(volume->programIndex, 2);
    // Comparing with the shader fetched by name ties index 2 to that very program, not just to
    // some program with the same number.
    for (std::size_t i = 0; i < BasicVolumeTexture::UniformCount; ++i) {
        EXPECT_EQ(volume->GetUniformLocations()[i],
                  colourProgram->GetUniformLocation(BasicVolumeTexture::UniformNames[i]))
            << BasicVolumeTexture::UniformNames[i];
    }
}

TEST_F(ColourVolumeOnGpu, DrawingTheObjectsPutsTheWindowBackToZeroToOneBeforeUpdatingThem) {
    BasicVolumeTexture::Pointer volume = Converted();
    Element* member = Element::CreateCustom("Colour member");
    ElementGroup::AddElement(&volume->GetElementGroup(), member, false);
    // Starting values that no expectation below accepts, so a callback that never ran fails the
    // test.
    float windowMinimumSeen = -1.0f, windowMaximumSeen = -1.0f;
    GLint depthFunctionSeen = 0;
    // Records the state in the middle of DrawObjects, which shows that the reset comes before the
    // member's update and not after it.
    member->SetUpdateCallback([&](Element&) {
        windowMinimumSeen = volume->transferFunction.GetWindowMinimum();
        windowMaximumSeen = volume->transferFunction.GetWindowMaximum();
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunctionSeen);
    });

    volume->transferFunction.SetWindowMinimum(0.2f);
    volume->transferFunction.SetWindowMaximum(0.8f);
    // Proves the setter took effect, so the 0 read after drawing comes from the draw itself.
    ASSERT_EQ(volume->transferFunction.GetWindowMinimum(), 0.2f);
    volume->DrawObjects();
    // The callback holds references to this test's locals and must not outlive them.
    member->SetUpdateCallback(nullptr);

    EXPECT_EQ(volume->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), 1.0f);
    EXPECT_EQ(windowMinimumSeen, 0.0f);
    EXPECT_EQ(windowMaximumSeen, 1.0f);
    EXPECT_EQ(depthFunctionSeen, GL_LEQUAL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The data texture's level 0 as floats of the given format.
std::vector<float> ReadData(const BasicVolumeTexture& volume, GLenum format, std::size_t count) {
    // The filler lies outside 0..1, so a value that GL did not write cannot pass for a component.
    std::vector<float> texels(count, -1.0f);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(volume.GetTextureId(), 0, format, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

// Byte components come back exactly from the 8-bit texture as from the
// float one.
TEST_F(ColourVolumeOnGpu, ComponentsReachTheDataTextureInTheVolumesFormats) {
    // Channels of a pixel lie 70 apart and neighbouring pixels 5 apart, modulo 256: pixel 10 gives
    // 50, 120, 190 and 4. Swapped channels or shifted pixels therefore show up.
    const auto byteOf = [](std::size_t i, unsigned c) { return static_cast<unsigned char>((i * 5 + c * 70) % 256); };
    const testimages::Geometry geometry{{6, 5, 4}};

    auto rgbImage = testimages::MakeImage<itk::RGBPixel<unsigned char>>(geometry, [](std::size_t) { return 0; });
    auto rgbaImage = testimages::MakeImage<itk::RGBAPixel<float>>(geometry, [](std::size_t) { return 0.0; });
    const std::size_t count = rgbImage->GetBufferedRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned c = 0; c < 4; ++c) {
            if (c < 3) rgbImage->GetBufferPointer()[i][c] = byteOf(i, c);
            // The same byte as a fraction, so both images describe the same colours. Alpha,
            // component 3, exists in this image alone.
            rgbaImage->GetBufferPointer()[i][c] = float(byteOf(i, c)) / 255.0f;
        }
    }
    auto rgb = std::make_shared<RGBVolume>();
    ASSERT_TRUE(rgb->FromRGB8Image(testvolumes::UniqueName("Colour RGB8"), rgbImage));
    auto rgba = std::make_shared<RGBVolume>();
    ASSERT_TRUE(rgba->FromRGBAImage(testvolumes::UniqueName("Colour RGBA"), rgbaImage));

    for (const auto& [volume, format, internalFormat] :
         {std::tuple{rgb, GLenum(GL_RGB), GLenum(GL_RGB8)}, std::tuple{rgba, GLenum(GL_RGBA), GLenum(GL_RGBA32F)}}) {
        SCOPED_TRACE(volume->name);
        ASSERT_TRUE(volume->CreateGLTextures());
        EXPECT_EQ(GL::GetTextureInternalFormat(volume->GetTextureId()), internalFormat);
        // The count is in components, not texels: 6 x 5 x 4 pixels make 360 values for RGB and 480
        // for RGBA. Too small a count makes GL refuse the read, too large a one leaves filler at
        // the end.
        const std::vector<float> texels = ReadData(*volume, format, volume->voxels.size());
        for (std::size_t i = 0; i < texels.size(); ++i) {
            ASSERT_NEAR(texels[i], volume->voxels[i], 1e-6) << "value " << i;
        }
    }
}

}  // namespace

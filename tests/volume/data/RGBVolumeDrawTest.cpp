// A colour volume on the render context: the colour program chosen once the
// program table exists, and the window put back to 0..1 whenever the
// volume's objects are drawn.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <itkImage.h>
#include <itkRGBPixel.h>

#include <memory>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "volume/data/RGBVolume.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/support/ItkTestImages.h"
#include "volume/support/ProgramTableTest.h"

namespace {

class ColourVolumeOnGpu : public testvolumes::ProgramTableTest {
protected:
    static RGBVolume::Pointer Converted() {
        auto volume = std::make_shared<RGBVolume>();
        const auto image =
            testimages::MakeImage<itk::RGBPixel<float>>(testimages::Geometry{}, [](std::size_t) { return 0.0; });
        EXPECT_TRUE(volume->FromRGBImage("colour", image));
        return volume;
    }
};

TEST_F(ColourVolumeOnGpu, ProgramStaysAtZeroUntilTheTableIsLoaded) {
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
    ASSERT_EQ(volume->programIndex, 0);
    volume->SelectProgram(0);
    EXPECT_EQ(volume->programIndex, 2);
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
    float windowMinimumSeen = -1.0f, windowMaximumSeen = -1.0f;
    GLint depthFunctionSeen = 0;
    member->SetUpdateCallback([&](Element&) {
        windowMinimumSeen = volume->transferFunction.GetWindowMinimum();
        windowMaximumSeen = volume->transferFunction.GetWindowMaximum();
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunctionSeen);
    });

    volume->transferFunction.SetWindowMinimum(0.2f);
    volume->transferFunction.SetWindowMaximum(0.8f);
    ASSERT_EQ(volume->transferFunction.GetWindowMinimum(), 0.2f);
    volume->DrawObjects();
    member->SetUpdateCallback(nullptr);

    EXPECT_EQ(volume->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), 1.0f);
    EXPECT_EQ(windowMinimumSeen, 0.0f);
    EXPECT_EQ(windowMaximumSeen, 1.0f);
    EXPECT_EQ(depthFunctionSeen, GL_LEQUAL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace

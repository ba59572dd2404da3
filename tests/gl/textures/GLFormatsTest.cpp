// The format helpers that size every read-back: the byte counts must agree
// with what GL actually writes, and unknown values must not count as known.
#include <gtest/gtest.h>

#include <vector>

#include "gl/textures/GLFormats.h"
#include "support/GLTestWindow.h"

// Checks the helpers that describe pixel formats and sizes. The first test compares plain look-ups
// with a table, including the 0 or -1 that marks an unknown value. The second needs the GL test
// window: it queries the limits and what can be rendered to, then creates a small 3D texture and
// reads it back into a buffer sized from the helpers' own answers.
TEST(GLFormats, ComponentsAndBytesOfTheFormatsInUse) {
    struct Case {
        GLenum format;
        int components;
        GLenum base;
    };
    const Case formats[] = {
        {GL_R32F, 1, GL_RED},       {GL_R8UI, 1, GL_RED},     {GL_LUMINANCE, 1, GL_RED}, {GL_RG8, 2, GL_RG},
        {GL_RGB16F, 3, GL_RGB},     {GL_RGBA32F, 4, GL_RGBA}, {GL_RGBA16I, 4, GL_RGBA},
        // Formats the table leaves out count as unknown.
        {GL_RG16F, 0, 0},           {GL_RGB10_A2, 0, 0},      {GL_RGBA_INTEGER, 0, 0},
    };
    for (const Case& c : formats) {
        EXPECT_EQ(GL::ComponentCount(c.format), c.components) << std::hex << c.format;
        EXPECT_EQ(GL::BaseFormatFor(c.format), c.base) << std::hex << c.format;
    }
    EXPECT_EQ(GL::BytesPerComponent(GL_UNSIGNED_BYTE), 1);
    EXPECT_EQ(GL::BytesPerComponent(GL_HALF_FLOAT), 2);
    EXPECT_EQ(GL::BytesPerComponent(GL_3_BYTES), 3);
    EXPECT_EQ(GL::BytesPerComponent(GL_UNSIGNED_INT_24_8), 4);
    EXPECT_EQ(GL::BytesPerComponent(GL_DOUBLE), 8);
    // GL_RGBA is a format and no component type, so it has no byte count. The unknown mark is -1
    // here but 0 in the component and base format look-ups.
    EXPECT_EQ(GL::BytesPerComponent(GL_RGBA), -1);
    EXPECT_EQ(GL::IntegerFormatForComponents(2), GLenum(GL_RG_INTEGER));
    EXPECT_EQ(GL::BaseFormatForComponents(5), 0u);
    EXPECT_TRUE(GL::IsIntegerFormat(GL_RGBA_INTEGER));
    EXPECT_TRUE(GL::IsIntegerFormat(GL_R32UI));
    EXPECT_FALSE(GL::IsIntegerFormat(GL_R32F));
}

TEST(GLFormats, QueriesOfARealTexture) {
    testsupport::TestWindow();
    EXPECT_GE(GL::GetMaxTextureSize(), 1024);
    EXPECT_GE(GL::GetMax3DTextureSize(), 256);
    EXPECT_LE(GL::GetMax3DTextureSize(), GL::GetMaxTextureSize());
    EXPECT_TRUE(GL::IsColorRenderable(GL_TEXTURE_2D, GL_RGBA16F));
    EXPECT_FALSE(GL::IsColorRenderable(GL_TEXTURE_2D, GL_DEPTH24_STENCIL8));
    EXPECT_TRUE(GL::IsDepthRenderable(GL_TEXTURE_2D, GL_DEPTH24_STENCIL8));

    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_3D, 1, &texture);
    // The texture object exists, but no storage has been given to it yet, so each dimension reads
    // 0.
    EXPECT_EQ(GL::GetTextureSize(texture), (std::array<int, 3>{0, 0, 0}));
    glTextureStorage3D(texture, 1, GL_RGB16F, 5, 3, 2);
    EXPECT_EQ(GL::GetTextureSize(texture), (std::array<int, 3>{5, 3, 2}));
    EXPECT_EQ(GL::GetTextureInternalFormat(texture), GLenum(GL_RGB16F));
    EXPECT_EQ(GL::GetTextureComponentCount(texture), 3);

    // The preferred type's byte count sizes a read-back that GL fills exactly.
    const GLenum type = GL::PreferredPixelType(GL_TEXTURE_3D, GL_RGB16F);
    const int bytes = GL::BytesPerComponent(type);
    ASSERT_GT(bytes, 0);
    // 5 x 3 x 2 = 30 texels of three components each; with a two-byte type that makes 180 bytes.
    const std::size_t size = std::size_t(5 * 3 * 2 * 3 * bytes);
    std::vector<std::uint8_t> buffer(size + 16, 0xAB);
    // With the default alignment of 4, a row of five texels at 6 bytes each would be padded from
    // 30 to 32 bytes and the computed size would be too small.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Clears older errors, so that the check after the read-back sees only its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGetTextureImage(texture, 0, GL_RGB, type, GLsizei(size), buffer.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_EQ(buffer[size], 0xAB) << "nothing written past the computed size";
    glDeleteTextures(1, &texture);
}

// The program's own shader documents: every program builds, and the
// programs draw what the volume slices and structure cross sections need.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gl/textures/FrameBufferObject.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/shaders/ShaderTestSupport.h"

namespace {

using Pixel = std::vector<std::uint8_t>;

// Fixture for tests that draw with the real catalogue. The suite loads it once and shares it,
// while textures_ belongs to a single test, because gtest makes a new fixture object per test. A
// test that creates a texture itself must add it to textures_ so that TearDown deletes it.
class CataloguePrograms : public ::testing::Test {
protected:
    // The window comes first because programs can be created only with a GL context. The result of
    // the load is kept rather than checked here; EveryProgramOfTheCatalogueLinks reports it.
    static void SetUpTestSuite() {
        testsupport::TestWindow();
        loaded_ = ShaderManager::LoadShaders();
        catalogue_ = ShaderManager::Current();
    }
    static void TearDownTestSuite() {
        ShaderManager::SetCurrent(nullptr);
        catalogue_.reset();
    }
    // The catalogue is made current again before each test, so a test does not depend on what ran
    // before it; the ShaderBuild fixture, for one, leaves no catalogue current.
    void SetUp() override {
        testsupport::TestWindow();
        ShaderManager::SetCurrent(catalogue_);
    }
    void TearDown() override {
        Shader::Unuse();
        for (GLuint texture : textures_) glDeleteTextures(1, &texture);
        // Counting down from unit 2 leaves GL_TEXTURE0 active at the end, which is the unit that a
        // plain glBindTexture in the next test expects. Units 0 to 2 are the ones these tests use.
        for (int unit = 2; unit >= 0; --unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
        glDisable(GL_BLEND);
    }

    // The program, made current, with its samplers on the given units.
    std::shared_ptr<Shader> Use(const char* name) {
        // EXPECT is used because gtest's ASSERT macros cannot return from a function that has a
        // result. The pointer may therefore be null, and callers check it before they set
        // uniforms.
        auto shader = ShaderManager::GetShader(name);
        EXPECT_TRUE(shader && shader->IsLinked()) << name;
        if (shader) shader->Use();
        return shader;
    }
    // glUniform calls act on the current program, so Use must have been called for this same
    // shader first. GL silently ignores location -1, so a misspelt or unused name shows up only as
    // a wrong pixel. The same holds for the other setters.
    void SetInt(const std::shared_ptr<Shader>& shader, const char* name, int value) {
        glUniform1i(shader->GetUniformLocation(name), value);
    }
    void SetFloat(const std::shared_ptr<Shader>& shader, const char* name, float value) {
        glUniform1f(shader->GetUniformLocation(name), value);
    }
    void SetVec4(const std::shared_ptr<Shader>& shader, const char* name, float x, float y, float z, float w) {
        glUniform4f(shader->GetUniformLocation(name), x, y, z, w);
    }
    void SetIdentity(const std::shared_ptr<Shader>& shader, const char* name) {
        // The identity is its own transpose, so the column-major order that GL_FALSE asks for
        // makes no difference here.
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glUniformMatrix4fv(shader->GetUniformLocation(name), 1, GL_FALSE, identity);
    }
    // Opacity of the patient's left (x >= 0.5 in texture space, or where
    // the midline plane's value is at most 0) and of the right side.
    void SetSideOpacities(const std::shared_ptr<Shader>& shader, float left, float right) {
        SetFloat(shader, "LeftOpacity", left);
        SetFloat(shader, "RightOpacity", right);
    }
    // The cross sections' planes: cutting at z = 0, the midline at x = 0;
    // the right side shown, the left as asked.
    void SetCutAndMidline(const std::shared_ptr<Shader>& shader, bool showLeft = true) {
        // Position has w = 1 as a point and Normal has w = 0 as a direction. With MidlinePlane (1,
        // 0, 0, 0) the plane's value at a point is simply its x, so x = -0.25 lies on the left and
        // x = 0.35 on the right.
        SetVec4(shader, "Position", 0, 0, 0, 1);
        SetVec4(shader, "Normal", 0, 0, 1, 0);
        SetVec4(shader, "MidlinePlane", 1, 0, 0, 0);
        SetInt(shader, "ShowLeftSide", showLeft);
        SetInt(shader, "ShowRightSide", 1);
    }

    // A width x 1 x 1 volume on `unit`, sampled without filtering.
    void Volume(int unit, GLenum internalFormat, GLenum format, const std::vector<float>& texels, int width) {
        GLuint texture = 0;
        glActiveTexture(GL_TEXTURE0 + unit);
        glGenTextures(1, &texture);
        // Recorded at once, so that TearDown deletes the texture even when the test stops at a
        // failed ASSERT.
        textures_.push_back(texture);
        glBindTexture(GL_TEXTURE_3D, texture);
        // GL reads width times the channel count from texels: one float per voxel for GL_RED, four
        // for GL_RGBA. A shorter vector would be read past its end.
        glTexImage3D(GL_TEXTURE_3D, 0, GLint(internalFormat), width, 1, 1, 0, format, GL_FLOAT, texels.data());
        // The default minifying filter expects mipmaps. Only level 0 exists, so without this line
        // the texture would be incomplete and would not sample as its texels.
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Unit 0 is made active again because tests bind 2D textures afterwards without choosing a
        // unit, as the transfer table does.
        glActiveTexture(GL_TEXTURE0);
    }
    void Texture2D(int unit, GLuint texture) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    }

    static inline bool loaded_ = false;
    // The suite's own reference keeps the catalogue and its built programs alive between tests,
    // whatever is current in the meantime.
    static inline std::shared_ptr<ShaderManager> catalogue_;
    std::vector<GLuint> textures_;
};

// The tolerance of 1 absorbs rounding to 8 bits: an opacity of 0.5 is 127.5 and may be stored as
// 127 or 128. The size check guards the indexing below; when it fails it leaves this helper, not
// the calling test.
void ExpectPixelNear(const Pixel& actual, const Pixel& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t c = 0; c < actual.size(); ++c)
        EXPECT_NEAR(actual[c], expected[c], 1) << what << ", channel " << c;
}

// Emits three vertices and nothing else, so it has to be called between glBegin(GL_TRIANGLES) and
// glEnd. Box, by contrast, opens and closes its own batch.
void Triangle(const float (&corners)[3][3]) {
    for (const auto& corner : corners) glVertex3f(corner[0], corner[1], corner[2]);
}

// The twelve triangles of an axis-aligned box.
void Box(float x0, float x1, float y0, float y1, float z0, float z1) {
    // Corners 0 to 3 go round the z0 side and 4 to 7 go round the z1 side in the same direction,
    // so corner i + 4 lies straight across from corner i.
    const float c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    // The corners of a face are listed in ring order, which lets the loop split it along the
    // diagonal f[0]-f[2]. Winding is not uniform: the z0 and z1 faces turn the same way, so one of
    // them points inwards. Box is unsuited to drawing that depends on face culling.
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};
    glBegin(GL_TRIANGLES);
    for (const auto& f : faces) {
        for (int i : {f[0], f[1], f[2], f[0], f[2], f[3]}) glVertex3fv(c[i]);
    }
    glEnd();
}

}  // namespace

TEST_F(CataloguePrograms, EveryProgramOfTheCatalogueLinks) {
    EXPECT_TRUE(loaded_);
    ASSERT_TRUE(catalogue_);
    // Sets make the comparison independent of the order in which the catalogue was loaded.
    const std::set<std::string> programs = {
        "Solid Cross Section",        "Solid Cross Section Outline Stencil", "Solid Cross Section Lines",
        "Solid Cross Section Inside", "Solid Cross Section Final",           "Deform 3D Volume",
        "DTI 3D Volume",              "Objects 3D Volume",                   "Scans 3D Volume"};
    const std::set<std::string> headers = {"Header Shader Version", "Header Scans Vertex", "Header Vumo Vertex",
                                           "Header Volume Lookup"};
    std::set<std::string> full;
    std::set<std::string> header;
    for (const auto& info : catalogue_->Entries()) {
        if (info->kind == ShaderManager::kFull) {
            full.insert(info->name);
            ASSERT_TRUE(info->shader) << info->name;
            EXPECT_TRUE(info->shader->IsLinked()) << info->name << ": " << info->shader->GetLastError();
        } else if (info->kind == ShaderManager::kHeader) {
            header.insert(info->name);
            EXPECT_FALSE(info->shader) << info->name;
        }
    }
    EXPECT_EQ(full, programs);
    EXPECT_EQ(header, headers);
    // 9 programs and 4 headers. The sets above would hide a repeated name and skip an entry of the
    // plain kind; this count catches both.
    EXPECT_EQ(catalogue_->Entries().size(), 13u);

    // A rebuild raises no GL error: program parameters the driver does not
    // know would.
    while (glGetError() != GL_NO_ERROR) {
    }
    EXPECT_TRUE(ShaderManager::BuildAll());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(CataloguePrograms, DeformVolumeExpandsToVersionScansHeaderAndItsOwnFragment) {
    auto shader = ShaderManager::GetShader("Deform 3D Volume");
    ASSERT_TRUE(shader);
    const String scansHeader = ShaderManager::FindInfo("Header Scans Vertex")->vertexSource;
    // What follows the include directive in the stored header. The entry keeps its directive
    // unexpanded, so the text can be cut there and compared with the expanded source of the
    // program.
    const String headerBody = scansHeader.Substring(scansHeader.find("//@include \"Header Shader Version\"") +
                                                    std::string("//@include \"Header Shader Version\"").size());
    // A stored source begins with a line break, and the vertex stage nests three of them: the
    // program, the scans header and the version header. That gives the three breaks before
    // #version. The fragment stage includes the version header directly, hence two breaks below.
    EXPECT_EQ(shader->GetVertexSource(), "\n\n\n#version 430 compatibility\n" + headerBody + "\n");
    EXPECT_TRUE(shader->GetGeometrySource().empty());
    EXPECT_EQ(shader->GetFragmentSource().find("\n\n#version 430 compatibility\n"), 0u);
    // The factor behind the alpha expected in DeformAndColourVolumesShowTheirVoxelColours, where
    // 0.1 x 5 gives 128.
    EXPECT_NE(shader->GetFragmentSource().find("color.a * 5.0"), String::npos);
}

TEST_F(CataloguePrograms, CrossSectionProgramsDeclareTheUniformsTheSceneSets) {
    const struct {
        const char* program;
        std::vector<const char*> uniforms;
    } cases[] = {
        {"Solid Cross Section",
         {"Alignment", "Position", "Normal", "MidlinePlane", "SolidColor", "Highlight", "ShowLeftSide",
          "ShowRightSide", "LeftOpacity", "RightOpacity", "ShouldDisplace", "VolumeSize", "Displacement"}},
        {"Solid Cross Section Lines", {"Alignment", "Position", "Normal", "SolidColor", "LeftOpacity"}},
        {"Solid Cross Section Inside", {"Alignment", "Position", "Normal", "MidlinePlane", "ShouldDisplace"}},
        {"Solid Cross Section Final", {"SolidColor", "FrameSize", "FrontTex", "LeftOpacity", "RightOpacity"}},
        {"Scans 3D Volume",
         {"Volume", "Mask", "Transfer", "Threshold", "ThresholdHigh", "MaskEdgeSize", "MaskBackgroundOpacity",
          "MaskEdgeColor", "LeftOpacity", "RightOpacity"}},
    };
    // A location of 0 or more means that the uniform is active. The linker may drop a uniform that
    // is declared but does not affect the output, so this checks use and not just declaration.
    for (const auto& c : cases) {
        auto shader = ShaderManager::GetShader(c.program);
        ASSERT_TRUE(shader) << c.program;
        for (const char* uniform : c.uniforms)
            EXPECT_GE(shader->GetUniformLocation(uniform), 0) << c.program << ": " << uniform;
    }
}

TEST_F(CataloguePrograms, ScansVolumeDrawsTheTransferFunctionWithinThresholdsAndMask) {
    // Voxels 0..5 land on pixels 0..5; pixels 0-2 are the patient's right
    // (the smaller x), 3-5 the left.
    shadertest::TestFramebuffer target(6, 1);
    auto shader = Use("Scans 3D Volume");
    ASSERT_TRUE(shader);
    // Each voxel sets up one case: 0 is below the low threshold, 3 is above the high one, and the
    // others lie between them. The mask below is 0 at voxel 2 (masked out) and 0.5 at voxel 4
    // (edge).
    Volume(1, GL_R32F, GL_RED, {0.005f, 0.3f, 0.6f, 0.95f, 0.3f, 0.6f}, 6);
    Volume(2, GL_R32F, GL_RED, {1.0f, 1.0f, 0.0f, 1.0f, 0.5f, 1.0f}, 6);
    // Transfer table: red, green, blue, white over four quarters.
    GLuint transfer = 0;
    glGenTextures(1, &transfer);
    textures_.push_back(transfer);
    // With nearest sampling over four texels, 0.3 falls at 1.2 and picks texel 1, green, while 0.6
    // falls at 2.4 and picks texel 2, blue.
    const std::uint8_t table[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, transfer);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, table);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    Texture2D(0, transfer);

    // Samplers start at unit 0. GL refuses to draw when samplers of different types share a unit,
    // so the 2D table and the 3D volumes need units of their own.
    SetInt(shader, "Transfer", 0);
    SetInt(shader, "Volume", 1);
    SetInt(shader, "Mask", 2);
    // "Threshold", "MaskEdgeSize" and "MaskBackgroundOpacity" keep their defaults.
    SetFloat(shader, "ThresholdHigh", 0.9f);
    SetSideOpacities(shader, 0.5f, 1.0f);
    SetVec4(shader, "MaskEdgeColor", 1.0f, 1.0f, 0.0f, 1.0f);
    shadertest::DrawSquare();

    // Blending is off, so the target holds the shader's output as written. Alpha is the product of
    // the factors that apply: pixel 2 has 0.65 x 1.0, or 166, and pixels 4 and 5 have the left
    // opacity 0.5, or 128.
    ExpectPixelNear(target.Pixel(0, 0), {0, 0, 0, 0}, "below the default threshold 0.01");
    ExpectPixelNear(target.Pixel(1, 0), {0, 255, 0, 255}, "shown, right");
    ExpectPixelNear(target.Pixel(2, 0), {0, 0, 255, 166}, "masked out: background opacity 0.65");
    ExpectPixelNear(target.Pixel(3, 0), {0, 0, 0, 0}, "above the high threshold");
    ExpectPixelNear(target.Pixel(4, 0), {255, 255, 0, 128}, "mask edge colour, left opacity");
    ExpectPixelNear(target.Pixel(5, 0), {0, 0, 255, 128}, "shown, left");
}

TEST_F(CataloguePrograms, ObjectsVolumeScalesTheTextureColourByTheValue) {
    shadertest::TestFramebuffer target(4, 1);
    auto shader = Use("Objects 3D Volume");
    ASSERT_TRUE(shader);
    // Pixels 0 and 1 are on the right and 2 and 3 on the left. Pixels 1 and 2 swap value and
    // opacity, 0.5 x 1 against 1 x 0.5, and so must come out the same.
    Volume(1, GL_R32F, GL_RED, {0.0f, 0.5f, 1.0f, 0.5f}, 4);
    SetInt(shader, "Volume", 1);
    SetVec4(shader, "TextureColor", 1.0f, 0.0f, 0.5f, 0.8f);
    SetSideOpacities(shader, 0.5f, 1.0f);
    shadertest::DrawSquare();
    ExpectPixelNear(target.Pixel(0, 0), {0, 0, 0, 0}, "value 0 draws nothing");
    // The value goes into alpha alone. Red and blue stay at 255 and 128 for the three drawn
    // voxels, so the colour is not premultiplied.
    ExpectPixelNear(target.Pixel(1, 0), {255, 0, 128, 102}, "0.8 x 0.5 x 1");
    ExpectPixelNear(target.Pixel(2, 0), {255, 0, 128, 102}, "0.8 x 1 x 0.5");
    ExpectPixelNear(target.Pixel(3, 0), {255, 0, 128, 51}, "0.8 x 0.5 x 0.5");
}

TEST_F(CataloguePrograms, DeformAndColourVolumesShowTheirVoxelColours) {
    // Voxel 0: a displacement (-3, 0, 4) of strength 0.1; voxel 1 under the threshold.
    const std::vector<float> voxels = {-3.0f, 0.0f, 4.0f, 0.1f, 1.0f, 1.0f, 0.0f, 0.01f};
    const struct {
        const char* program;
        Pixel first;
    } cases[] = {
        {"Deform 3D Volume", {153, 0, 204, 128}},  // |direction| normalised, alpha x 5
        {"DTI 3D Volume", {0, 0, 255, 26}},        // the colour as stored, alpha as is
    };
    for (const auto& c : cases) {
        shadertest::TestFramebuffer target(2, 1);
        auto shader = Use(c.program);
        ASSERT_TRUE(shader);
        // A float format is needed because a normalised one would clamp -3 and 4 on upload and
        // lose the direction.
        Volume(1, GL_RGBA32F, GL_RGBA, voxels, 2);
        SetInt(shader, "Volume", 1);
        SetFloat(shader, "Threshold", 0.05f);
        // Equal opacities keep the left and right sides, which the two voxels fall on, out of the
        // expected colours.
        SetSideOpacities(shader, 1.0f, 1.0f);
        shadertest::DrawSquare();
        ExpectPixelNear(target.Pixel(0, 0), c.first, c.program);
        ExpectPixelNear(target.Pixel(1, 0), {0, 0, 0, 0}, c.program);
    }
}

TEST_F(CataloguePrograms, SolidCrossSectionDrawsWhereTrianglesCrossThePlane) {
    const struct {
        bool showLeft;
        bool highlight;
        int leftAlpha;  // 0: not drawn
    } cases[] = {{true, false, 255}, {false, false, 0}, {false, true, 255}};
    // The third case shows that Highlight draws the left side even though ShowLeftSide is off.
    for (const auto& c : cases) {
        shadertest::TestFramebuffer target(20, 20);
        auto shader = Use("Solid Cross Section");
        ASSERT_TRUE(shader);
        SetIdentity(shader, "Alignment");
        SetCutAndMidline(shader, c.showLeft);
        SetVec4(shader, "SolidColor", 0, 1, 0, 1);
        SetInt(shader, "Highlight", c.highlight);
        SetSideOpacities(shader, 1.0f, 0.5f);
        glBegin(GL_TRIANGLES);
        // Crosses z = 0 along y = 0.05 (pixel row 10), from x = -0.4 to 0.4.
        Triangle({{-0.8f, -0.45f, -1.0f}, {0.8f, -0.45f, -1.0f}, {0.0f, 0.55f, 1.0f}});
        // Wholly in front of the plane: no cut.
        Triangle({{-0.8f, -0.9f, 0.2f}, {0.8f, -0.9f, 0.2f}, {0.0f, -0.6f, 0.9f}});
        glEnd();

        // Pixels are 0.1 wide, so column 7 is centred at x = -0.25 and column 13 at x = 0.35. Both
        // lie within the cut from -0.4 to 0.4, one on each side of the midline.
        if (c.leftAlpha)
            ExpectPixelNear(target.Pixel(7, 10), {0, 255, 0, std::uint8_t(c.leftAlpha)}, "left of the midline");
        else
            ExpectPixelNear(target.Pixel(7, 10), {0, 0, 0, 0}, "left side hidden");
        ExpectPixelNear(target.Pixel(13, 10), {0, 255, 0, 128}, "right of the midline");
        // Row 3 lies inside the second triangle, row 5 at the base and row 15 at the tip of the
        // first. Rows 9 and 11 touch the cut, so the line must be a single pixel thick.
        for (int y : {3, 5, 9, 11, 15})
            ExpectPixelNear(target.Pixel(10, y), {0, 0, 0, 0}, "off the cut");
    }
}

TEST_F(CataloguePrograms, SolidCrossSectionLinesFadeWithDistanceFromThePlane) {
    shadertest::TestFramebuffer target(4, 1);
    glMatrixMode(GL_PROJECTION);
    // Stretched depths reach 8, beyond the -1 to 1 that an identity projection would keep. The
    // wider range ensures that a missing pixel comes from the shader's fade and not from clipping.
    glOrtho(-1, 1, -1, 1, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    auto shader = Use("Solid Cross Section Lines");
    ASSERT_TRUE(shader);
    // Alignment stretches z tenfold.
    const float stretch[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(shader->GetUniformLocation("Alignment"), 1, GL_FALSE, stretch);
    SetCutAndMidline(shader);
    SetVec4(shader, "SolidColor", 1, 0, 0, 1);
    SetSideOpacities(shader, 1.0f, 1.0f);
    // The distance is measured after Alignment: 0.05 x 10 = 0.5. Without the stretch all four
    // depths would lie within 1 of the plane.
    const float depths[4] = {0.05f, 0.2f, 0.45f, 0.8f};  // 0.5, 2, 4.5 and 8 from the plane
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // Each quad is 0.5 wide, a quarter of the -1 to 1 range, and so covers exactly one of the
        // four pixels.
        const float x0 = -1.0f + 0.5f * float(i);
        const float x1 = x0 + 0.5f;
        glVertex3f(x0, -1.0f, depths[i]);
        glVertex3f(x1, -1.0f, depths[i]);
        glVertex3f(x1, 1.0f, depths[i]);
        glVertex3f(x0, 1.0f, depths[i]);
    }
    glEnd();
    // The expected alphas follow 1 / distance, capped at 1: 0.5 gives 1, 2 gives 0.5, and 4.5
    // gives 0.222, or 57. Past a distance of 5 nothing is drawn at all.
    ExpectPixelNear(target.Pixel(0, 0), {255, 0, 0, 255}, "0.5 from the plane");
    ExpectPixelNear(target.Pixel(1, 0), {255, 0, 0, 128}, "2 from the plane");
    ExpectPixelNear(target.Pixel(2, 0), {255, 0, 0, 57}, "4.5 from the plane");
    ExpectPixelNear(target.Pixel(3, 0), {0, 0, 0, 0}, "beyond 5");
}

TEST_F(CataloguePrograms, InsideCountsAndFinalFillTheCutOfAClosedMesh) {
    constexpr int kSize = 20;
    shadertest::TestFramebuffer target(kSize, kSize);
    // The counts go to a float framebuffer of the kind the element drawing uses.
    auto counts = FrameBufferObject::Make("Shader Test Counts", 2, kSize, kSize).lock();
    // Make's result is a weak pointer, so lock can yield null; both that and an incomplete
    // framebuffer end the test before anything is drawn.
    ASSERT_TRUE(counts && counts->complete);
    counts->Bind();
    counts->SelectBuffer(0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, 1.0f);

    auto inside = Use("Solid Cross Section Inside");
    ASSERT_TRUE(inside);
    SetIdentity(inside, "Alignment");
    SetCutAndMidline(inside);
    glEnable(GL_BLEND);
    // Adding source to destination turns the draw into a count, as every surface covering a pixel
    // adds its own values. This relies on the float target: an 8-bit one would stop at 1 and could
    // not hold the 2 expected below.
    glBlendFunc(GL_ONE, GL_ONE);
    // Seen along z, just the two faces across z cover pixels, because the four side faces are
    // edge-on. This box puts them at -0.5 and 0.5, on either side of the plane; the next puts both
    // in front.
    Box(-0.6f, 0.6f, -0.9f, -0.1f, -0.5f, 0.5f);  // cut by z = 0
    Box(-0.6f, 0.6f, 0.1f, 0.9f, 0.2f, 0.8f);     // wholly in front of it
    glDisable(GL_BLEND);
    // One surface behind and one in front of the plane; midline distances summed.
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    const std::vector<float> cut = shadertest::ReadPixelFloat(5, 5);
    // Exact comparison is fine for the counts, since sums of small whole numbers are exact in
    // floats.
    EXPECT_EQ(cut[0], 1.0f);
    EXPECT_EQ(cut[1], 1.0f);
    // Column 5 is centred at x = 5.5 / 20 x 2 - 1 = -0.45. Two surfaces add that distance twice,
    // giving -0.9, and the negative sum marks the pixel as left of the midline.
    EXPECT_NEAR(cut[3], 2 * (5.5f / kSize * 2 - 1), 1e-2);
    const std::vector<float> uncut = shadertest::ReadPixelFloat(5, 15);
    EXPECT_EQ(uncut[0], 0.0f);
    EXPECT_EQ(uncut[1], 2.0f);

    // The counts framebuffer is still bound. Drawing into it while sampling its texture would be
    // undefined, so the target has to be bound before the final pass.
    target.Bind();
    auto final = Use("Solid Cross Section Final");
    ASSERT_TRUE(final);
    Texture2D(0, counts->colorTextures[0]);
    SetInt(final, "FrontTex", 0);
    glUniform2f(final->GetUniformLocation("FrameSize"), float(kSize), float(kSize));
    SetVec4(final, "SolidColor", 0.2f, 0.4f, 1.0f, 1.0f);
    SetSideOpacities(final, 1.0f, 0.5f);
    shadertest::DrawSquare();

    // Pixel (5, 5) has x = -0.45 and takes the left opacity; (14, 5) has x = 0.45 and takes the
    // right one, 0.5, or 128.
    ExpectPixelNear(target.Pixel(5, 5), {51, 102, 255, 255}, "inside the cut, left");
    ExpectPixelNear(target.Pixel(14, 5), {51, 102, 255, 128}, "inside the cut, right");
    ExpectPixelNear(target.Pixel(1, 5), {0, 0, 0, 0}, "beside the mesh");
    // Two surfaces cover this pixel, but both are in front of the plane. The fill needs surfaces
    // on both sides, not merely a non-zero count.
    ExpectPixelNear(target.Pixel(5, 15), {0, 0, 0, 0}, "mesh not cut by the plane");
}

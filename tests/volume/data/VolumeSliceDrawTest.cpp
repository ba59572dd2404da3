// Slices through a volume drawn with the volume program and read back: each
// voxel shows the transfer-function colour of its value, the left and right
// opacities split the slice at the volume's middle, and a hidden volume
// draws nothing and leaves the GL state as it was. A volume uploaded on the
// OpenGL worker draws like one uploaded on the main thread, its program
// selected there by its set's transfer-function rebuild or its first draw.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/GLState.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/PngWriter.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volume/support/GpuVolumes.h"

namespace {

constexpr glm::ivec3 Size{4, 4, 4};
// Each voxel covers Cell x Cell pixels of the view; an odd cell puts the
// centre of its middle pixel on the voxel's centre, where linear filtering
// gives the voxel's own value.
constexpr int Cell = 15;
constexpr int View = Size.x * Cell;
constexpr int Slice = 1;

float VoxelValue(int x, int y, int z) { return float(x + 4 * y + 16 * z) / 63.0f; }

// The table ramps from red at 0 to blue at 1 over 256 entries; a linear
// lookup at value v lands at entry v * 256 - 0.5.
std::array<int, 3> ExpectedColour(float v) {
    const float t = std::clamp((v * 256.0f - 0.5f) / 255.0f, 0.0f, 1.0f);
    return {int(std::lround(255.0f * (1.0f - t))), 0, int(std::lround(255.0f * t))};
}

class VolumeSlices : public testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        BasicVolumeTexture::Programs().clear();
        ASSERT_TRUE(ShaderManager::LoadShaders());
        volume = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t i) {
            return VoxelValue(int(i % 4), int(i / 4 % 4), int(i / 16));
        });
        volume->levelCount = 256;
        volume->transferFunction.SetPresets({{0.0f, 1.0f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}});
        ASSERT_TRUE(volume->CreateGLTextures());
        // Every voxel visible and inside the mask.
        volume->lowerThreshold = 0.0f;
        volume->upperThreshold = 1.0f;
        ASSERT_TRUE(volume->ThresholdBinaryProgram());

        glViewport(0, 0, View, View);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, Size.x, 0.0, Size.y, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void TearDown() override {
        volume.reset();
        BasicVolumeTexture::Programs().clear();
        ShaderManager::SetCurrent(nullptr);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_BLEND);
    }

    // The pixel at the centre of voxel (x, y)'s cell.
    std::array<int, 3> CellColour(const std::vector<std::uint8_t>& pixels, int x, int y) const {
        const std::size_t at = (std::size_t(y * Cell + Cell / 2) * View + std::size_t(x * Cell + Cell / 2)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    void ExpectCell(const std::vector<std::uint8_t>& pixels, int x, int y, std::array<int, 3> expected) const {
        const std::array<int, 3> actual = CellColour(pixels, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[std::size_t(c)], expected[std::size_t(c)], 3)
                << "voxel (" << x << ", " << y << ") channel " << c;
    }

    // A volume like the fixture's, uploaded on the OpenGL worker's context.
    static BasicVolumeTexture::Pointer UploadedOnTheWorker() {
        auto made = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t i) {
            return VoxelValue(int(i % 4), int(i / 4 % 4), int(i / 16));
        });
        made->levelCount = 256;
        made->transferFunction.SetPresets({{0.0f, 1.0f, Color(255, 0, 0, 255)}, {1.0f, 1.0f, Color(0, 0, 255, 255)}});
        bool uploaded = false;
        std::thread([&] {
            if (!testsupport::TestWindow().MakeBackgroundContextCurrent()) return;
            uploaded = made->CreateGLTextures();
            platform::GLWindow::ReleaseCurrentContext();
        }).join();
        EXPECT_TRUE(uploaded);
        made->lowerThreshold = 0.0f;
        made->upperThreshold = 1.0f;
        EXPECT_TRUE(made->ThresholdBinaryProgram());
        return made;
    }

    std::vector<std::uint8_t> DrawSlice(BasicVolumeTexture& drawn) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawn.Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
        return testsupport::ReadPixelsRGBA(0, 0, View, View);
    }

    BasicVolumeTexture::Pointer volume;
    const double block[1] = {1.0};
};

TEST_F(VolumeSlices, Draw2DShowsTheTransferColourOfEveryVoxelOfTheSlice) {
    volume->Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    const std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, View, View);
    testsupport::SaveReadBackPng(testsupport::PicturePath("VolumeSlice2D.png"), View, View, pixels);
    for (int y = 0; y < Size.y; ++y)
        for (int x = 0; x < Size.x; ++x) ExpectCell(pixels, x, y, ExpectedColour(VoxelValue(x, y, Slice)));
}

TEST_F(VolumeSlices, Draw2DPlacesTheSliceThroughTheSceneTransform) {
    // Moved one voxel to the right in the scene: the texture coordinates
    // follow, so the leftmost cell shows voxel x = 1 of the slice.
    const glm::dmat4 shift = glm::translate(glm::dmat4(1.0), glm::dvec3(1.0, 0.0, 0.0));
    volume->Draw2D(shift, block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    const std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, View, View);
    for (int y = 0; y < Size.y; ++y)
        for (int x = 0; x + 1 < Size.x; ++x) ExpectCell(pixels, x, y, ExpectedColour(VoxelValue(x + 1, y, Slice)));
}

TEST_F(VolumeSlices, Draw3DShowsEachSideWithItsOwnOpacity) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    volume->Draw3D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, 2.0), glm::dvec3(0.0, 0.0, 1.0), 1.0f, 0.0f);
    const std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, View, View);
    testsupport::SaveReadBackPng(testsupport::PicturePath("VolumeSlice3DLeftOnly.png"), View, View, pixels);
    for (int y = 0; y < Size.y; ++y) {
        for (int x = 0; x < Size.x; ++x) {
            // The patient's left is the volume's larger x.
            const bool left = x >= Size.x / 2;
            ExpectCell(pixels, x, y, left ? ExpectedColour(VoxelValue(x, y, 2)) : std::array<int, 3>{0, 0, 0});
        }
    }
}

// What a draw could disturb: the program, the texture bindings and matrices,
// the enables and the stack depths.
struct GlStateSnapshot {
    GLint program = 0, activeUnit = 0, matrixMode = 0, modelViewDepth = 0, attribDepth = 0;
    std::array<GLint, 3> bound3D{};
    std::array<GLdouble, 16> textureMatrix{};
    GLboolean texture3D = GL_FALSE;
    std::array<GLfloat, 4> colour{};
    bool operator==(const GlStateSnapshot&) const = default;

    static GlStateSnapshot Take() {
        GlStateSnapshot s;
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeUnit);
        glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &s.modelViewDepth);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &s.attribDepth);
        for (GLint unit = 0; unit < 3; ++unit) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glGetIntegerv(GL_TEXTURE_BINDING_3D, &s.bound3D[std::size_t(unit)]);
        }
        glActiveTexture(GLenum(s.activeUnit));
        glGetDoublev(GL_TEXTURE_MATRIX, s.textureMatrix.data());
        s.texture3D = glIsEnabled(GL_TEXTURE_3D);
        glGetFloatv(GL_CURRENT_COLOR, s.colour.data());
        return s;
    }
};

TEST_F(VolumeSlices, HiddenVolumeDrawsNothingAndChangesNoState) {
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const GlStateSnapshot before = GlStateSnapshot::Take();
    const std::vector<std::uint8_t> empty = testsupport::ReadPixelsRGBA(0, 0, View, View);
    volume->Hide();
    volume->Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    volume->Draw3D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0), 1.0f, 1.0f);
    EXPECT_EQ(testsupport::ReadPixelsRGBA(0, 0, View, View), empty);
    EXPECT_TRUE(GlStateSnapshot::Take() == before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeSlices, DrawLeavesTheStateAsItFoundIt) {
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    const GlStateSnapshot before = GlStateSnapshot::Take();
    volume->Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    EXPECT_TRUE(GlStateSnapshot::Take() == before);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VolumeSlices, FixedFunctionDrawingWithoutAProgram) {
    // A negative program index draws the data texture in white through
    // fixed-function 3D texturing: the red channel is the voxel value.
    volume->programIndex = -1;
    volume->Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    const std::vector<std::uint8_t> pixels = testsupport::ReadPixelsRGBA(0, 0, View, View);
    for (int y = 0; y < Size.y; ++y)
        for (int x = 0; x < Size.x; ++x)
            EXPECT_NEAR(CellColour(pixels, x, y)[0], std::lround(255.0f * VoxelValue(x, y, Slice)), 2)
                << "voxel (" << x << ", " << y << ")";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_3D));
}

TEST_F(VolumeSlices, NothingIsDrawnBeforeTheProgramTableExists) {
    BasicVolumeTexture::Programs().clear();
    const std::vector<std::uint8_t> empty = testsupport::ReadPixelsRGBA(0, 0, View, View);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    volume->Draw2D(glm::dmat4(1.0), block, glm::dvec3(0.0, 0.0, Slice), glm::dvec3(0.0, 0.0, 1.0));
    EXPECT_EQ(testsupport::ReadPixelsRGBA(0, 0, View, View), empty);
}

// The program table belongs to the main thread: an upload on the worker
// leaves the volume's program and uniform locations to the main thread,
// without which the draw fails (GL_INVALID_OPERATION) and shows nothing.
TEST_F(VolumeSlices, VolumeUploadedOnTheWorkerDrawsLikeOneUploadedHere) {
    const std::vector<std::uint8_t> expected = DrawSlice(*volume);
    struct Case {
        const char* name;
        // What happens on the main thread between the upload and the draw.
        std::function<void(const BasicVolumeTexture::Pointer&)> prepare;
        bool selectedBeforeTheDraw;
    };
    const Case cases[] = {
        {"through its set's transfer-function task",
         [](const BasicVolumeTexture::Pointer& v) {
             auto set = std::make_shared<VolumeTexture>();
             set->AddVolume(v);
             RenderTaskQueue::RunAll();
         },
         true},
        {"at its first draw", [](const BasicVolumeTexture::Pointer& v) { v->UpdateTransferFunction(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BasicVolumeTexture::Pointer worker = UploadedOnTheWorker();
        const std::size_t volumeUniform = 3;
        ASSERT_STREQ(BasicVolumeTexture::UniformNames[volumeUniform], "Volume");
        EXPECT_EQ(worker->GetUniformLocations()[volumeUniform], -1) << "nothing selected on the worker";
        c.prepare(worker);
        EXPECT_EQ(worker->GetUniformLocations()[volumeUniform] >= 0, c.selectedBeforeTheDraw);
        while (glGetError() != GL_NO_ERROR) {
        }
        const std::vector<std::uint8_t> pixels = DrawSlice(*worker);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        testsupport::SaveReadBackPng(testsupport::PicturePath("VolumeSliceWorkerUpload.png"), View, View, pixels);
        EXPECT_GE(worker->GetUniformLocations()[volumeUniform], 0);
        for (int y = 0; y < Size.y; ++y)
            for (int x = 0; x < Size.x; ++x) ExpectCell(pixels, x, y, ExpectedColour(VoxelValue(x, y, Slice)));
        EXPECT_EQ(pixels, expected);
    }
}

TEST_F(VolumeSlices, Draw3DWithoutDataTextureIsReported) {
    auto bare = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t) { return 0.5; });
    const std::vector<std::uint8_t> empty = testsupport::ReadPixelsRGBA(0, 0, View, View);
    testsupport::LogCapture log;
    bare->Draw3D(glm::dmat4(1.0), block, glm::dvec3(0.0), glm::dvec3(0.0, 0.0, 1.0), 1.0f, 1.0f);
    EXPECT_TRUE(log.HasMessage("Missing Texture3D!"));
    EXPECT_EQ(testsupport::ReadPixelsRGBA(0, 0, View, View), empty);
}

}  // namespace

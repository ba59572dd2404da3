// A volume's upload: the three textures and their storage, once per volume;
// the octree and its display list; the automatic lower threshold and what
// stops it without stopping the upload; the mask from a mask file or the
// thresholds; and the volume histogram with its bin count, also when first
// asked for on a thread without a context; the octree lists recorded again
// only when the visible range or the tree changes; live volumes of one name
// each with textures of their own.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/vec2.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/text/VectorText.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/support/GpuVolumes.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr glm::ivec3 Size{12, 10, 6};

std::size_t VoxelCount(const glm::ivec3& d) { return std::size_t(d.x) * d.y * d.z; }

std::vector<float> ReadData(const BasicVolumeTexture& volume) {
    std::vector<float> texels(VoxelCount(volume.dimensions), -1.0f);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(volume.GetTextureId(), 0, GL_RED, GL_FLOAT, GLsizei(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

Bytes ReadMaskTexture(const BasicVolumeTexture& volume) {
    Bytes bytes(VoxelCount(volume.dimensions), 7);
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(volume.GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(bytes.size()), bytes.data());
    return bytes;
}

bool HasMessageStartingWith(const testsupport::LogCapture& log, const std::string& start) {
    for (const std::string& message : log.Messages())
        if (message.rfind(start, 0) == 0) return true;
    return false;
}

// Two clusters: background near 0.05, tissue near 0.7.
float Bimodal(std::size_t i) {
    static std::mt19937 generator(3);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    return (i % 3 == 0 ? 0.7f : 0.05f) + noise(generator);
}

class VolumeUpload : public testing::Test {
protected:
    void SetUp() override { testsupport::TestWindow(); }
};

TEST_F(VolumeUpload, MakesThreeTexturesOfTheVolumesSizeAndItsPhysicalSize) {
    const std::vector<float> values = testvolumes::RandomHalfExactValues(VoxelCount(Size), 1);
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [&](std::size_t i) { return values[i]; });
    volume->spacing = glm::dvec3(0.5, 2.0, 3.0);
    ASSERT_TRUE(volume->CreateGLTextures());
    EXPECT_TRUE(volume->uploaded);
    const std::array<int, 3> expected{Size.x, Size.y, Size.z};
    EXPECT_EQ(GL::GetTextureSize(volume->GetTextureId()), expected);
    EXPECT_EQ(GL::GetTextureSize(volume->GetGradientTextureId()), expected);
    EXPECT_EQ(GL::GetTextureSize(volume->GetMaskTextureId()), expected);
    EXPECT_EQ(GL::GetTextureInternalFormat(volume->GetGradientTextureId()), GLenum(GL_RGBA16F));
    EXPECT_EQ(GL::GetTextureInternalFormat(volume->GetMaskTextureId()), GLenum(GL_R8));
    EXPECT_EQ(volume->dataTexture->GetName(), "Texture3D " + volume->name);
    EXPECT_EQ(volume->gradientTexture->GetName(), "Gradient3D " + volume->name);
    EXPECT_EQ(volume->maskTexture->GetName(), "Mask3D " + volume->name);
    EXPECT_EQ(ReadData(*volume), values);
    EXPECT_EQ(volume->GetPhysicalSize(), glm::dvec3(6.0, 20.0, 18.0));
    // The octree covers the voxels, and its visible boxes are recorded.
    EXPECT_FALSE(volume->GetOctree().IsLeaf());
    EXPECT_NE(volume->GetOctree().GetDisplayList(), 0u);
    EXPECT_EQ(volume->GetOctree().GetMaximum(), *std::max_element(values.begin(), values.end()));
}

// The boxes a tree over these voxels shows for [low, high], at the depth the
// volume records its lists with.
std::vector<OctreeBox> BoxesFor(const VoxelVector& voxels, const glm::ivec3& d, float low, float high) {
    constexpr int RecordedDepth = 4;
    MinMaxOctree tree;
    tree.Build(OctreeSource{voxels.data(), d.x, d.y, d.z}, OctreeLevelsFor(d.x, d.y, d.z));
    tree.Cull(RecordedDepth, low, high);
    return tree.VisibleBoxes(RecordedDepth);
}

TEST_F(VolumeUpload, OctreeListsAreRecordedAgainOnlyForAnotherRangeOrAnotherTree) {
    constexpr glm::ivec3 size{64, 64, 32};
    // Values rise with z, so a higher range leaves fewer boxes.
    auto volume = testvolumes::MakeVolume(size, GL_R32F, [](std::size_t i) { return float(i / (64 * 64)) / 31.0f; });
    ASSERT_TRUE(volume->CreateGLTextures());
    MinMaxOctree& octree = volume->GetOctree();
    const auto showRange = [&](float low) {
        volume->transferFunction.SetWindowMinimum(low);
        volume->transferFunction.SetWindowMaximum(1.0f);
        volume->lowerThreshold = low;
        volume->upperThreshold = 1.0f;
        volume->UpdateWindow();
    };

    showRange(0.5f);
    const std::vector<OctreeBox> half = BoxesFor(volume->voxels, size, 0.5f, 1.0f);
    EXPECT_EQ(octree.VisibleBoxes(4), half);
    const std::uint64_t recorded = octree.GetChangeCount();
    showRange(0.5f);
    EXPECT_EQ(octree.GetChangeCount(), recorded) << "the same range culled and recorded again";

    showRange(0.8f);
    const std::vector<OctreeBox> top = BoxesFor(volume->voxels, size, 0.8f, 1.0f);
    EXPECT_LT(top.size(), half.size());
    EXPECT_EQ(octree.VisibleBoxes(4), top);

    // The ramp turned over under the same range: the rebuilt tree is culled
    // again, and the other end shows.
    std::reverse(volume->voxels.begin(), volume->voxels.end());
    {
        std::lock_guard guard(octree.Lock());
        octree.Build(OctreeSource{volume->voxels.data(), size.x, size.y, size.z},
                     OctreeLevelsFor(size.x, size.y, size.z));
    }
    showRange(0.8f);
    const std::vector<OctreeBox> bottom = BoxesFor(volume->voxels, size, 0.8f, 1.0f);
    EXPECT_NE(bottom, top);
    EXPECT_EQ(octree.VisibleBoxes(4), bottom);
}

TEST_F(VolumeUpload, SecondCallChangesNothingEvenAfterTheVoxelsChanged) {
    const std::vector<float> values = testvolumes::RandomHalfExactValues(VoxelCount(Size), 2);
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [&](std::size_t i) { return values[i]; });
    ASSERT_TRUE(volume->CreateGLTextures());
    const GLuint data = volume->GetTextureId();
    const float lower = volume->lowerThreshold;
    const Bytes mask = ReadMaskTexture(*volume);
    std::fill(volume->voxels.begin(), volume->voxels.end(), 0.25f);
    volume->lowerThreshold = 0.9f;
    testsupport::LogCapture log;
    EXPECT_TRUE(volume->CreateGLTextures());
    EXPECT_EQ(volume->GetTextureId(), data);
    EXPECT_EQ(ReadData(*volume), values);
    EXPECT_EQ(ReadMaskTexture(*volume), mask);
    EXPECT_EQ(volume->lowerThreshold, 0.9f);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_NE(lower, 0.9f);
}

TEST_F(VolumeUpload, WithoutVoxelsTexturesGetStorageOnlyAndTheOctreeIsEmpty) {
    auto volume = testvolumes::MakeVolume(Size, GL_R16F, [](std::size_t) { return 0.0; });
    volume->voxels.clear();
    testsupport::LogCapture log;
    ASSERT_TRUE(volume->CreateGLTextures());
    const std::array<int, 3> expected{Size.x, Size.y, Size.z};
    EXPECT_EQ(GL::GetTextureSize(volume->GetTextureId()), expected);
    EXPECT_EQ(GL::GetTextureSize(volume->GetGradientTextureId()), expected);
    EXPECT_EQ(GL::GetTextureSize(volume->GetMaskTextureId()), expected);
    EXPECT_EQ(volume->dataTexture->GetComponents(), 1);
    // Built over no values: the root's range stays empty.
    EXPECT_GT(volume->GetOctree().GetMinimum(), volume->GetOctree().GetMaximum());
    EXPECT_EQ(volume->lowerThreshold, 0.01f);
    EXPECT_FALSE(HasMessageStartingWith(log, "Selected Threshold"));
}

TEST_F(VolumeUpload, VoxelsShorterThanTheDimensionsAreNeverReadPastTheirEnd) {
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t) { return 0.75; });
    volume->voxels.resize(volume->voxels.size() / 2);
    testsupport::LogCapture log;
    ASSERT_TRUE(volume->CreateGLTextures());
    EXPECT_TRUE(HasMessageStartingWith(log, "Volume " + volume->name + ": voxels do not match its dimensions"));
    // Storage only, cleared: none of the half-length vector went up.
    EXPECT_EQ(ReadData(*volume), std::vector<float>(VoxelCount(Size), 0.0f));
    EXPECT_FALSE(HasMessageStartingWith(log, "Selected Threshold"));
}

TEST_F(VolumeUpload, ZeroDimensionUploadsNothing) {
    auto volume = testvolumes::MakeVolume({4, 0, 4}, GL_R32F, [](std::size_t) { return 0.0; });
    EXPECT_FALSE(volume->CreateGLTextures());
    EXPECT_FALSE(volume->uploaded);
    EXPECT_EQ(volume->GetTextureId(), 0u);
}

// A replaced scan that a view still holds keeps its textures while the same
// series, imported again, uploads under the same volume name.
TEST_F(VolumeUpload, ASecondLiveVolumeOfTheSameNameGetsTexturesOfItsOwn) {
    const auto ramp = [](std::size_t i) { return float(i % 5) / 4.0f; };
    auto first = testvolumes::MakeVolume(Size, GL_R32F, ramp);
    auto second = testvolumes::MakeVolume(Size, GL_R32F, ramp);
    auto third = testvolumes::MakeVolume(Size, GL_R32F, ramp);
    second->name = third->name = first->name;
    ASSERT_TRUE(first->CreateGLTextures());
    testsupport::LogCapture log;
    EXPECT_TRUE(second->CreateGLTextures());
    EXPECT_TRUE(third->CreateGLTextures());
    EXPECT_FALSE(HasMessageStartingWith(log, "Unable to create Texture"));

    EXPECT_TRUE(second->uploaded);
    EXPECT_EQ(second->dataTexture->GetName(), "Texture3D " + first->name + " (2)");
    EXPECT_EQ(second->gradientTexture->GetName(), "Gradient3D " + first->name + " (2)");
    EXPECT_EQ(second->maskTexture->GetName(), "Mask3D " + first->name + " (2)");
    EXPECT_EQ(third->dataTexture->GetName(), "Texture3D " + first->name + " (3)");
    const std::vector<GLuint> ids{first->GetTextureId(), second->GetTextureId(), third->GetTextureId()};
    EXPECT_EQ(std::set<GLuint>(ids.begin(), ids.end()).size(), 3u) << "three textures";
    EXPECT_EQ(ReadData(*second), ReadData(*first));

    // Once the first is gone its name is free for the next volume.
    first.reset();
    auto fourth = testvolumes::MakeVolume(Size, GL_R32F, ramp);
    fourth->name = second->name;
    ASSERT_TRUE(fourth->CreateGLTextures());
    EXPECT_EQ(fourth->dataTexture->GetName(), "Texture3D " + second->name);
    EXPECT_NE(fourth->GetTextureId(), second->GetTextureId());
}

TEST_F(VolumeUpload, LowerThresholdNotBelowTheUpperSendsTheUpperToOne) {
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t) { return 0.0; });
    volume->voxels.clear();
    volume->lowerThreshold = 0.3f;
    volume->upperThreshold = 0.2f;
    ASSERT_TRUE(volume->CreateGLTextures());
    EXPECT_EQ(volume->lowerThreshold, 0.3f);
    EXPECT_EQ(volume->upperThreshold, 1.0f);
}

TEST_F(VolumeUpload, BimodalVolumeGetsItsLowerThresholdBetweenTheClusters) {
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, Bimodal);
    volume->transferFunction.SetWindowMaximum(0.05f);
    testsupport::LogCapture log;
    ASSERT_TRUE(volume->CreateGLTextures());
    const float lower = volume->lowerThreshold;
    EXPECT_GE(lower, 0.1f);
    EXPECT_LE(lower, 0.5f);
    // The window that would hide everything above the threshold opens up.
    EXPECT_EQ(volume->transferFunction.GetWindowMaximum(), 1.0f);
    EXPECT_TRUE(log.HasMessage("Selected Threshold: " +
                               FormatVec2(glm::vec2(lower, volume->upperThreshold.load()), "(%x, %y)")));
    // The mask follows the chosen threshold: the tissue is in, the background out.
    const Bytes mask = ReadMaskTexture(*volume);
    for (std::size_t i = 0; i < mask.size(); ++i)
        ASSERT_EQ(mask[i], volume->voxels[i] < lower ? 0 : 255) << "voxel " << i;
}

TEST_F(VolumeUpload, VolumeOfOneValueKeepsItsThreshold) {
    // The triangle method has nothing to separate; ITK's calculator would
    // read past its histogram here.
    for (const float value : {0.0f, 0.5f, 1.0f}) {
        auto volume = testvolumes::MakeVolume(Size, GL_R32F, [value](std::size_t) { return value; });
        testsupport::LogCapture log;
        ASSERT_TRUE(volume->CreateGLTextures());
        EXPECT_EQ(volume->lowerThreshold, 0.01f) << value;
        EXPECT_TRUE(log.HasMessage("Automatic threshold skipped for " + volume->name + ": its values have no spread"))
            << value;
    }
}

TEST_F(VolumeUpload, VolumeNotOwnedBySharedPointerStillUploadsWithoutAutomaticThreshold) {
    BasicVolumeTexture volume("");
    volume.name = testvolumes::UniqueName("Unshared");
    volume.dimensions = Size;
    volume.spacing = glm::dvec3(1.0);
    volume.internalFormat = GL_R32F;
    volume.AllocateVoxels();
    for (std::size_t i = 0; i < volume.voxels.size(); ++i) volume.voxels[i] = Bimodal(i);
    testsupport::LogCapture log;
    ASSERT_TRUE(volume.CreateGLTextures());
    EXPECT_TRUE(volume.uploaded);
    EXPECT_EQ(volume.lowerThreshold, 0.01f);
    EXPECT_TRUE(HasMessageStartingWith(log, "Automatic threshold skipped"));
    EXPECT_FALSE(HasMessageStartingWith(log, "Selected Threshold"));
    // The steps after the threshold ran: the mask holds the voxels above 0.01.
    const Bytes mask = ReadMaskTexture(volume);
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 255),
              std::count_if(volume.voxels.begin(), volume.voxels.end(), [](float v) { return v >= 0.01f; }));
}

TEST_F(VolumeUpload, OnTheBackgroundContextTexturesAreMadeForBothContextsAndTablesAreLeftToTheMainThread) {
    platform::GLWindow& window = testsupport::TestWindow();
    BasicVolumeTexture::Programs().clear();
    ASSERT_TRUE(ShaderManager::LoadShaders());
    const std::vector<float> values = testvolumes::RandomHalfExactValues(VoxelCount(Size), 8);
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [&](std::size_t i) { return values[i]; });
    volume->levelCount = 256;
    bool uploaded = false;
    std::thread([&] {
        ASSERT_TRUE(window.MakeBackgroundContextCurrent());
        uploaded = volume->CreateGLTextures();
        platform::GLWindow::ReleaseCurrentContext();
    }).join();
    ASSERT_TRUE(uploaded);
    // What the worker made and computed is there in the render context.
    EXPECT_EQ(ReadData(*volume), values);
    const Bytes mask = ReadMaskTexture(*volume);
    for (std::size_t i = 0; i < mask.size(); ++i)
        ASSERT_EQ(mask[i], values[i] < volume->lowerThreshold ? 0 : 255) << "voxel " << i;
    EXPECT_EQ(volume->histogram.size(), 256u * 4);
    EXPECT_TRUE(glIsList(volume->GetOctree().GetDisplayList()));
    // The program table and the transfer-function tables belong to the main
    // thread: the set's update makes them there.
    EXPECT_TRUE(BasicVolumeTexture::Programs().empty());
    EXPECT_EQ(volume->transferFunction.GetTableTexture(), nullptr);
    volume->UpdateTransferFunction();
    ASSERT_NE(volume->transferFunction.GetTableTexture(), nullptr);
    EXPECT_EQ(volume->transferFunction.GetTableWidth(), 256u);
    BasicVolumeTexture::Programs().clear();
    ShaderManager::SetCurrent(nullptr);
}

// Each test with a working directory of its own for the mask files.
class VolumeUploadMaskFile : public VolumeUpload {
protected:
    testsupport::WorkingDirectoryScope scratch;
};

TEST_F(VolumeUploadMaskFile, SavedMaskIsLoadedInsteadOfTheThresholdMask) {
    auto values = [](std::size_t i) { return float(i % 7) / 6.0f; };
    auto first = testvolumes::MakeVolume(Size, GL_R32F, values);
    first->GetHash();
    ASSERT_TRUE(first->CreateGLTextures());
    // A drawn mask unlike any threshold mask: alternate slabs of x.
    Bytes drawn(VoxelCount(Size), 0);
    for (std::size_t i = 0; i < drawn.size(); ++i) drawn[i] = (i % std::size_t(Size.x)) < 6 ? 255 : 0;
    ASSERT_EQ(first->maskTexture->Upload3D(drawn.data(), 4, Size.x, Size.y, Size.z, GL_UNSIGNED_BYTE, GL_RED, GL_R8),
              TextureResult::Done);
    ASSERT_TRUE(first->SaveMask());

    auto second = testvolumes::MakeVolume(Size, GL_R32F, values);
    second->GetHash();
    ASSERT_EQ(second->GetKeptHash(), first->GetKeptHash());
    ASSERT_TRUE(second->CreateGLTextures());
    EXPECT_EQ(ReadMaskTexture(*second), drawn);

    // Without the file, the mask comes from the thresholds.
    fs::remove_all(scratch.Path() / "Alignments");
    auto third = testvolumes::MakeVolume(Size, GL_R32F, values);
    third->GetHash();
    ASSERT_TRUE(third->CreateGLTextures());
    const Bytes mask = ReadMaskTexture(*third);
    for (std::size_t i = 0; i < mask.size(); ++i)
        ASSERT_EQ(mask[i], third->voxels[i] < third->lowerThreshold ? 0 : 255) << "voxel " << i;
}

// The volume histogram as the GPU should give it: counted with
// int(v * (bins - 1)), divided by the largest bin, raised to 0.2.
std::vector<float> ExpectedHistogram(const VoxelVector& voxels, int bins) {
    std::vector<float> counts(std::size_t(bins), 0.0f);
    for (float v : voxels) counts[std::size_t(int(v * float(bins - 1)))] += 1.0f;
    const float largest = *std::max_element(counts.begin(), counts.end());
    std::vector<float> histogram(std::size_t(bins) * 4, 0.0f);
    for (std::size_t i = 0; i < counts.size(); ++i) histogram[i * 4] = std::pow(counts[i] / largest, 0.2f);
    return histogram;
}

void ExpectHistogram(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], 1e-6f) << "entry " << i;
}

TEST_F(VolumeUpload, HistogramBinsFollowTheLevelCountUpToHalfTheTextureLimit) {
    struct Case {
        std::int32_t levels;
        int bins;
    };
    const int half = GL::GetMaxTextureSize() / 2;
    for (const Case& c : {Case{256, 256}, Case{1000, 1000}, Case{65535, half}, Case{1, half}, Case{0, half}}) {
        auto volume = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t i) { return float(i % 11) / 10.0f; });
        volume->levelCount = c.levels;
        ASSERT_TRUE(volume->CreateGLTextures());
        EXPECT_EQ(volume->histogram.size(), std::size_t(c.bins) * 4) << c.levels << " levels";
        ExpectHistogram(volume->histogram, ExpectedHistogram(volume->voxels, c.bins));
        // The transfer-function table is as wide as the histogram.
        EXPECT_EQ(volume->transferFunction.GetTableWidth(), std::size_t(c.bins));
    }
    if (GL::GetMaxTextureSize() == 16384) {
        EXPECT_EQ(half, 8192);
    }
}

TEST_F(VolumeUpload, HistogramOnAThreadWithoutContextDoesNothingAndLaterOnesAreRight) {
    // The first histogram of this test program is asked for here, without a
    // context: it must neither touch GL nor make the histogram object.
    auto volume = testvolumes::MakeVolume(Size, GL_R32F, [](std::size_t i) { return float(i % 3) / 2.0f; });
    volume->levelCount = 256;
    std::thread([&] { volume->UpdateHistogram(); }).join();
    EXPECT_TRUE(volume->histogram.empty());
    ASSERT_TRUE(volume->CreateGLTextures());
    ExpectHistogram(volume->histogram, ExpectedHistogram(volume->voxels, 256));
    std::thread([&] { volume->UpdateHistogram(); }).join();
    ExpectHistogram(volume->histogram, ExpectedHistogram(volume->voxels, 256));
}

}  // namespace

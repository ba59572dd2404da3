// Uploads of 1D, 2D and 3D textures: immutable storage fixed by the first
// upload, read-back of what was stored, the content hash against a CPU
// reference, and the argument checks.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "gl/textures/TextureTestSupport.h"
#include "gl/textures/GLFormats.h"
#include "gl/textures/TextureManager.h"

using texturetest::ReadTexture;
using texturetest::Sha1Of;

namespace {

// A registered texture of its own per test, given up at the end.
class TextureUpload : public ::testing::Test {
protected:
    // Registers the name and remembers it for TearDown. The handle returned lives in the test
    // body, so it is gone before TearDown deallocates the name.
    std::unique_ptr<TextureHandle> Make(const String& name, int kind) {
        EXPECT_EQ(texturetest::Manager().Allocate(name, kind), TextureResult::Done);
        names_.push_back(name);
        return texturetest::Manager().Get(name);
    }
    void TearDown() override {
        for (const String& name : names_)
            EXPECT_EQ(TextureManager::Instance().Deallocate(name), TextureResult::Done) << name;
    }

private:
    std::vector<String> names_;
};

// Test values that rise in cycles of 251, a prime, so rows and slices of power-of-two length do
// not repeat each other. The second term tells the cycles apart: with a scale of 0.25, index 1
// gives 0.25 and index 252 gives 1.25. For bytes the sum wraps modulo 256, so index 100 with a
// scale of 3 gives 300 - 256 = 44.
template <typename T>
std::vector<T> Ramp(std::size_t count, T scale) {
    std::vector<T> values(count);
    for (std::size_t i = 0; i < count; ++i)
        values[i] = T(i % 251) * scale + T(i / 251);
    return values;
}

// The values as they lie in memory, so that floats are compared bit for bit with what ReadTexture
// returns, without a tolerance.
template <typename T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& values) {
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// One integer texture parameter; stays 0 if GL refuses the query and writes nothing.
GLint Parameter(GLuint texture, GLenum name) {
    GLint value = 0;
    glGetTextureParameteriv(texture, name, &value);
    return value;
}

}  // namespace

TEST_F(TextureUpload, OneDimensionalTransferTableHoldsFourFloatsPerTexel) {
    auto handle = Make("Upload.1D", 1);
    const std::vector<float> table = Ramp<float>(37 * 4, 0.25f);
    ASSERT_EQ(handle->Upload1D(table.data(), 37), TextureResult::Done);
    // The fourth entry is 1 here although a texel holds four floats; the 2D and 3D uploads below
    // report their component count in that place.
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{37, 1, 1, 1}));
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGBA, GL_FLOAT, table.size() * 4), Bytes(table));
    EXPECT_EQ(handle->GetHash(false), Sha1Of(table.data(), table.size() * 4));
    // Upload1D takes no filter or wrap argument, so these two values are its own choice.
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_BORDER);
}

TEST_F(TextureUpload, TwoDimensionalRowsOfOddLengthArriveUnpadded) {
    auto handle = Make("Upload.2D", 2);
    // 3 RGB texels make 9-byte rows, which any alignment but 1 would pad.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // 45 bytes in five rows of 9. Had the alignment of 4 set above stayed in force, GL would take
    // row 1 from byte 12 instead of byte 9 and read past the end of the vector.
    const std::vector<std::uint8_t> texels = Ramp<std::uint8_t>(3 * 5 * 3, 1);
    ASSERT_EQ(handle->Upload2D(texels.data(), 3, 3, 5, GL_UNSIGNED_BYTE, GL_RGB, GL_RGB8, GL_NEAREST, GL_REPEAT),
              TextureResult::Done);
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{3, 5, 1, 3}));
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGB, GL_UNSIGNED_BYTE, texels.size()), texels);
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_WRAP_T), GL_REPEAT);

    // The hash reads back tightly packed whatever another caller left set.
    const String uploaded = handle->GetHash(false);
    // An alignment of 8 would stretch each 9-byte row to 16 bytes on read-back and so change the
    // hash. Passing true below forces that read-back; false could answer from the stored hash and
    // show nothing.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    EXPECT_EQ(handle->GetHash(true), uploaded);
    // Pack alignment belongs to the context, not to the texture, so it would stay at 8 for
    // whatever reads back next.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    handle->Clear();
    EXPECT_NE(handle->GetHash(true), uploaded) << "the hash follows the texels";
}

TEST_F(TextureUpload, ThreeDimensionalVolumeKeepsEveryVoxel) {
    auto handle = Make("Upload.3D", 3);
    // Three different extents, so that a mix-up of width, height and depth shows in the size or in
    // the voxels.
    const std::vector<float> voxels = Ramp<float>(5 * 4 * 3, 0.5f);
    ASSERT_EQ(handle->Upload3D(voxels.data(), 1, 5, 4, 3, GL_FLOAT, GL_RED, GL_R32F), TextureResult::Done);
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{5, 4, 3, 1}));
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RED, GL_FLOAT, voxels.size() * 4), Bytes(voxels));
    EXPECT_EQ(handle->GetHash(false), Sha1Of(voxels.data(), voxels.size() * 4));
    // Upload3D has no filter or wrap argument either: it picks linear filtering, where the 1D
    // table gets nearest.
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(Parameter(handle->GetId(), GL_TEXTURE_WRAP_R), GL_CLAMP_TO_BORDER);
}

TEST_F(TextureUpload, StorageSizeIsFixedByTheFirstUpload) {
    auto handle = Make("Upload.Fixed", 2);
    const std::vector<std::uint8_t> texels = Ramp<std::uint8_t>(256 * 256 * 4, 3);
    ASSERT_EQ(handle->Upload2D(texels.data(), 4, 256, 256, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // Asking now also stores the hash in the handle, which the later calls with false depend on.
    const String hash = handle->GetHash(false);

    // A smaller picture would fit into the storage but is refused all the same: the size has to
    // match exactly.
    EXPECT_EQ(handle->Upload2D(texels.data(), 4, 128, 128, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE),
              TextureResult::BadArgument);
    EXPECT_EQ(handle->GetWidth(), 256);

    // Same size without data: storage and texels stay.
    EXPECT_EQ(handle->Upload2D(nullptr, 4, 256, 256, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // A null pointer clears a texture on its first upload, but on one that already has storage it
    // must leave the texels as they were.
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGBA, GL_UNSIGNED_BYTE, texels.size()), texels);
    EXPECT_EQ(handle->GetHash(false), hash);

    // Same size with data replaces every texel and refreshes the hash.
    std::vector<std::uint8_t> other(texels.size(), 9);
    EXPECT_EQ(handle->Upload2D(other.data(), 4, 256, 256, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGBA, GL_UNSIGNED_BYTE, other.size()), other);
    // No forced read-back here: the upload itself must have dropped the stored hash, or the old
    // one would come back.
    EXPECT_NE(handle->GetHash(false), hash);
}

TEST_F(TextureUpload, FirstUploadWithoutDataClearsToZero) {
    auto handle = Make("Upload.Zero", 3);
    // New immutable storage has undefined contents, so the upload has to clear it when it is given
    // no data.
    ASSERT_EQ(handle->Upload3D(nullptr, 4, 4, 4, 2, GL_FLOAT, GL_RGBA, GL_RGBA32F), TextureResult::Done);
    // 4 x 4 x 2 texels of four floats at 4 bytes each make 512 bytes. A float zero is all zero
    // bits, so comparing bytes is enough.
    const std::vector<std::uint8_t> zeros(4 * 4 * 2 * 4 * 4, 0);
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGBA, GL_FLOAT, zeros.size()), zeros);
    EXPECT_EQ(handle->GetHash(false), Sha1Of(zeros.data(), zeros.size()));
}

TEST_F(TextureUpload, ClearMakesLevelZeroZero) {
    auto handle = Make("Upload.Clear", 2);
    const std::vector<std::uint8_t> texels(6 * 2 * 4, 200);
    ASSERT_EQ(handle->Upload2D(texels.data(), 4, 6, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR,
                               GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // The texels start at 200, so zeros afterwards can come from this call and not from the
    // upload.
    EXPECT_EQ(handle->Clear(), TextureResult::Done);
    EXPECT_EQ(ReadTexture(handle->GetId(), GL_RGBA, GL_UNSIGNED_BYTE, texels.size()),
              std::vector<std::uint8_t>(texels.size(), 0));
}

TEST_F(TextureUpload, ArgumentsOutOfRangeAreRefusedAndStoreNothing) {
    auto flat = Make("Upload.BadFlat", 2);
    auto line = Make("Upload.BadLine", 1);
    auto volume = Make("Upload.BadVolume", 3);
    // The limits are asked of the driver, so limit + 1 is just out of range on whatever GPU runs
    // the test. The 1D table is held to the 2D limit.
    const int max2D = GL::GetMaxTextureSize();
    const int max3D = GL::GetMax3DTextureSize();
    ASSERT_GT(max2D, 0);
    ASSERT_GT(max3D, 0);
    struct Case {
        const char* what;
        int result;
    };
    // The uploads run while this table is being built, one after another on the same three
    // handles. That is sound because a refused call must leave its handle untouched, so no case
    // depends on the one before it. The data pointer is null in each of them: the arguments have
    // to be refused before any pixels matter.
    const Case cases[] = {
        {"2D width 0", flat->Upload2D(nullptr, 4, 0, 4, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR, GL_REPEAT)},
        {"2D height beyond the limit",
         flat->Upload2D(nullptr, 4, 4, max2D + 1, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR, GL_REPEAT)},
        {"2D five components",
         flat->Upload2D(nullptr, 5, 4, 4, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR, GL_REPEAT)},
        {"2D no components",
         flat->Upload2D(nullptr, 0, 4, 4, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_LINEAR, GL_REPEAT)},
        {"1D count 0", line->Upload1D(nullptr, 0)},
        {"1D count beyond the limit", line->Upload1D(nullptr, max2D + 1)},
        {"3D depth -1", volume->Upload3D(nullptr, 1, 4, 4, -1, GL_FLOAT, GL_RED, GL_R32F)},
        {"3D five components", volume->Upload3D(nullptr, 5, 4, 4, 4, GL_FLOAT, GL_RED, GL_R32F)},
        // Within the 2D limit but beyond the 3D one: storage would fail.
        {"3D width beyond the 3D limit", volume->Upload3D(nullptr, 1, max3D + 1, 1, 1, GL_FLOAT, GL_RED, GL_R32F)},
        {"3D depth beyond the 3D limit", volume->Upload3D(nullptr, 1, 1, 1, max3D + 1, GL_FLOAT, GL_RED, GL_R32F)},
    };
    // Comparing after all the calls lets one run report each case that fails, by its description.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, TextureResult::BadArgument) << c.what;
    for (TextureHandle* handle : {flat.get(), line.get(), volume.get()}) {
        // Checked on both sides: the GL texture has no storage, and the handle has not noted a
        // size for an upload it refused.
        EXPECT_EQ(GL::GetTextureSize(handle->GetId()), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(handle->GetWidth(), 0);
    }
}

TEST_F(TextureUpload, StorageThatCannotBeMadeAnswersWrongSize) {
    auto handle = Make("Upload.Unsized", 2);
    // Immutable storage needs a sized internal format.
    const std::vector<std::uint8_t> texels(4 * 4 * 4, 1);
    // The arguments pass the range checks, so the answer is not BadArgument. GL rejects the
    // unsized GL_RGBA when storage is made, and the upload has to notice that no storage came of
    // it.
    EXPECT_EQ(handle->Upload2D(texels.data(), 4, 4, 4, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA, GL_LINEAR, GL_REPEAT),
              TextureResult::WrongSize);
    // The refused storage call leaves a GL error behind. Errors stay until they are fetched, and a
    // later check of glGetError would be blamed for this one. The loop is needed because more than
    // one can be waiting.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The component count is 0 too, so the failed upload left no part of its arguments in the
    // handle.
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
}

TEST_F(TextureUpload, CachedHashIsReturnedWithoutReadingTheTexture) {
    auto handle = Make("Upload.Cached", 2);
    std::vector<float> texels = Ramp<float>(8 * 8, 0.5f);
    ASSERT_EQ(handle->Upload2D(texels.data(), 1, 8, 8, GL_FLOAT, GL_RED, GL_R32F, GL_NEAREST, GL_REPEAT),
              TextureResult::Done);
    const String uploaded = handle->GetHash(false);
    ASSERT_EQ(uploaded, Sha1Of(texels.data(), texels.size() * 4));

    // Changed behind the handle's back, as a compute program would.
    texels[10] = -1.0f;
    // Index 10 is column 2 of row 1 in the 8-wide picture. The direct GL call goes past the
    // handle, which therefore has no way to know that its stored hash is out of date.
    glTextureSubImage2D(handle->GetId(), 0, 0, 0, 8, 8, GL_RED, GL_FLOAT, texels.data());
    EXPECT_EQ(handle->GetHash(false), uploaded);
    // True reads the texture and also replaces the stored hash, which the next call with false
    // then returns.
    EXPECT_EQ(handle->GetHash(true), Sha1Of(texels.data(), texels.size() * 4));
    EXPECT_EQ(handle->GetHash(false), Sha1Of(texels.data(), texels.size() * 4));
}

// An upload only forgets the hash; it is read back when next asked for, so
// it describes the texels of that moment and never those before the upload.
TEST_F(TextureUpload, HashAfterAnUploadIsTakenWhenAskedFor) {
    auto handle = Make("Upload.Deferred", 3);
    const std::vector<float> first = Ramp<float>(6 * 5 * 4, 0.5f);
    ASSERT_EQ(handle->Upload3D(first.data(), 1, 6, 5, 4, GL_FLOAT, GL_RED, GL_R32F), TextureResult::Done);
    ASSERT_EQ(handle->GetHash(false), Sha1Of(first.data(), first.size() * 4));

    const std::vector<float> second(first.size(), 3.0f);
    ASSERT_EQ(handle->Upload3D(second.data(), 1, 6, 5, 4, GL_FLOAT, GL_RED, GL_R32F), TextureResult::Done);
    // The first hash was stored above, so this fails if the second upload keeps it.
    EXPECT_EQ(handle->GetHash(false), Sha1Of(second.data(), second.size() * 4));

    // Changed after the upload but before the question: the answer follows.
    ASSERT_EQ(handle->Upload3D(first.data(), 1, 6, 5, 4, GL_FLOAT, GL_RED, GL_R32F), TextureResult::Done);
    // Null data makes GL fill the level with zeros. A hash taken during the upload would still
    // describe the ramp, while one taken at the question describes the zeros.
    glClearTexImage(handle->GetId(), 0, GL_RED, GL_FLOAT, nullptr);
    const std::vector<std::uint8_t> zeros(first.size() * 4, 0);
    EXPECT_EQ(handle->GetHash(false), Sha1Of(zeros.data(), zeros.size()));
}

TEST_F(TextureUpload, HashOfTexturesLargerThanOneReadBackPiece) {
    // Slightly above the 4 MiB piece each: whole slices per piece for the
    // volume, rows of its one slice for the picture, a short piece last.
    auto volume = Make("Upload.LargeVolume", 3);
    // A slice is 128 x 128 x 4 = 65536 bytes, so 64 slices fill one 4 MiB piece and 3 are left for
    // the last. A slice holds 16384 values, 69 more than 65 full cycles of the ramp, so
    // neighbouring slices differ and swapped or repeated pieces change the hash.
    const std::vector<float> voxels = Ramp<float>(std::size_t(128) * 128 * 67, 1.0f);
    ASSERT_EQ(volume->Upload3D(voxels.data(), 1, 128, 128, 67, GL_FLOAT, GL_RED, GL_R32F), TextureResult::Done);
    EXPECT_EQ(volume->GetHash(false), Sha1Of(voxels.data(), voxels.size() * 4));

    auto picture = Make("Upload.LargePicture", 2);
    // A row is 4096 x 4 = 16384 bytes: 256 rows fill the first piece and a single row remains for
    // the second.
    const std::vector<float> texels = Ramp<float>(std::size_t(4096) * 257, 2.0f);
    ASSERT_EQ(picture->Upload2D(texels.data(), 1, 4096, 257, GL_FLOAT, GL_RED, GL_R32F, GL_NEAREST, GL_REPEAT),
              TextureResult::Done);
    // The reference hashes the bytes in one go, so how the read-back is cut up must not show in
    // the result.
    EXPECT_EQ(picture->GetHash(false), Sha1Of(texels.data(), texels.size() * 4));
}

TEST_F(TextureUpload, DrawShowsTheTextureUprightInGuiCoordinates) {
    auto handle = Make("Upload.Draw", 2);
    // Row 0 (t = 0) red, row 1 (t = 1) green.
    const std::uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_EQ(handle->Upload2D(texels, 4, 1, 2, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8, GL_NEAREST, GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // Leaves blending off and the window cleared to zero, so the pixels read below, alpha
    // included, are exactly what Draw wrote.
    texturetest::UsePixelProjection();
    // Covers x 10 to 50 and y 20 to 80. The two texels meet at y = 50, so the samples at 25 and 75
    // lie well inside one texel each.
    handle->Draw(10, 20, 40, 60, 255, false);
    handle->Draw(100, 20, 40, 60, 128, true);

    const texturetest::Rgba top = texturetest::WindowPixel(30, 25);
    const texturetest::Rgba bottom = texturetest::WindowPixel(30, 75);
    EXPECT_EQ((std::array<int, 3>{top.r, top.g, top.b}), (std::array<int, 3>{0, 255, 0})) << "t = 1 at the top";
    EXPECT_EQ((std::array<int, 3>{bottom.r, bottom.g, bottom.b}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(texturetest::WindowPixel(30, 85).g, 0) << "nothing below y + h";

    const texturetest::Rgba flippedTop = texturetest::WindowPixel(120, 25);
    // Row 0, the red one, is now at the top.
    EXPECT_EQ(flippedTop.r, 255) << "flip swaps t";
    // 255 x 128 / 255 = 128, with 1 allowed for the rounding of the colour product.
    EXPECT_NEAR(flippedTop.a, 128, 1) << "the alpha argument scales the texture's alpha";
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is switched off again";
}

TEST_F(TextureUpload, SwizzleShowsAOneComponentPictureAsGreyAndBindUsesUnitZero) {
    auto handle = Make("Upload.Grey", 2);
    const std::uint8_t texels[] = {100, 200};
    ASSERT_EQ(handle->Upload2D(texels, 1, 2, 1, GL_UNSIGNED_BYTE, GL_RED, GL_R8, GL_NEAREST, GL_CLAMP_TO_EDGE),
              TextureResult::Done);
    // Unswizzled, a one-component texture is sampled as red with green and blue 0. Repeating the
    // red source makes 100 come out as the grey (100, 100, 100), and GL_ONE keeps it opaque.
    handle->SetSwizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
    GLint sources[4] = {};
    glGetTextureParameteriv(handle->GetId(), GL_TEXTURE_SWIZZLE_RGBA, sources);
    EXPECT_EQ((std::array<GLint, 4>{sources[0], sources[1], sources[2], sources[3]}),
              (std::array<GLint, 4>{GL_RED, GL_RED, GL_RED, GL_ONE}));

    texturetest::UsePixelProjection();
    // Two texels over 40 pixels give each of them 20. With nearest filtering the pixels at 5 and
    // 35 hold the texel values unmixed.
    handle->Draw(0, 0, 40, 10, 255, false);
    const texturetest::Rgba left = texturetest::WindowPixel(5, 5);
    const texturetest::Rgba right = texturetest::WindowPixel(35, 5);
    EXPECT_EQ((std::array<int, 4>{left.r, left.g, left.b, left.a}), (std::array<int, 4>{100, 100, 100, 255}));
    EXPECT_EQ((std::array<int, 4>{right.r, right.g, right.b, right.a}), (std::array<int, 4>{200, 200, 200, 255}));

    // Bind is called with another unit active to show that it selects unit 0 itself.
    glActiveTexture(GL_TEXTURE3);
    handle->Bind();
    // GL_TEXTURE_BINDING_2D reports the active unit, so unit 0 must be selected before asking.
    glActiveTexture(GL_TEXTURE0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), handle->GetId()) << "unit 0 whatever unit is active";
    // The binding is context state and would outlast the test.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Pictures: built-in resources (flipped, so they are upright when drawn with
// t = 1 at the top) and picture files (rows as stored), both with alpha
// premultiplied, and the codes of the ways loading can fail.
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/paths/NativePath.h"
#include "gl/textures/TextureTestSupport.h"
#include "gl/textures/TextureManager.h"
#include "support/LogCapture.h"

using texturetest::Rgba;

namespace {

// Loads pictures through the texture manager, from built-in resource tables and from files, and
// reads the texels back from GL to check row order, premultiplied alpha and size. Most tests use
// generated PNGs, chiefly a small one whose top row differs from the rest, so a flip shows at
// once. A loaded picture is registered under its path or its number as text, and loading it twice
// is refused. Failures must leave nothing registered, and each kind has its own result code; for
// files the log gives the path as well.
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kHalfBlue{0, 0, 200, 128};

// 3 × 4: the top row red, the three rows below half-transparent blue.
std::vector<std::uint8_t> TopRedPicture() {
    // All twelve pixels start as blue, then the first three, which form the top row, are
    // overwritten.
    std::vector<Rgba> pixels(3 * 4, kHalfBlue);
    for (int x = 0; x < 3; ++x)
        pixels[x] = kRed;
    return testsupport::MakePng(3, 4, pixels);
}

// Texel rows of level 0, row 0 first.
std::vector<std::array<int, 4>> FirstTexelOfEachRow(const TextureHandle& handle) {
    const int width = handle.GetWidth();
    const int height = handle.GetHeight();
    // Four bytes a texel: the 3 x 4 picture gives 48 bytes.
    const std::vector<std::uint8_t> texels =
        texturetest::ReadTexture(handle.GetId(), GL_RGBA, GL_UNSIGNED_BYTE, std::size_t(width) * height * 4);
    std::vector<std::array<int, 4>> rows;
    for (int y = 0; y < height; ++y) {
        // Row y begins at y * width * 4, so row 3 of a picture 3 wide begins at byte 36. One texel
        // stands for its row only where the row has a single colour; otherwise it samples the left
        // edge.
        const std::uint8_t* p = &texels[std::size_t(y) * width * 4];
        rows.push_back({p[0], p[1], p[2], p[3]});
    }
    return rows;
}

// 0 × 200 / 255 premultiplied by alpha 128.
constexpr std::array<int, 4> kPremultipliedBlue{0, 0, 100, 128};
// Alpha 255 leaves the colour as it was.
constexpr std::array<int, 4> kOpaqueRed{255, 0, 0, 255};

// The tolerance of 1 allows for rounding: 200 * 128 / 255 is about 100.4, which may end as 100 or
// 101.
void ExpectNear(const std::array<int, 4>& actual, const std::array<int, 4>& expected, const char* where) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1) << where << " component " << i;
}

// The span only points at the bytes, so the vector must outlive the resource made here. The tests
// keep both as local variables.
resources::EmbeddedResource Resource(int number, const std::vector<std::uint8_t>& bytes) {
    return resources::EmbeddedResource{number, "PNG", "test", std::span<const unsigned char>(bytes)};
}

}  // namespace

TEST(TexturePictures, ResourcePictureIsFlippedAndPremultiplied) {
    TextureManager& manager = texturetest::Manager();
    const std::vector<std::uint8_t> png = TopRedPicture();
    const resources::EmbeddedResource table[] = {Resource(250, png)};

    testsupport::LogCapture log;
    ASSERT_EQ(manager.LoadResource(table, 250), TextureResult::Done);
    // The picture is looked up by number, while its registered name is the same number as text.
    auto handle = manager.GetResource(250);
    EXPECT_EQ(handle->GetName(), "250");
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{3, 4, 1, 4}));
    EXPECT_TRUE(log.HasMessage("Allocated Texture R (" + std::to_string(handle->GetId()) + "): 250"));

    // Row 0 is at t = 0. The picture's bottom row must be found there and its top row in row 3.
    const auto rows = FirstTexelOfEachRow(*handle);
    ExpectNear(rows[0], kPremultipliedBlue, "row 0 is the picture's bottom row");
    ExpectNear(rows[3], kOpaqueRed, "the picture's top row is at t = 1");
    GLint filter = 0;
    glGetTextureParameteriv(handle->GetId(), GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);

    // The name is still registered, so the second load is refused and the handle stays good for
    // the release below.
    EXPECT_EQ(manager.LoadResource(table, 250), TextureResult::AlreadyExists);
    EXPECT_EQ(manager.Release(handle), TextureResult::Done);
}

TEST(TexturePictures, PictureFileKeepsItsRowOrder) {
    TextureManager& manager = texturetest::Manager();
    const String path = texturetest::WritePictureFile("TopRed.png", TopRedPicture());

    testsupport::LogCapture log;
    ASSERT_EQ(manager.LoadFile(path), TextureResult::Done);
    // A file's picture is registered under the very path it was loaded by.
    auto handle = manager.Get(path);
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{3, 4, 1, 4}));
    EXPECT_TRUE(log.HasMessage("Allocated Texture P (" + std::to_string(handle->GetId()) + "): " + path));
    const auto rows = FirstTexelOfEachRow(*handle);
    ExpectNear(rows[0], kOpaqueRed, "row 0 is the file's first row");
    ExpectNear(rows[3], kPremultipliedBlue, "the last row");

    EXPECT_EQ(manager.LoadFile(path), TextureResult::AlreadyExists);
    EXPECT_TRUE(log.HasMessage("Image already exists: " + path));
    EXPECT_EQ(manager.Release(handle), TextureResult::Done);
}

TEST(TexturePictures, PictureFileTexelsAreExactlyThePictureLoadersPremultipliedOnes) {
    // Every alpha against colours spread over their range, odd width.
    constexpr int width = 257, height = 3;
    // Columns 0 to 255 take each alpha value once, and the last column repeats 255. The colours
    // wrap at 256: red in column 40 of row 0 is 280 - 256 = 24.
    std::vector<Rgba> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(Rgba{std::uint8_t(x * 7 + y), std::uint8_t(255 - x), std::uint8_t(x * 13 + 5 * y),
                                  std::uint8_t(std::min(x, 255))});
    const String path = texturetest::WritePictureFile("Alphas.png", testsupport::MakePng(width, height, pixels));
    TextureManager& manager = texturetest::Manager();
    ASSERT_EQ(manager.LoadFile(path), TextureResult::Done);
    auto handle = manager.Get(path);
    // The picture library loads the same file itself, premultiplying and without its flag for
    // turning the rows over, as the reference for both values and row order.
    const GLuint loaders = SOIL_load_OGL_texture(ToNativePath(path).c_str(), SOIL_LOAD_RGBA, SOIL_CREATE_NEW_ID,
                                                 SOIL_FLAG_MULTIPLY_ALPHA);
    ASSERT_NE(loaders, 0u);
    const std::size_t bytes = std::size_t(width) * height * 4;
    const std::vector<std::uint8_t> ours = texturetest::ReadTexture(handle->GetId(), GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    const std::vector<std::uint8_t> theirs = texturetest::ReadTexture(loaders, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    // This texture was made outside the manager, so it has to be deleted by hand; its texels have
    // already been copied out.
    glDeleteTextures(1, &loaders);
    EXPECT_EQ(handle->GetSize(), (std::array<std::int32_t, 4>{width, height, 1, 4}));
    // All 3084 bytes must match without tolerance. Comparing inside EXPECT_TRUE keeps the two
    // vectors out of the failure message.
    EXPECT_TRUE(ours == theirs);
    EXPECT_EQ(manager.Release(handle), TextureResult::Done);
}

TEST(TexturePictures, FileLoadFailuresAreLoggedWithThePath) {
    TextureManager& manager = texturetest::Manager();
    testsupport::LogCapture log;

    const String missing = "Pictures\\Missing.png";
    // A path with no file behind it gives NotFound, whereas a file that is there but cannot be
    // decoded gives CreateFailed.
    EXPECT_EQ(manager.LoadFile(missing), TextureResult::NotFound);
    EXPECT_TRUE(log.HasMessage("File Not Found: " + missing));

    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    const String garbage = texturetest::WritePictureFile("Garbage.png", text);
    EXPECT_EQ(manager.LoadFile(garbage), TextureResult::CreateFailed);
    EXPECT_TRUE(log.HasMessage("Picture Refused: " + garbage +
                               " (the file is no picture of a format the loader reads)"));
    // The same result code can stand for a lack of context, so the log must name the right cause.
    EXPECT_FALSE(log.HasMessage("Missing OpenGL Context: " + garbage)) << "the context is there; the picture is not";
    EXPECT_EQ(manager.Get(garbage)->GetName(), "Null");

    const String empty = texturetest::WritePictureFile("Empty.png", {});
    EXPECT_EQ(manager.LoadFile(empty), TextureResult::CreateFailed);
    EXPECT_TRUE(log.HasMessage("Picture Refused: " + empty + " (the file is empty)"));

    const String valid = texturetest::WritePictureFile("Valid.png", TopRedPicture());
    {
        // The file is written before the refusal begins, so what fails is the memory for the
        // texture's record and not the picture.
        texturetest::RefuseNothrowAllocations refuse;
        EXPECT_EQ(manager.LoadFile(valid), TextureResult::NoRecord);
    }
    EXPECT_TRUE(log.HasMessage("Out of memory: " + valid));
    EXPECT_EQ(manager.Get(valid)->GetName(), "Null");
}

TEST(TexturePictures, ResourceLoadFailures) {
    TextureManager& manager = texturetest::Manager();
    const std::vector<std::uint8_t> empty;
    const std::vector<std::uint8_t> truncated = [] {
        std::vector<std::uint8_t> png = TopRedPicture();
        // 30 bytes end within the PNG's first chunk, before any picture data.
        png.resize(30);
        return png;
    }();
    const std::vector<std::uint8_t> good = TopRedPicture();
    const resources::EmbeddedResource table[] = {Resource(260, empty), Resource(261, truncated),
                                                 Resource(262, good)};
    // No entry has number 259, so this is the case of a resource that is not in the table at all.
    EXPECT_EQ(manager.LoadResource(table, 259), TextureResult::NotFound);
    EXPECT_EQ(manager.LoadResource(table, 260), TextureResult::WrongSize) << "an empty resource";
    EXPECT_EQ(manager.LoadResource(table, 261), TextureResult::CreateFailed) << "a picture that does not decode";
    {
        texturetest::RefuseNothrowAllocations refuse;
        // This picture is whole, so the missing record is the only thing that can stop it.
        EXPECT_EQ(manager.LoadResource(table, 262), TextureResult::NoRecord);
    }
    // None of the four failures may leave a texture behind; each number still gives the null
    // handle with id 0.
    for (int number : {259, 260, 261, 262})
        EXPECT_EQ(manager.GetResource(number)->GetId(), 0u) << number;
}

TEST(TexturePictures, LoadAllResourcesOfATableWithoutPictures) {
    TextureManager& manager = texturetest::Manager();
    const std::vector<std::uint8_t> text = {'x'};
    // 150 lies within the numbers checked below, so an entry loaded in spite of its type would
    // show up there.
    const resources::EmbeddedResource table[] = {{150, "TEXT", "text", std::span<const unsigned char>(text)}};
    // Removes pictures that earlier tests may have left, since any of them would spoil the check
    // that every number is free.
    manager.Shutdown();
    EXPECT_EQ(manager.LoadAllResources(table), TextureResult::NotFound);
    for (int number = 105; number <= 399; ++number)
        ASSERT_EQ(manager.GetResource(number)->GetName(), "Null") << number;
}

TEST(TexturePictures, BuiltInPicturesLoadAtTheSizesTheGuiLaysOutWith) {
    TextureManager& manager = texturetest::Manager();
    manager.Shutdown();
    // The call gives NotFound although the pictures listed below do load, so this code does not
    // mean that loading failed as a whole.
    EXPECT_EQ(manager.LoadAllResources(), TextureResult::NotFound) << "399 is no picture";
    struct Expected {
        int number;
        int width;
        int height;
    };
    const Expected sizes[] = {{110, 36, 20}, {111, 36, 20}, {114, 35, 20},  {115, 35, 20}, {116, 4, 32},
                              {117, 32, 32}, {119, 16, 16}, {120, 18, 16},  {121, 16, 18}, {122, 4, 16},
                              {123, 16, 4},  {124, 16, 16}, {125, 16, 16},  {126, 16, 16}, {127, 16, 16},
                              {129, 32, 32}, {131, 32, 32}, {132, 4, 4},    {133, 4, 4},   {134, 32, 32},
                              {173, 32, 32}, {177, 32, 32}, {178, 32, 32},  {179, 32, 32}, {280, 16, 16},
                              {281, 16, 16}, {290, 32, 32}, {300, 150, 164}, {350, 64, 64}, {374, 64, 64}};
    for (const Expected& e : sizes) {
        // The handle is dropped at the end of each round, which gives back its use but keeps the
        // picture loaded.
        auto handle = manager.GetResource(e.number);
        EXPECT_NE(handle->GetId(), 0u) << e.number;
        EXPECT_EQ(handle->GetWidth(), e.width) << e.number;
        EXPECT_EQ(handle->GetHeight(), e.height) << e.number;
    }
    // The no-signal card has its colour bars at the top and its dark text
    // band at the bottom: upright means the bars are at t = 1.
    auto card = manager.GetResource(300);
    const auto rows = FirstTexelOfEachRow(*card);
    // The sums of red, green and blue run from 0 to 765, so below 100 is nearly black and above
    // 400 is light. The bounds are wide because only the left-most texel of each row is looked at.
    EXPECT_LT(rows.front()[0] + rows.front()[1] + rows.front()[2], 100) << "dark band at t = 0";
    EXPECT_GT(rows.back()[0] + rows.back()[1] + rows.back()[2], 400) << "light grey bar at t = 1";
    // Every icon of the VR menu's rings is there (numbers 350 to 374).
    for (int number = 350; number <= 374; ++number)
        EXPECT_NE(manager.GetResource(number)->GetId(), 0u) << number;
    // Takes all built-in pictures out again, so later tests do not find their numbers in use.
    manager.Shutdown();
}

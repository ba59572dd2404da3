// Screenshots of the test window's back buffer: the file's name, size and
// fields (read by tiffinfo), its pixels top row first, the added columns
// black.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "capture/screenshots/Screenshot.h"
#include "foundation/paths/Paths.h"
#include "support/GLTestWindow.h"
#include "support/WorkingDirectoryScope.h"
#include "support/CommandOutput.h"

namespace {

using testsupport::CommandOutput;

namespace fs = std::filesystem;

// A default Picture, 0 by 0 with no pixels, is what ReadTiff returns for a file it cannot open. At
// checks no bounds, so a test has to assert the size before it reads a pixel.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;  // top row first
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

Picture ReadTiff(const fs::path& path) {
    Picture picture;
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff) return picture;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &picture.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &picture.height);
    picture.pixels.resize(std::size_t(picture.width) * picture.height);
    // The orientation is given because libtiff's plain RGBA read puts the bottom row first. Each
    // pixel comes back as one packed 32-bit value, which the tests take apart with TIFFGetR,
    // TIFFGetG and TIFFGetB.
    TIFFReadRGBAImageOriented(tiff, picture.width, picture.height, picture.pixels.data(), ORIENTATION_TOPLEFT, 0);
    TIFFClose(tiff);
    return picture;
}

// Blue back buffer with a red square in its upper-left corner.
void DrawFrame() {
    testsupport::TestWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    // glClear obeys the scissor box, so one left on by earlier drawing would confine the blue
    // clear.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom: y from 192 to 255 is the top 64 rows of the 256-row window.
    glScissor(0, 256 - 64, 64, 64);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace

TEST(Screenshot, WritesTheBackBufferTopRowFirstWithTheWidthRoundedUpToFour) {
    testsupport::WorkingDirectoryScope folder;
    DrawFrame();
    // Width asked for and width written: 250 rounds up to 252, 252 is already a multiple of four,
    // and 1 becomes 4.
    const std::pair<int, std::uint32_t> widths[] = {{250, 252}, {252, 252}, {1, 4}};
    for (const auto& [width, written] : widths) {
        String path;
        // Other tests in the same process advance the counter too, so the expected number is taken
        // relative to its value just before the call.
        const std::int32_t before = GL::ScreenshotCounter.load();
        const String returned = TakeScreenshot(path, width, 200);
        EXPECT_EQ(returned, path);
        EXPECT_EQ(GL::ScreenshotCounter.load(), before + 1);
        const std::string name = GetFileName(path);
        EXPECT_TRUE(std::regex_match(name, std::regex("Screen \\d{8} \\d{6} " + std::to_string(before + 1) + "\\.tiff")))
            << name;
        const Picture picture = ReadTiff(folder.Native(name));
        ASSERT_EQ(picture.width, written) << width;
        ASSERT_EQ(picture.height, 200u);
        // The 4-pixel-wide picture has no column 10 or 200 to sample.
        if (width < 64) continue;
        // The read starts at the window's lower-left corner: 200 of its
        // 256 rows, so the red square's lower part is the file's top rows.
        const std::uint32_t red = picture.At(10, 2);
        // File row 150 is window row 199 - 150 = 49, below the square. Row 2 is window row 197,
        // inside it; only file rows 0 to 7 reach window row 192 or higher.
        const std::uint32_t blue = picture.At(200, 150);
        // The limits leave room for the loss of JPEG compression.
        EXPECT_GT(TIFFGetR(red), 200u);
        EXPECT_LT(TIFFGetB(red), 60u);
        EXPECT_GT(TIFFGetB(blue), 200u);
        EXPECT_LT(TIFFGetR(blue), 60u);
    }
}

TEST(Screenshot, TwoScreenshotsInOneSecondGetDifferentNames) {
    testsupport::WorkingDirectoryScope folder;
    DrawFrame();
    String first, second;
    TakeScreenshot(first, 64, 64);
    TakeScreenshot(second, 64, 64);
    // The time in the name only counts whole seconds, so it is the counter that keeps the two
    // apart.
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(folder.Native(GetFileName(first))));
    EXPECT_TRUE(fs::exists(folder.Native(GetFileName(second))));
}

TEST(Screenshot, TheAddedColumnsAreBlackAndTheWindowsOwnAreKept) {
    testsupport::WorkingDirectoryScope folder;
    DrawFrame();
    String path;
    TakeScreenshot(path, 254, 200);
    const Picture picture = ReadTiff(folder.Native(GetFileName(path)));
    ASSERT_EQ(picture.width, 256u);
    ASSERT_EQ(picture.height, 200u);
    for (std::uint32_t y = 80; y < 200; y += 17) {
        // Column 253 is the last one from the window. It shares an 8-pixel JPEG block, columns 248
        // to 255, with the added black ones, so some bleeding between them is expected.
        const std::uint32_t kept = picture.At(253, y);
        EXPECT_GT(TIFFGetB(kept), 200u) << y;
        EXPECT_LT(TIFFGetR(kept), 60u) << y;
        for (std::uint32_t x : {254u, 255u}) {
            const std::uint32_t added = picture.At(x, y);
            EXPECT_LT(TIFFGetR(added), 16u) << x << "," << y;
            EXPECT_LT(TIFFGetG(added), 16u) << x << "," << y;
            EXPECT_LT(TIFFGetB(added), 16u) << x << "," << y;
        }
    }
}

TEST(Screenshot, IsAJpegCompressedRgbTiffOfOneStrip) {
    testsupport::WorkingDirectoryScope folder;
    DrawFrame();
    String path;
    TakeScreenshot(path, 130, 90);
    // Width 130 rounds up to 132, and 90 rows per strip in a picture 90 high means a single strip.
    const std::string info = CommandOutput("tiffinfo '" + folder.Native(GetFileName(path)).string() + "'");
    for (const std::string field :
         {"Image Width: 132 Image Length: 90", "Compression Scheme: JPEG", "Photometric Interpretation: RGB color",
          "Samples/Pixel: 3", "Bits/Sample: 8", "Rows/Strip: 90"})
        EXPECT_NE(info.find(field), std::string::npos) << field << " in\n" << info;
}

// Screenshots written as JPEG RGB TIFF files, read back by libtiff's own
// tools: tiffinfo and tiffdump for the fields, tiff2rgba for the pixels.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/File.h"
#include "foundation/paths/NativePath.h"
#include "gl/drawing/TiffWriter.h"
#include "support/LogCapture.h"
#include "support/CommandOutput.h"

namespace {

using testsupport::CommandOutput;

namespace fs = std::filesystem;

// The bytes are packed without row padding, three per pixel with the top row first, so rgb must
// hold width * height * 3 of them. The writer is handed only a pointer and the two sizes and
// cannot check this.
struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;
};

// Red top row over a grey body: a row the writer stored upside down or
// sideways shows at once.
Picture RedTopRow(int width, int height) {
    Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 3, 128)};
    for (int x = 0; x < width; ++x) {
        p.rgb[std::size_t(x) * 3 + 0] = 255;
        p.rgb[std::size_t(x) * 3 + 1] = 0;
        p.rgb[std::size_t(x) * 3 + 2] = 0;
    }
    return p;
}

using Rgba = std::array<int, 4>;

// The pixels as tiff2rgba decodes them, rows top first.
std::vector<Rgba> DecodeWithTiff2Rgba(const fs::path& tiff, int width, int height) {
    const fs::path decoded = tiff.string() + ".rgba.tif";
    // Writing the copy uncompressed keeps a second lossy step out of the comparison. The tool's
    // output is kept only to explain a failure if no file appears.
    const std::string log = CommandOutput("tiff2rgba -c none '" + tiff.string() + "' '" + decoded.string() + "'");
    EXPECT_TRUE(fs::exists(decoded)) << log;
    std::vector<Rgba> pixels;
    TIFF* file = TIFFOpen(decoded.c_str(), "r");
    // The empty result makes the caller's size assertion fail before it indexes any pixel.
    if (!file) return pixels;
    std::uint32_t w = 0, h = 0;
    // Samples starts at 0 so that a file without the field skips the row loop, which reads four
    // bytes per pixel and would be wrong for another layout.
    std::uint16_t samples = 0, orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(file, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(file, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(file, TIFFTAG_ORIENTATION, &orientation);
    EXPECT_EQ(int(w), width);
    EXPECT_EQ(int(h), height);
    EXPECT_EQ(samples, 4);
    std::vector<std::uint8_t> row(TIFFScanlineSize(file));
    pixels.resize(std::size_t(w) * h);
    for (std::uint32_t y = 0; y < h && samples == 4; ++y) {
        TIFFReadScanline(file, row.data(), y);
        // With a bottom-left orientation the first stored row is the lowest of the picture, so it
        // is moved to the end: with h = 480, row 0 goes to 479. Other orientations are taken as
        // top first.
        const std::uint32_t top = orientation == ORIENTATION_BOTLEFT ? h - 1 - y : y;
        for (std::uint32_t x = 0; x < w; ++x)
            pixels[std::size_t(top) * w + x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    }
    TIFFClose(file);
    return pixels;
}

class TiffWriter : public ::testing::TestWithParam<std::array<int, 2>> {
protected:
    fs::path Write(const Picture& p, const std::string& name) {
        // The same file is named twice, as a native path for the checks and as a backslash path
        // for the writer. The two agree only while WorkingDirectory stands for the process's
        // current directory.
        const fs::path path = fs::current_path() / name;
        // The cases reuse file names, so an old file is removed first; otherwise a failed write
        // could leave the previous picture to be examined.
        fs::remove(path);
        const String text = WorkingDirectory + "\\" + name;
        EXPECT_TRUE(SaveTiffRGB(text, p.rgb.data(), p.width, p.height));
        return path;
    }
};

// GoogleTest accepts only letters, digits and underscores in these names, hence an x between the
// numbers, as in 640x480.
std::string SizeName(const ::testing::TestParamInfo<std::array<int, 2>>& info) {
    return std::to_string(info.param[0]) + "x" + std::to_string(info.param[1]);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_P(TiffWriter, FieldsDescribeOneJpegStripOfEightBitRgb) {
    const auto [width, height] = GetParam();
    const fs::path path = Write(RedTopRow(width, height), "Fields.tif");

    const std::string info = CommandOutput("tiffinfo '" + path.string() + "'");
    const std::string size = "Image Width: " + std::to_string(width) + " Image Length: " + std::to_string(height);
    for (const std::string& field :
         {size, std::string("Bits/Sample: 8"), std::string("Samples/Pixel: 3"), std::string("Compression Scheme: JPEG"),
          std::string("Photometric Interpretation: RGB color"), std::string("Orientation: row 0 top, col 0 lhs"),
          std::string("Planar Configuration: single image plane")})
        EXPECT_TRUE(Has(info, field)) << field << " in\n" << info;

    // The raw tags: compression 7, photometric 2, orientation 1, planar 1,
    // and one offset and one byte count, so one strip.
    const std::string dump = CommandOutput("tiffdump '" + path.string() + "'");
    // A tiffdump entry reads as name, tag number, type, count and then the values in angle
    // brackets. The two strip entries are cut off after the bracket because offset and length
    // depend on the compressed data; the count of 1 is what matters.
    for (const char* tag : {"Compression (259) SHORT (3) 1<7>", "Photometric (262) SHORT (3) 1<2>",
                            "Orientation (274) SHORT (3) 1<1>", "PlanarConfig (284) SHORT (3) 1<1>",
                            "SamplesPerPixel (277) SHORT (3) 1<3>", "StripOffsets (273) LONG (4) 1<",
                            "StripByteCounts (279) LONG (4) 1<"})
        EXPECT_TRUE(Has(dump, tag)) << tag << " in\n" << dump;
}

TEST_P(TiffWriter, DecodesWithTheRedRowOnTop) {
    const auto [width, height] = GetParam();
    const fs::path path = Write(RedTopRow(width, height), "Pixels.tif");
    const std::vector<Rgba> pixels = DecodeWithTiff2Rgba(path, width, height);
    ASSERT_EQ(pixels.size(), std::size_t(width) * height);

    // JPEG blurs the sharp row edge a little; the colours stay far apart.
    constexpr int tolerance = 48;
    // For the 2 pixel width the columns are 0, 1 and 1; for 640 they are 0, 320 and 639.
    for (int x : {0, width / 2, width - 1}) {
        const Rgba top = pixels[std::size_t(x)];
        // With the tolerance of 48, the red of the top row must be at least 207, while grey may
        // only lie between 80 and 176. The ranges do not meet, so a flipped picture cannot pass.
        EXPECT_NEAR(top[0], 255, tolerance) << "top row, column " << x;
        EXPECT_NEAR(top[1], 0, tolerance) << "top row, column " << x;
        EXPECT_NEAR(top[2], 0, tolerance) << "top row, column " << x;
        const Rgba bottom = pixels[std::size_t(height - 1) * width + x];
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(bottom[c], 128, tolerance) << "bottom row, column " << x;
    }
}

// 2 x 2 is smaller than one 8 x 8 JPEG block, so red and grey share a block there; 640 x 480 spans
// many blocks in both directions.
INSTANTIATE_TEST_SUITE_P(Sizes, TiffWriter, ::testing::Values(std::array<int, 2>{2, 2}, std::array<int, 2>{640, 480}),
                         SizeName);

TEST(TiffWriterFailure, MissingFolderGivesFalseWithoutReadingThePixels) {
    const String path = WorkingDirectory + "\\NoSuchFolder\\Shot.tif";
    // The null pixel pointer is deliberate: the call can return false only if the writer gives up
    // on the path before it touches the picture.
    EXPECT_FALSE(SaveTiffRGB(path, nullptr, 640, 480));
    EXPECT_FALSE(fs::exists(fs::current_path() / "NoSuchFolder"));
}

namespace {

// The handler takes a va_list, which only a variadic function can build, so this wrapper turns
// ordinary arguments into one.
void CallHandler(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    TiffErrorHandler("Module", format, arguments);
    va_end(arguments);
}

}  // namespace

TEST(TiffWriterFailure, ErrorHandlerLogsTheFormatWithoutSubstitutingIt) {
    testsupport::LogCapture log;
    // The expected message keeps %s and %d as they are and contains neither the module name nor
    // the two arguments.
    CallHandler("%s: Bad value %d", "Shot.tif", 7);
    CallHandler(nullptr);
    EXPECT_TRUE(log.HasMessage("MAJOR TIFF ERROR: %s: Bad value %d"));
    EXPECT_TRUE(log.HasMessage("MAJOR TIFF ERROR: ")) << "a null format counts as empty";
}

TEST(TiffWriterFailure, LibtiffErrorsReachTheLogOnceAShotWasWritten) {
    const Picture p = RedTopRow(2, 2);
    // This shot is written before the capture starts, so the messages examined below come from the
    // second, zero-sized one.
    ASSERT_TRUE(SaveTiffRGB(WorkingDirectory + "\\First.tif", p.rgb.data(), 2, 2));
    testsupport::LogCapture log;
    EXPECT_FALSE(SaveTiffRGB(WorkingDirectory + "\\Empty.tif", p.rgb.data(), 0, 0));
    bool reported = false;
    // rfind with position 0 can match only at the start, which makes it a prefix test. The |=
    // keeps a hit even when later messages do not match.
    for (const std::string& message : log.Messages()) reported |= message.rfind("MAJOR TIFF ERROR: ", 0) == 0;
    EXPECT_TRUE(reported);
}

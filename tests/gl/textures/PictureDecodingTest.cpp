// Picture files checked before the picture loader sees them: hostile headers
// (a 154-byte BMP claiming 60000 x 60000, a PNG claiming 65535 x 65535,
// pictures claiming more pixels than their bytes hold), a JPEG cut short,
// text and empty files are refused with their reason; progressive JPEGs,
// which the loader refuses, decode with libjpeg to the pixels Pillow's
// libjpeg gives; a version 5 BMP decodes to its palette's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gl/textures/PictureDecoding.h"
#include "gl/textures/PictureFileCheck.h"
#include "support/PngWriter.h"
#include "support/PythonTool.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Builds picture files in memory, sound ones and ones whose headers or data do not add up, and
// checks what the decoder makes of them. Small writers lay header fields into a byte vector, and a
// Python tool supplies real JPEGs and a second decoding to compare with. A refused file must give
// a result that tests false and carries the exact reason; an accepted one must have the right size
// and, in two tests, the right pixels. This limit is the one passed whenever a test checks bytes
// directly.
constexpr std::uint32_t kLimit = 16384;

// Writes the low 16 bits with the low byte first, as BMP fields are stored. The vector is never
// grown, so it must already reach past the field.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}
// Two 16-bit halves, low half first: 60000 is 0xEA60 and is stored as 60 EA 00 00.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xffff);
    Put16(b, at + 2, v >> 16);
}
// PNG numbers have the high byte first: 65535 becomes 00 00 FF FF.
void PutBe32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

// A BMP with the 40-byte header (or the 124-byte one of version 5), the
// palette given and `pixelBytes` bytes of pixels, whatever the size claims.
Bytes Bmp(std::int32_t width, std::int32_t height, std::uint32_t bits, std::size_t pixelBytes,
          std::uint32_t headerSize = 40, const std::vector<std::uint32_t>& palette = {}) {
    // The pixels follow a 14-byte file header, the info header and four bytes per palette entry.
    // With a 40-byte header, no palette and 100 bytes of pixels the whole file has 154 bytes.
    const std::size_t offset = 14 + headerSize + 4 * palette.size();
    // Everything starts as zero, so fields not set below, such as the compression method at offset
    // 30, read as 0.
    Bytes b(offset + pixelBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(b.size()));
    Put32(b, 10, std::uint32_t(offset));
    Put32(b, 14, headerSize);
    Put32(b, 18, std::uint32_t(width));
    // A negative height keeps its two's complement bits in the cast, which is how a BMP says that
    // its rows run from the top down.
    Put32(b, 22, std::uint32_t(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 46, std::uint32_t(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) Put32(b, 14 + headerSize + 4 * i, palette[i]);
    return b;
}

// A real 2 x 2 PNG whose header then claims another size.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes png = testsupport::MakePng(2, 2, std::vector<testsupport::Rgba>(4, {10, 20, 30, 255}));
    // Width and height sit at offsets 16 and 20, after the 8-byte signature and the length and
    // type of the first chunk. The chunk's checksum is not recomputed.
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    return png;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector and no error, so callers have to check
    // what they got.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path WriteJpeg(const std::string& name, int width, int height, const std::string& kind) {
    const fs::path path = fs::current_path() / name;
    const testsupport::ToolRun run = testsupport::RunPythonTool(
        "jpeg_pictures.py", "write '" + path.string() + "' " + std::to_string(width) + " " + std::to_string(height) +
                                " " + kind);
    // The function returns a value, so ASSERT cannot be used here. After a failed run the path is
    // still returned, and the caller's own checks must stop the test.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return path;
}

// Shared by the three cases below whose data ends too early.
const std::string kTruncated = "the file ends before the picture's data does";

}  // namespace

TEST(PictureDecoding, HostileAndBrokenFilesAreRefusedWithTheirReason) {
    const Bytes jpeg = ReadBytes(WriteJpeg("whole.jpg", 64, 48, "baseline"));
    // Rules out an empty or stunted file from the tool; half of an empty file would be refused for
    // being empty and not for being cut short.
    ASSERT_GT(jpeg.size(), 200u);
    const Bytes halfJpeg(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    const std::string text = "These are notes, not a picture.\n";
    Bytes png = testsupport::MakePng(2, 2, std::vector<testsupport::Rgba>(4, {10, 20, 30, 255}));
    // The closing chunk of a PNG is 12 bytes long and holds no data, so the picture data itself is
    // still whole here.
    const Bytes pngWithoutEnd(png.begin(), png.end() - 12);
    // A 5 x 3 grey PNG whose deflate stream declares over-subscribed Huffman
    // code lengths: the picture library asserted on it and ended the program.
    const Bytes damagedStream = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x03, 0x08, 0x00, 0x00, 0x00, 0x00, 0x7e, 0x5d, 0x9a, 0x24, 0x00,
        0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x64, 0x12, 0x12, 0x66, 0x31, 0x63, 0x16, 0x12,
        0x16, 0x52, 0x02, 0x00, 0x0a, 0xbc, 0x01, 0x48, 0x67, 0xc4, 0xc4, 0x3f, 0x00, 0x00, 0x01, 0x48, 0x67,
        0xc4, 0xc4, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;
    };
    // The expected reasons also fix the order of the checks. 60000 is over the limit and is
    // refused for that, while 16000 is under it and fails on the byte count. A 1000 x 1000 BMP of
    // 24 bits needs 3,000,000 bytes of pixels, but the file has 14 + 40 + 300 = 354 in all. For
    // the top-down BMP the reason names 1000 rows, without the sign.
    const std::vector<Case> cases = {
        {"the 154-byte BMP that crashed the loader", Bmp(60000, 60000, 24, 100),
         "60000 x 60000 is larger than the texture limit of 16384"},
        {"a PNG claiming 65535 x 65535", PngClaiming(65535, 65535),
         "65535 x 65535 is larger than the texture limit of 16384"},
        {"a PNG claiming 16000 x 16000 in a few bytes", PngClaiming(16000, 16000),
         "the header claims 16000 x 16000 pixels, more than the file's " + std::to_string(png.size()) +
             " bytes can hold"},
        {"a BMP claiming 1000 x 1000 with 300 bytes of pixels", Bmp(1000, 1000, 24, 300),
         "the header claims 1000 x 1000 pixels, more than the file's 354 bytes can hold"},
        {"a top-down BMP claiming 1000 rows with one", Bmp(4, -1000, 32, 16),
         "the header claims 4 x 1000 pixels, more than the file's 70 bytes can hold"},
        {"a JPEG cut in half", halfJpeg, kTruncated},
        {"a PNG without its end", pngWithoutEnd, kTruncated},
        {"a PNG whose compressed data is damaged", damagedStream, "the PNG's compressed picture data is damaged"},
        // The loader overran its stack copying a 50-bit colour map entry.
        {"a TGA with colour map entries of 50 bits",
         Bytes{0x00, 0x01, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0xff, 0x00, 0x08,
               0x00, 0x00, 0x00, 0x01, 0x63, 0x00, 0xff, 0x20, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0xb4, 0xff, 0x00,
               0xcc, 0x27},
         "the TGA's colour map entries of 50 bits are no kind the loader reads"},
        // The loader skipped 178 bytes for the map's first entry index and
        // read the three-entry map past the end of the 86-byte file.
        {"a TGA whose colour map lies past its end", [] {
             // Only the first 18 bytes are set from the list below; the rest of the 86 stay zero.
             Bytes b(86, 0x00);
             const Bytes head{0x00, 0x01, 0x0a, 0xb2, 0x00, 0x03, 0x00, 0x10, 0x00, 0x00,
                              0x00, 0x00, 0x05, 0x00, 0xff, 0x00, 0x08, 0xff};
             std::copy(head.begin(), head.end(), b.begin());
             return b;
         }(),
         kTruncated},
        {"text named .png", Bytes(text.begin(), text.end()), "the file is no picture of a format the loader reads"},
        {"an empty file", Bytes{}, "the file is empty"},
        {"a run-length BMP", [] {
             // 4 x 4 pixels of 8 bits need 16 bytes and the file has 64, so a shortage of data
             // cannot be the reason for the refusal.
             Bytes b = Bmp(4, 4, 8, 64, 40, {0, 0});
             // Offset 30 holds the compression method, the number that the reason quotes.
             Put32(b, 30, 1);
             return b;
         }(),
         "a compressed BMP (method 1) is no kind the loader reads"},
    };
    for (const Case& c : cases) {
        const DecodedPicture picture = DecodePictureBytes(c.bytes, kLimit);
        // EXPECT and not ASSERT, so one wrong case does not hide those after it.
        EXPECT_FALSE(picture) << c.what;
        EXPECT_EQ(picture.refusal, c.reason) << c.what;
    }
}

TEST(PictureDecoding, AFileIsCheckedBeforeItIsDecodedAndAMissingOneSaysSo) {
    const fs::path path = fs::current_path() / "crash.bmp";
    const Bytes crash = Bmp(60000, 60000, 24, 100);
    ASSERT_EQ(crash.size(), 154u);
    // The stream is a temporary that closes at the end of this statement. The bytes are therefore
    // on file before DecodePicture() opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(crash.data()), std::streamsize(crash.size()));
    const DecodedPicture picture = DecodePicture(path.string());
    EXPECT_FALSE(picture);
    // DecodePicture() takes no limit from the caller, so only the wording is looked for and not
    // the number.
    EXPECT_NE(picture.refusal.find("is larger than the texture limit"), std::string::npos) << picture.refusal;

    const DecodedPicture missing = DecodePicture((fs::current_path() / "no such picture.png").string());
    EXPECT_EQ(missing.refusal, "the file cannot be opened");
}

TEST(PictureDecoding, AProgressiveJpegDecodesToTheSamePixelsAsLibjpegGives) {
    // Odd sizes: partial blocks at the right and bottom edges.
    const fs::path path = WriteJpeg("progressive.jpg", 77, 53, "progressive");
    const Bytes bytes = ReadBytes(path);
    const PictureFileCheck check = CheckPictureFile(bytes, kLimit);
    ASSERT_TRUE(check.Accepted()) << check.refusal;
    // Without this check the test could pass on a file that never needed libjpeg, and the pixel
    // comparison below would prove nothing about that path.
    EXPECT_TRUE(check.needsLibjpeg) << "Pillow wrote a progressive frame";

    const DecodedPicture picture = DecodePicture(path.string());
    ASSERT_TRUE(picture) << picture.refusal;
    // 77 and 53 each leave 5 over when divided by the block size of 8.
    ASSERT_EQ(picture.width, 77);
    ASSERT_EQ(picture.height, 53);

    const testsupport::ToolRun run = testsupport::RunPythonTool("jpeg_pictures.py", "decode '" + path.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::istringstream lines(run.output);
    int width = 0, height = 0;
    std::string hex;
    lines >> width >> height >> hex;
    ASSERT_EQ(width, 77);
    ASSERT_EQ(height, 53);
    // Three components of two hex digits make 6 digits a pixel, so 77 x 53 = 4081 pixels give
    // 24486 digits. This must hold before the loop takes substrings.
    ASSERT_EQ(hex.size(), std::size_t(width) * height * 6);
    // Differences are counted and reported once, as a check per component could print thousands of
    // failures.
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // The tool's text has three components a pixel and the decoded picture four. Green of
            // pixel 2 is at digit 6 * 2 + 2 = 14 in the text and at byte 4 * 2 + 1 = 9 in the
            // picture.
            const int expected = std::stoi(hex.substr(6 * i + 2 * c, 2), nullptr, 16);
            if (picture.pixels.get()[4 * i + c] != expected) ++differing;
        }
        // A JPEG carries no alpha, so the decoder has to fill in 255 for every pixel.
        if (picture.pixels.get()[4 * i + 3] != 255) ++differing;
    }
    EXPECT_EQ(differing, 0u);
}

TEST(PictureDecoding, ABaselineJpegStillDecodesAtItsSize) {
    const DecodedPicture picture = DecodePicture(WriteJpeg("baseline.jpg", 40, 30, "baseline").string());
    // Only success and the size are checked for a baseline file; its pixels are not compared.
    ASSERT_TRUE(picture) << picture.refusal;
    EXPECT_EQ(picture.width, 40);
    EXPECT_EQ(picture.height, 30);
}

TEST(PictureDecoding, AnEightBitBmpWithTheVersion5HeaderDecodesToItsPaletteColours) {
    // 4 x 2, bottom row first: palette entries are blue, green, red, unused.
    const std::vector<std::uint32_t> palette = {0x000000ff, 0x0000ff00, 0x00ff0000, 0x00808080};
    Bytes bmp = Bmp(4, 2, 8, 8, 124, palette);
    // The pixels are the last 8 bytes. A row of four 8-bit pixels is already a multiple of four
    // bytes, so no padding lies between the rows.
    const std::size_t pixels = bmp.size() - 8;
    const unsigned char rows[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    for (int i = 0; i < 8; ++i) bmp[pixels + i] = rows[i];
    const DecodedPicture picture = DecodePictureBytes(bmp, kLimit);
    ASSERT_TRUE(picture) << picture.refusal;
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 2);
    // The decoded rows are top first: the file's second row.
    const unsigned char expected[8][3] = {{128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                          {0, 0, 255},     {0, 255, 0}, {255, 0, 0}, {128, 128, 128}};
    // Pixel 0 comes from the file's second row, whose first index is 3, the grey entry. Pixel 1
    // has index 2, 0x00ff0000, which is stored as 00 00 ff 00 in the order blue, green, red and so
    // must come out as red.
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(picture.pixels.get()[4 * i + c], expected[i][c]) << "pixel " << i << " component " << c;
}

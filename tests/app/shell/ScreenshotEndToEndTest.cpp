// Print Screen in a window whose width is no multiple of four, as a user
// presses it: the screenshot file, its width rounded up with black columns,
// the rest as the X server shows the window, and the file's fields as
// libtiff's tiffinfo reads them. Runs on an X server of its own, like the other tests that type
// through the X server (src/app/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "app/shell/XWindowPicture.h"
#include "platform/dialogs/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

constexpr int kWidth = 1366, kHeight = 768;
constexpr int kPaddedWidth = 1368;

std::vector<fs::path> Screenshots(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Screen ", 0) == 0) found.push_back(entry.path());
    return found;
}

bool Bright(const testsupport::Rgba& p) { return p.r + p.g + p.b > 150; }

}  // namespace

TEST(ScreenshotEndToEnd, PrintScreenWritesTheWindowWithBlackColumnsUpToAMultipleOfFour) {
    // The screen is larger than the configured window: the program's offer
    // to fit the window to it is declined, as a user keeping this size does.
    RunningProgram program("screenshot-1366", {std::string(platform::kMessageBoxAnswerVariable) + "=no"}, std::nullopt,
                           std::nullopt, "1366\r\n768\r\n100\r\n0\r\n");
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.EULAForm.Accept")) << program.LogTail();

    // The run's first screenshot.
    const std::optional<Picture> first = apptest::TakeScreenshot(program);
    ASSERT_TRUE(first) << program.LogTail();
    const std::vector<fs::path> files = Screenshots(program.Folder());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0].filename().string(), std::regex("Screen \\d{8} \\d{6} 1\\.tiff")))
        << files[0];
    EXPECT_EQ(first->width, kPaddedWidth);
    EXPECT_EQ(first->height, kHeight);

    const std::string info = apptest::Run("tiffinfo '" + files[0].string() + "'");
    for (const std::string field : {"Image Width: 1368 Image Length: 768", "Compression Scheme: JPEG",
                                    "Photometric Interpretation: RGB color", "Samples/Pixel: 3", "Bits/Sample: 8",
                                    "Rows/Strip: 768"})
        EXPECT_NE(info.find(field), std::string::npos) << field << " in\n" << info;

    // Once the agreement stands still, the screenshot is what the X server
    // shows; the caption at the lower left names each screenshot's number
    // and is left out.
    const testsupport::ControlRectangle upper{0, 0, kWidth, kHeight - 80};
    const std::optional<Picture> shot =
        apptest::SteadyScreenshot(program, {upper}, [](const Picture& p) { return p.width == kPaddedWidth; });
    ASSERT_TRUE(shot) << program.LogTail();
    ASSERT_EQ(shot->width, kPaddedWidth);
    ASSERT_EQ(shot->height, kHeight);
    const testsupport::WindowPicture shown = testsupport::ShownXWindow(program.Window());
    ASSERT_EQ(shown.width, kWidth);
    ASSERT_EQ(shown.height, kHeight);

    int bright = 0, differing = 0;
    for (int y = upper.top; y < upper.top + upper.height; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const testsupport::Rgba p = shot->At(x, y), q = shown.At(x, y);
            if (Bright(q)) ++bright;
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++differing;
        }
    EXPECT_GT(bright, kWidth * 20) << "the agreement is not on the screen";
    EXPECT_LT(differing, kWidth * (kHeight - 80) / 200);

    int notBlack = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth; x < kPaddedWidth; ++x) {
            const testsupport::Rgba p = shot->At(x, y);
            if (p.r >= 16 || p.g >= 16 || p.b >= 16) ++notBlack;
        }
    EXPECT_EQ(notBlack, 0);
}

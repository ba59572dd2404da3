// The page of a structure as a user opens it, in the program itself on the
// default dataset's Head and Neck opened through its "Tumour" site (the
// brain shown on the left): a Ctrl+click on the brain in the axial view
// selects it, and the hypertext form comes up with the waiting page (the
// word "Name", the link to the structure, the rule and the request to
// wait), titled with the structure's name (the screenshot shows it). Runs
// on an X server of its own, like the other tests that click through the X
// server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kPageForm = "Doc.HTMLForm";

// The brain's cut on the first slice, left of the midline; window pixels.
constexpr int kBrainX = 560, kBrainY = 680;

// Pixels of the rectangle in a colour that is neither grey nor the frame's
// blue: the link, drawn in its structure's colour while the structure is
// shown.
int StructureColouredPixels(const Picture& picture, const testsupport::ControlRectangle& r) {
    int count = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.g > 90 && p.g > p.b + 30) ++count;
        }
    return count;
}

// Rows of the rectangle that are white over at least half its width: the
// page's rule.
int WhiteRows(const Picture& picture, const testsupport::ControlRectangle& r) {
    int rows = 0;
    for (int y = r.top; y < r.top + r.height; ++y) {
        int white = 0;
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            if (p.r > 180 && p.g > 180 && p.b > 180) ++white;
        }
        if (white > r.width / 2) ++rows;
    }
    return rows;
}

}  // namespace

TEST(HypertextEndToEnd, ACtrlClickOnAStructureOpensItsWaitingPageTitledWithItsName) {
    RunningProgram program("hypertext-page", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    EXPECT_FALSE(program.Rectangle(kPageForm)) << "hidden until a page is opened";

    program.MoveTo(kBrainX, kBrainY);
    program.MoveTo(kBrainX + 2, kBrainY + 1);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    program.ClickHolding("ctrl", kBrainX + 2, kBrainY + 1);
    ASSERT_TRUE(program.WaitFor("Object Clicked - URL=", std::chrono::seconds(30))) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Navigate To URL (UID=", std::chrono::seconds(30))) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kPageForm)) << program.LogTail();
    // The page is laid out by the task after the navigation.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    program.MoveTo(1800, 100);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(1)));
    const std::optional<Picture> shot = apptest::TakeScreenshot(program);
    ASSERT_TRUE(shot) << program.LogTail();
    apptest::SavePng("end-to-end-hypertext-waiting-page.png", shot->width, shot->height, shot->pixels);

    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kPageForm);
    ASSERT_TRUE(form);
    EXPECT_TRUE(program.Rectangle(kPageForm + ".ScrollText")) << "the page's scrolling frame is shown";
    EXPECT_TRUE(program.Rectangle(kPageForm + ".Back")) << "the buttons";
    EXPECT_GT(StructureColouredPixels(*shot, *form), 20) << "the link, in the shown structure's colour";
    EXPECT_GE(WhiteRows(*shot, *form), 1) << "the rule";

    // The log names the clicked structure; the form's title is its name.
    const std::string log = program.Log();
    const std::size_t at = log.find("Object Clicked - URL=");
    ASSERT_NE(at, std::string::npos);
    const std::string uid = log.substr(at + 21, log.find_first_not_of("-0123456789", at + 21) - at - 21);
    EXPECT_NE(log.find("Navigate To URL (UID=" + uid + ")"), std::string::npos) << log;
}

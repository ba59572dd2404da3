// Left is left in the program itself: the default dataset's Head and Neck
// opened with its tumour on the "Left". The brain, the tumour's structure,
// is filled on one half of the axial view only, the half on the right of the
// picture, where the letter "L" stands while the flips are off (the patient's
// left). Unticking the brain's LeftCheck in the information form takes that
// fill away, and what stays is the scan with the tumour's ".L" overlay,
// brighter on that same half than on the other (the brain is symmetric about
// the midline, so the other half is its mirror without overlay). Each step
// is saved as a screenshot. Runs on an X server of its own, like the other tests that click
// through the X server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using testsupport::ControlRectangle;

const std::string kForm = "Doc.InfoForm";
const std::string kRow = kForm + ".TumorScroll.InfoList.HierarchyItemControl";
// The axial view, left of the docked forms and above the controls panel.
const ControlRectangle kScene{0, 120, 1400, 760};

int Brightness(const testsupport::Rgba& p) { return int(p.r) + int(p.g) + int(p.b); }

// Screenshots until two in a row agree on the scene: the load and the
// sliding forms settle. The last taken after a minute.
std::optional<Picture> SteadyShot(RunningProgram& program, const std::string& name) {
    std::optional<Picture> previous;
    std::optional<Picture> shot = apptest::ScreenshotWhen(program, [&](const Picture& p) {
        const bool steady = previous && apptest::ChangedPixels(*previous, p, kScene, 9) == 0;
        previous = p;
        return steady;
    });
    if (shot) apptest::SavePng(name, shot->width, shot->height, shot->pixels);
    return shot;
}

// The first row's LeftCheck as the control map lists it.
std::optional<ControlRectangle> FirstLeftCheck(const fs::path& map) {
    std::ifstream in(map);
    std::optional<ControlRectangle> row, box;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string path = line.substr(0, tab);
        std::istringstream numbers(line.substr(tab + 1));
        ControlRectangle r;
        numbers >> r.left >> r.top >> r.width >> r.height;
        if (path == kRow && (!row || r.top < row->top)) {
            row = r;
            box.reset();
        } else if (row && r.top >= row->top && r.top < row->top + row->height && path == kRow + ".LeftCheck") {
            box = r;
        }
    }
    return box;
}

// The pixels that differ between two shots in the scene, and their columns.
struct Region {
    int count = 0, left = 1 << 20, right = -1;
    std::vector<std::pair<int, int>> pixels;
};

Region Differing(const Picture& a, const Picture& b) {
    Region region;
    for (int y = kScene.top; y < kScene.top + kScene.height; ++y)
        for (int x = kScene.left; x < kScene.left + kScene.width; ++x) {
            if (std::abs(Brightness(a.At(x, y)) - Brightness(b.At(x, y))) <= 24) continue;
            ++region.count;
            region.left = std::min(region.left, x);
            region.right = std::max(region.right, x);
            region.pixels.emplace_back(x, y);
        }
    return region;
}

}  // namespace

TEST(SidesEndToEnd, ALeftTumoursOverlayAndItsFilledBrainShareTheHalfUnderL) {
    RunningProgram program("sides", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.WaitForControl(kForm + ".ButtonClear")) << program.LogTail();
    const fs::path map = program.Folder() / "controls.txt";

    // The docked information form comes in over its tab; the brain's row
    // (the tree's first) is ticked on the left.
    std::optional<ControlRectangle> box;
    for (int attempt = 0; attempt < 10 && !box; ++attempt) {
        const std::optional<ControlRectangle> docked = program.Rectangle(kForm);
        ASSERT_TRUE(docked) << program.LogTail();
        const int tabX = std::min(docked->left, apptest::kProgramWidth) - 8, tabY = docked->top + 200;
        program.MoveTo(tabX - 40, tabY);
        program.MoveTo(tabX, tabY);
        program.MoveTo(tabX + 1, tabY + 1);
        std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
        const std::optional<ControlRectangle> in = program.Rectangle(kForm);
        if (in && in->left + in->width <= apptest::kProgramWidth) box = FirstLeftCheck(map);
    }
    ASSERT_TRUE(box) << "the brain's row came in" << program.LogTail();
    const int restX = box->left + 60, restY = std::max(box->top - 40, 0);
    program.MoveTo(restX, restY);
    // Up to the scan slices the tumour's overlays lie on (bitmap layers 17
    // to 20, scan slices 69 to 81): the view opens on slice 53, and each Up
    // goes to the next scan slice.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    for (int step = 0; step < 6; ++step) {
        program.Keys("Up");
        std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(400)));
    }
    program.MoveTo(restX, restY);
    const std::optional<Picture> filled = SteadyShot(program, "end-to-end-sides-left-tumour.png");
    ASSERT_TRUE(filled) << program.LogTail();

    // Unticked: the brain's fill goes, from one half only.
    program.ClickAt(box->left + box->width / 2, box->top + box->height / 2);
    program.MoveTo(restX, restY);
    const std::optional<Picture> overlay = SteadyShot(program, "end-to-end-sides-left-unticked.png");
    ASSERT_TRUE(overlay) << program.LogTail();
    const Region fill = Differing(*filled, *overlay);
    ASSERT_GT(fill.count, 2000) << "the LeftCheck showed the brain";

    // The fill's inner edge is the midline; the brain reaches about as far
    // on the other side. With the flips off "L" stands on the right.
    const int width = fill.right - fill.left;
    const bool fillOnTheRight = fill.left > kScene.left + kScene.width / 4;
    EXPECT_TRUE(fillOnTheRight) << "the brain's left fills the picture's right half, under \"L\": columns "
                                << fill.left << " to " << fill.right;
    const int midline = fillOnTheRight ? fill.left : fill.right;
    ASSERT_GT(width, 40);

    // The overlay brightens the scan where the fill was, and not the mirror
    // of it across the midline.
    long long own = 0, mirrored = 0;
    int pairs = 0;
    for (const auto& [x, y] : fill.pixels) {
        const int mirror = 2 * midline - x;
        if (mirror < kScene.left || mirror >= kScene.left + kScene.width) continue;
        own += Brightness(overlay->At(x, y));
        mirrored += Brightness(overlay->At(mirror, y));
        ++pairs;
    }
    ASSERT_GT(pairs, 1000);
    EXPECT_GT(double(own - mirrored) / pairs, 12.0)
        << "the overlay's half is the filled half: " << double(own) / pairs << " against " << double(mirrored) / pairs;
}

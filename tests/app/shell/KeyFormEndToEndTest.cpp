// The orientation key as a user meets it in the program itself: after the
// agreement and the default dataset's chest it sits docked in the lower
// right corner of the full-screen window, sliding out to the right edge
// while the mouse is away and back when the mouse reaches it; its "QuadView" toggle opens the alignment workspace over the
// window with its four views; "Images" and a drag in the axial view move
// the scans, which rewrites the chest's alignment document; "Close" hides
// the workspace again and the key comes back with its toggle off.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "support/PythonTool.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using apptest::StartChest;

const std::string kKey = "Doc.KeyForm";
const std::string kQuad = "Doc.KeyAlignForm";

// The chest's alignment document (the one "Alignment.*" file).
std::optional<fs::path> AlignmentDocument(const RunningProgram& program) {
    const fs::path folder = program.Folder() / "Alignments";
    if (!fs::exists(folder)) return std::nullopt;
    std::vector<fs::path> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Alignment.", 0) == 0) found.push_back(entry.path());
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

// The scans' global translation as the document holds it, read by Python.
std::vector<double> GlobalTranslation(const fs::path& document) {
    const testsupport::ToolRun run = testsupport::RunPythonTool("alignment_global.py", "'" + document.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::istringstream numbers(run.output);
    std::vector<double> values;
    for (double v; numbers >> v;) values.push_back(v);
    return values;
}

template <typename Settled>
std::optional<testsupport::ControlRectangle> WaitForKey(const RunningProgram& program, Settled settled) {
    return apptest::WaitForRectangle(program, kKey, settled);
}

// The mouse moving on the key's sliver at the right edge brings it back;
// the slide takes a few frames.
void RevealKey(RunningProgram& program) {
    program.MoveTo(apptest::kProgramWidth - 300, apptest::kProgramHeight - 120);
    program.MoveTo(apptest::kProgramWidth - 2, apptest::kProgramHeight - 110);
    program.MoveTo(apptest::kProgramWidth - 1, apptest::kProgramHeight - 100);
    WaitForKey(program, [](const testsupport::ControlRectangle& k) { return k.left + k.width == apptest::kProgramWidth; });
}

int Differing(const Picture& picture, const testsupport::ControlRectangle& r, testsupport::Rgba colour) {
    return apptest::DifferingFrom(picture, r, colour);
}

}  // namespace

TEST(KeyFormEndToEnd, DockedAtTheBottomItsQuadViewOpensTheWorkspaceWhereADragMovesTheScans) {
    RunningProgram program("key-form", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    // Full screen: docked in the lower right corner with auto-hide on, it
    // has slid out to a sliver at the right edge once the mouse was away.
    ASSERT_TRUE(program.WaitForControl(kKey + ".EnableAlignButton")) << program.LogTail();
    std::optional<testsupport::ControlRectangle> key = WaitForKey(program, [](const testsupport::ControlRectangle& k) {
        return k.left == apptest::kProgramWidth - 3;
    });
    ASSERT_TRUE(key) << program.LogTail();
    EXPECT_EQ(key->top + key->height, apptest::kProgramHeight) << "its lower edge on the window's";
    EXPECT_EQ(key->left, apptest::kProgramWidth - 3) << "slid out";
    // The mouse on the sliver brings it back, whole, to the corner.
    RevealKey(program);
    key = program.Rectangle(kKey);
    ASSERT_TRUE(key) << program.LogTail();
    EXPECT_EQ(key->left + key->width, apptest::kProgramWidth);
    EXPECT_EQ(key->top + key->height, apptest::kProgramHeight);
    EXPECT_EQ(key->width, 640);
    const std::optional<Picture> docked = apptest::TakeScreenshot(program);
    ASSERT_TRUE(docked) << program.LogTail();
    apptest::SavePng("end-to-end-key-form.png", docked->width, docked->height, docked->pixels);
    const testsupport::Rgba grey{36, 36, 36, 255};
    // The frame's margin, inside the form and outside its controls.
    // (Its border line runs along the edge, outside the probes.)
    EXPECT_LT(Differing(*docked, {key->left + 3, key->top + 3, key->width - 6, 5}, grey), key->width / 50)
        << "top margin";
    for (const char* part : {".UpSlice", ".DownSlice", ".EnableAlignButton", ".KeySagittal", ".KeyCoronal"}) {
        const std::optional<testsupport::ControlRectangle> r = program.Rectangle(kKey + part);
        ASSERT_TRUE(r) << part;
        EXPECT_GE(r->top, key->top) << part;
        EXPECT_GT(Differing(*docked, *r, grey), r->width * r->height / 20) << part << " is drawn";
    }

    const std::optional<fs::path> document = AlignmentDocument(program);
    ASSERT_TRUE(document) << program.LogTail();
    EXPECT_EQ(GlobalTranslation(*document), (std::vector<double>{0.0, 0.0, 0.0, 1.0})) << "reset at the load";

    // "QuadView": the workspace over the window, its four views in a quad.
    ASSERT_TRUE(program.Click(kKey + ".EnableAlignButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kQuad)) << program.LogTail();
    // The key hides on the frame after the workspace shows; a frame of the
    // four views can take more than a second here.
    EXPECT_TRUE(program.WaitForControl(kKey, false)) << "the key gives way to the workspace";
    const std::optional<testsupport::ControlRectangle> quad = program.Rectangle(kQuad);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->width, apptest::kProgramWidth - 20);
    EXPECT_EQ(quad->height, apptest::kProgramHeight - 20);
    // The workspace takes the keyboard focus and every key, Print Screen
    // too: the control map shows its parts, and the picture after "Close"
    // shows the moved scan.
    std::optional<testsupport::ControlRectangle> views[4];
    const char* names[4] = {".KeyAxialAlign", ".Key3DAlign", ".KeySagittalAlign", ".KeyCoronalAlign"};
    for (int i = 0; i < 4; ++i) {
        views[i] = program.Rectangle(kQuad + names[i]);
        ASSERT_TRUE(views[i]) << names[i];
        EXPECT_GT(views[i]->width, 400) << names[i];
        EXPECT_GT(views[i]->height, 200) << names[i];
    }
    EXPECT_LT(views[0]->left, views[1]->left) << "axial left of 3D";
    EXPECT_LT(views[0]->top, views[2]->top) << "axial above sagittal";
    EXPECT_EQ(views[2]->top, views[3]->top);

    // "Images", then a drag in the axial view: the scans move and the
    // document is written again.
    ASSERT_TRUE(program.Click(kQuad + ".ButtonAlignTextureMode")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const testsupport::ControlRectangle& axial = *views[0];
    const int cx = axial.left + axial.width / 2, cy = axial.top + axial.height / 2;
    program.DragWith(1, cx, cy, cx + 120, cy + 60);
    std::vector<double> moved;
    for (int attempt = 0; attempt < 150 * testsupport::PatienceFactor(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        moved = GlobalTranslation(*document);
        if (moved.size() == 4 && (moved[0] != 0.0 || moved[1] != 0.0 || moved[2] != 0.0)) break;
    }
    ASSERT_EQ(moved.size(), 4u);
    EXPECT_TRUE(moved[0] != 0.0 || moved[1] != 0.0 || moved[2] != 0.0) << "the Global translation moved";

    // "Close": the workspace hides, the key comes back with QuadView off.
    ASSERT_TRUE(program.Click(kQuad + ".ButtonClose")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kQuad, false)) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kKey + ".EnableAlignButton")) << program.LogTail();
    RevealKey(program);
    const std::optional<Picture> closed = apptest::TakeScreenshot(program);
    ASSERT_TRUE(closed) << program.LogTail();
    apptest::SavePng("end-to-end-key-form-closed.png", closed->width, closed->height, closed->pixels);
    const std::optional<testsupport::ControlRectangle> toggle = program.Rectangle(kKey + ".EnableAlignButton");
    ASSERT_TRUE(toggle);
    // Opening it again shows the workspace once more: the toggle was
    // unchecked, not left on.
    RevealKey(program);
    EXPECT_TRUE(apptest::ClickUntilShown(program, kKey + ".EnableAlignButton", kQuad)) << program.LogTail();
}

namespace {

// Shift+Escape, then "Yes".
void Quit(RunningProgram& program) {
    program.Keys("shift+Escape");
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_YES")) << program.LogTail();
    program.WaitForExit();
}

// The scene with the pointer parked in an empty corner, where no label
// follows it and no docked form slides in.
std::optional<Picture> SceneScreenshot(RunningProgram& program) {
    program.MoveTo(apptest::kProgramWidth / 2, apptest::kProgramHeight / 2);
    program.MoveTo(apptest::kProgramWidth / 2 + 1, 40);
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    return apptest::TakeScreenshot(program);
}

// The middle of the window, where the chest's slice is drawn.
const testsupport::ControlRectangle kSceneMiddle{apptest::kProgramWidth / 4, apptest::kProgramHeight / 4,
                                                  apptest::kProgramWidth / 2, apptest::kProgramHeight / 2};

}  // namespace

TEST(KeyFormEndToEnd, ScansMovedInTheWorkspaceStayMovedAfterARestart) {
    RunningProgram program("key-form-restart", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    const std::optional<Picture> unmoved = SceneScreenshot(program);
    ASSERT_TRUE(unmoved) << program.LogTail();
    const std::optional<fs::path> document = AlignmentDocument(program);
    ASSERT_TRUE(document) << program.LogTail();

    ASSERT_TRUE(program.WaitForControl(kKey + ".EnableAlignButton")) << program.LogTail();
    RevealKey(program);
    ASSERT_TRUE(program.Click(kKey + ".EnableAlignButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kQuad)) << program.LogTail();
    const std::optional<testsupport::ControlRectangle> axial = program.Rectangle(kQuad + ".KeyAxialAlign");
    ASSERT_TRUE(axial) << program.LogTail();
    ASSERT_TRUE(program.Click(kQuad + ".ButtonAlignTextureMode")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
    const int cx = axial->left + axial->width / 2, cy = axial->top + axial->height / 2;
    program.DragWith(1, cx, cy, cx + 120, cy + 60);
    std::vector<double> moved;
    for (int attempt = 0; attempt < 150 * testsupport::PatienceFactor(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        moved = GlobalTranslation(*document);
        if (moved.size() == 4 && (moved[0] != 0.0 || moved[1] != 0.0 || moved[2] != 0.0)) break;
    }
    ASSERT_EQ(moved.size(), 4u);
    ASSERT_TRUE(moved[0] != 0.0 || moved[1] != 0.0 || moved[2] != 0.0) << "the Global translation moved";
    // The drag's last save lands a frame after its last event.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    moved = GlobalTranslation(*document);
    ASSERT_TRUE(program.Click(kQuad + ".ButtonClose")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kQuad, false)) << program.LogTail();
    const std::optional<Picture> movedScene = SceneScreenshot(program);
    ASSERT_TRUE(movedScene) << program.LogTail();
    apptest::SavePng("end-to-end-key-form-moved.png", movedScene->width, movedScene->height, movedScene->pixels);
    const int byTheMove = apptest::ChangedPixels(*unmoved, *movedScene, kSceneMiddle);
    ASSERT_GT(byTheMove, 2000) << "the moved scan is drawn elsewhere";
    Quit(program);
    if (::testing::Test::HasFatalFailure()) return;

    // The next start opens the same chest: its load reads the document
    // before writing anything, and the scans are drawn where they were left.
    ASSERT_TRUE(program.StartAgain());
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(GlobalTranslation(*document), moved) << "the document survived the load";
    const std::optional<Picture> restarted = SceneScreenshot(program);
    ASSERT_TRUE(restarted) << program.LogTail();
    apptest::SavePng("end-to-end-key-form-restarted.png", restarted->width, restarted->height, restarted->pixels);
    EXPECT_LT(apptest::ChangedPixels(*movedScene, *restarted, kSceneMiddle), byTheMove / 10)
        << "drawn as before the restart";
    EXPECT_GT(apptest::ChangedPixels(*unmoved, *restarted, kSceneMiddle), byTheMove / 2)
        << "not where a reset would put it";
}

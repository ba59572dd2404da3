// The drawing tools as a user meets them in the program itself: after the
// agreement and the default dataset's chest, the main controls panel's
// "Draw" opens the drawing form; a drag on the axial view leaves the draw
// colour (yellow) along its path; "Save" and the save form's "Save", with
// the file dialog's answer scripted, write the ".draw" file, which Python's
// zlib and XML reader read back with the stroke in it; then "QUV" opens
// the areas-of-interest strip in the drawing form's place, where an outline
// drawn around the heart and the left lung brings up the structure report.
// Runs on an X server of its own, like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;
using apptest::StartChest;
using testsupport::ControlRectangle;

const std::string kPanel = "Doc.OpacityForm";
const std::string kDraw = "Doc.DrawToolsForm";

// The draw colour (255, 255, 0) as the view shows it over the scan: red
// and green alike and bright, blue far below them; no grey of the scan is.
bool Yellow(const testsupport::Rgba& p) {
    return p.r > 150 && p.g > 150 && std::abs(int(p.r) - int(p.g)) < 30 && int(p.b) < int(p.r) - 80;
}

// Yellow pixels within `reach` of the point.
int YellowNear(const Picture& picture, int x, int y, int reach) {
    int count = 0;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (Yellow(picture.At(x + dx, y + dy))) ++count;
    return count;
}

bool WaitForFile(const fs::path& path) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code error;
        if (fs::exists(path, error) && fs::file_size(path, error) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

}  // namespace

TEST(DrawToolsEndToEnd, DrawOpensTheFormADragDrawsOnTheAxialViewAndSaveWritesTheDrawFile) {
    const fs::path saved = fs::current_path() / "draw-tools-end-to-end" / "chest-drawing";
    fs::remove_all(saved.parent_path());
    fs::create_directories(saved.parent_path());
    RunningProgram program("draw-tools", {"VELKORA_FILE_DIALOG_ANSWERS=" + saved.string()}, std::nullopt,
                           fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    StartChest(program);
    if (::testing::Test::HasFatalFailure()) return;

    ASSERT_TRUE(program.WaitForControl(kPanel + ".ButtonDraw")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    ASSERT_FALSE(program.Rectangle(kDraw)) << "hidden until asked for";
    // On a loaded machine a click can land while the panel still settles.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kPanel + ".ButtonDraw", kDraw + ".ButtonEnable")) << program.LogTail();
    const std::optional<ControlRectangle> drawForm = program.Rectangle(kDraw);
    ASSERT_TRUE(drawForm);

    // A drag across the axial view, right of the form, away from the panel.
    const int x0 = 560, y0 = 420, x1 = 800, y1 = 520;
    ASSERT_GT(x0, drawForm->left + drawForm->width + 20);
    program.MoveTo(x0, y0);
    const std::optional<Picture> before = apptest::TakeScreenshot(program);
    ASSERT_TRUE(before) << program.LogTail();
    const int yellowBefore = YellowNear(*before, (x0 + x1) / 2, (y0 + y1) / 2, 7);
    program.DragWith(1, x0, y0, x1, y1);
    // Probes along the path: a tenth (the drag's first step is an eighth,
    // so only a stroke that begins at the press reaches it), a quarter,
    // half and three quarters of the way.
    const auto drawnAlongThePath = [&](const Picture& p) {
        for (const double t : {0.1, 0.25, 0.5, 0.75})
            if (YellowNear(p, int(x0 + t * (x1 - x0)), int(y0 + t * (y1 - y0)), 7) == 0) return false;
        return true;
    };
    const std::optional<Picture> after = apptest::ScreenshotWhen(program, drawnAlongThePath);
    ASSERT_TRUE(after) << program.LogTail();
    apptest::SavePng("end-to-end-draw-tools-stroke.png", after->width, after->height, after->pixels);
    EXPECT_EQ(yellowBefore, 0) << "no yellow there before the drag";
    EXPECT_TRUE(drawnAlongThePath(*after)) << "the draw colour along the drag";
    // Nearer the press than the first drag event's position ever is.
    EXPECT_GT(YellowNear(*after, x0 + (x1 - x0) / 25, y0 + (y1 - y0) / 25, 4), 0) << "the stroke begins at the press";
    // Away from the path the view is as it was.
    EXPECT_EQ(YellowNear(*after, x0 + 120, y1 + 100, 6), YellowNear(*before, x0 + 120, y1 + 100, 6));

    // "Save" opens the save form; its "Save" asks the (scripted) dialog and
    // writes the drawing under the answer plus ".draw".
    ASSERT_TRUE(program.Click(kDraw + ".SaveDrawFileButton")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl("Doc.SaveForm.ButtonSave")) << program.LogTail();
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-draw-tools-save-form.png"));
    ASSERT_TRUE(program.Click("Doc.SaveForm.ButtonSave")) << program.LogTail();
    const fs::path file = saved.string() + ".draw";
    ASSERT_TRUE(WaitForFile(file)) << program.LogTail();
    EXPECT_TRUE(program.WaitForWorkerLine("Saving: " + file.string()));
    EXPECT_TRUE(program.WaitForWorkerLine("MESSAGE = Your work was saved successfully. (" + file.string()))
        << "the save form tells the drawing was saved";
    const testsupport::ToolRun run = testsupport::RunPythonTool("draw_file.py", "read '" + file.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ends nul nul"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Segments Created="), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Point Index=0"), std::string::npos) << "the stroke is in the file: " << run.output;
    EXPECT_NE(run.output.find("Color=FFFF00FF"), std::string::npos) << "drawn in yellow: " << run.output;
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-draw-tools-saved.png"));

    // "QUV" opens the areas-of-interest strip and closes the drawing form.
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    apptest::RevealControlsPanel(program);
    ASSERT_TRUE(program.Click(kPanel + ".ButtonAOI")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.AreaOfInterestForm.ButtonEnable")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kDraw, false)) << program.LogTail();
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-draw-tools-quv.png"));

    // An outline around the heart and the patient's left lung: the check
    // runs on the OpenGL worker and the report lists what it crosses.
    ASSERT_FALSE(program.Rectangle("Doc.DiagnosticForm")) << "no report before an area";
    apptest::OutlineWithTheMouse({{680, 600}, {860, 600}, {860, 720}, {680, 720}, {680, 605}});
    EXPECT_TRUE(program.WaitForWorkerLine("Start: AreaOfInterestForm::AreaCreatedCallback")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl("Doc.DiagnosticForm")) << program.LogTail();
    ASSERT_TRUE(apptest::SaveScreen(program, "end-to-end-draw-tools-quv-report.png"));
}

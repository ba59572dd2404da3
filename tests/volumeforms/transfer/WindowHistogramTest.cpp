// The editor's rules: marker and point hit tests, cursors and tooltips,
// menu actions, the coalesced table rebuild, the ".presets" file names and
// files, and an editor without a target.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/threads/TaskQueue.h"
#include "gui/colour/ColorForm.h"
#include "gui/widgets/Button.h"
#include "platform/dialogs/FileDialogs.h"
#include "platform/input/Cursors.h"
#include "support/FileText.h"
#include "support/PythonTool.h"
#include "volumeforms/support/EditorFixture.h"

using editortest::EditorFixture;

namespace {

// These tests call the editor's handlers directly on their own thread, so the effect of one event
// can be checked before the next is made.
class WindowHistogramRules : public EditorFixture {};

// Events in the document's frame, as the editor receives them.
MouseEventArgs EventAt(float u, float v) {
    // v counts up from the bottom edge and the event's y counts down from the top, hence 1 - v: v
    // = 0.25 lies 150 of the 200 units below the editor's top.
    return MouseEventArgs(EditorFixture::Left + double(u) * EditorFixture::Width,
                          EditorFixture::Top + (1.0 - double(v)) * EditorFixture::Height, 0.0);
}

}  // namespace

// The hit test looks at u alone. A threshold in range is the first candidate, the lower before the
// upper. A window marker takes over if it is strictly closer or practically on top of that
// threshold, and it takes part only outside edit mode with fewer than two points.
TEST_F(WindowHistogramRules, MarkerHitTestKeepsEveryPrecedenceAndTieRule) {
    // One GUI unit is 1/400 in u; the range is 6 units.
    constexpr float unit = 1.0f / 400.0f;
    struct Case {
        const char* name;
        float lower, upper, minimum, maximum;
        int points;
        bool editMode;
        float u;
        int expected;
    };
    // Some cases in numbers: with thresholds at 0.5 and 0.51 and the pointer at 0.5075, the lower
    // wins at 3 units although the upper is 1 away. With a threshold at 0.3 and the minimum at
    // 0.31, a pointer at 0.305 is 2 units from each and the threshold keeps it, while at 0.3075
    // the minimum is nearer and wins. A maximum 0.4 units beyond the upper threshold wins even
    // with the pointer exactly on the threshold.
    const Case cases[] = {
        {"nothing in range", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.5f, WindowHistogram::NoMarker},
        {"lower threshold", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.1f + 5 * unit, WindowHistogram::LowerThreshold},
        {"range bound included", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.1f + 5.9f * unit,
         WindowHistogram::LowerThreshold},
        {"outside the range", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.1f + 6.5f * unit, WindowHistogram::NoMarker},
        {"upper threshold", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.9f, WindowHistogram::UpperThreshold},
        {"lower wins over a closer upper", 0.5f, 0.5f + 4 * unit, 0.0f, 1.0f, 0, false, 0.5f + 3 * unit,
         WindowHistogram::LowerThreshold},
        {"window minimum", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.3f, WindowHistogram::WindowMinimum},
        {"window maximum", 0.1f, 0.9f, 0.3f, 0.7f, 0, false, 0.7f, WindowHistogram::WindowMaximum},
        {"window strictly closer replaces the threshold", 0.3f, 0.9f, 0.3f + 4 * unit, 0.7f, 0, false,
         0.3f + 3 * unit, WindowHistogram::WindowMinimum},
        {"a tie goes to the threshold", 0.3f, 0.9f, 0.3f + 4 * unit, 0.7f, 0, false, 0.3f + 2 * unit,
         WindowHistogram::LowerThreshold},
        {"a window maximum on the upper threshold wins it", 0.0f, 1.0f, 0.0f, 1.0f, 0, false, 1.0f - 2 * unit,
         WindowHistogram::WindowMaximum},
        {"a window minimum on the lower threshold wins it", 0.2f, 0.9f, 0.2f, 0.7f, 0, false, 0.2f + 1 * unit,
         WindowHistogram::WindowMinimum},
        {"within half a pixel counts as on it", 0.1f, 0.9f, 0.3f, 0.9f + 0.4f * unit, 0, false, 0.9f,
         WindowHistogram::WindowMaximum},
        {"a pixel apart the threshold keeps it", 0.1f, 0.9f, 0.3f, 0.9f + 1.5f * unit, 0, false, 0.9f,
         WindowHistogram::UpperThreshold},
        {"a tie of minimum and maximum goes to the minimum", 0.1f, 0.9f, 0.5f - 2 * unit, 0.5f + 2 * unit, 0, false,
         0.5f, WindowHistogram::WindowMinimum},
        {"maximum strictly closer than minimum", 0.1f, 0.9f, 0.5f - 3 * unit, 0.5f + 2 * unit, 0, false, 0.5f,
         WindowHistogram::WindowMaximum},
        {"one point keeps the window", 0.1f, 0.9f, 0.3f, 0.7f, 1, false, 0.3f, WindowHistogram::WindowMinimum},
        {"two points hide the window", 0.1f, 0.9f, 0.3f, 0.7f, 2, false, 0.3f, WindowHistogram::NoMarker},
        {"two points keep the thresholds", 0.1f, 0.9f, 0.3f, 0.7f, 2, false, 0.1f, WindowHistogram::LowerThreshold},
        {"edit mode hides the window", 0.1f, 0.9f, 0.3f, 0.7f, 0, true, 0.3f, WindowHistogram::NoMarker},
        {"edit mode keeps the thresholds", 0.1f, 0.9f, 0.3f, 0.7f, 0, true, 0.9f, WindowHistogram::UpperThreshold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        volume->lowerThreshold = c.lower;
        volume->upperThreshold = c.upper;
        // The window is opened to its full range before the case's bounds go in, so each case sets
        // them from the same state and not from what the case before left.
        Tf().SetWindowMinimum(0.0f);
        Tf().SetWindowMaximum(1.0f);
        Tf().SetWindowMinimum(c.minimum);
        Tf().SetWindowMaximum(c.maximum);
        std::vector<TransferFunctionPreset> points;
        // Only the number of points matters here. They stand at 0.95 and 0.93, far from the
        // positions probed by the cases that use them.
        for (int i = 0; i < c.points; ++i) points.push_back({0.95f - 0.02f * float(i), 0.5f, Color()});
        Tf().SetPresets(points);
        // The editor is shared by all cases and its mode can only be flipped, so the current state
        // is compared first.
        if (editor->IsEditMode() != c.editMode) editor->ToggleEditMode();
        EXPECT_EQ(editor->HitTestMarkers(c.u), c.expected);
    }
}

// A point is a candidate when the pointer is within the box in both directions; among the
// candidates only the distance in u decides.
TEST_F(WindowHistogramRules, PointHitTestTakesTheNearestInTheBoxAndTheFirstOfEquals) {
    // 6 GUI units: 0.015 in u, 0.03 in v.
    struct Case {
        const char* name;
        std::vector<TransferFunctionPreset> points;
        float u, v;
        int expected;  // index into points, -1 none
    };
    // In the nearest case the first point is 0.01 away in u and level with the pointer; the second
    // is 0.005 away in u but 0.02 off in v. The second wins, although it is farther away in a
    // straight line. The equal case uses 0.5 plus and minus 1/128, which floats hold exactly, so
    // the two distances are truly the same and no rounding breaks the tie.
    const Case cases[] = {
        {"inside the box", {{0.5f, 0.5f, Color()}}, 0.51f, 0.52f, 0},
        {"box bounds included", {{0.5f, 0.5f, Color()}}, 0.5149f, 0.5299f, 0},
        {"outside in u", {{0.5f, 0.5f, Color()}}, 0.516f, 0.5f, -1},
        {"outside in v", {{0.5f, 0.5f, Color()}}, 0.5f, 0.535f, -1},
        {"nearest in u wins", {{0.49f, 0.5f, Color()}, {0.505f, 0.52f, Color()}}, 0.5f, 0.5f, 1},
        // Every read sorts the list by location, so the first is the lower.
        {"equal distance: first in list order", {{0.5078125f, 0.5f, Color()}, {0.4921875f, 0.5f, Color()}}, 0.5f,
         0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The points are added one by one to collect their ids in the order of the case. Reading
        // them back from the list would give them by location instead.
        Tf().SetPresets({});
        std::vector<PresetId> ids;
        for (const TransferFunctionPreset& p : c.points) ids.push_back(Tf().AddPreset(p));
        MouseEventArgs e = EventAt(c.u, c.v);
        editor->OnMouseMove(e);
        EXPECT_EQ(editor->GetHoveredPoint(), c.expected < 0 ? PresetId(0) : ids[std::size_t(c.expected)]);
        // The move is consumed whether or not it hits a point.
        EXPECT_TRUE(e.consumed);
    }
}

TEST_F(WindowHistogramRules, TooltipsAndCursorsNameWhatIsUnderThePointer) {
    platform::RecordMouseCursorRequests(true);
    // Taking the requests also empties the record, so what was asked for before this test cannot
    // be mistaken for its own.
    platform::TakeMouseCursorRequests();
    Tf().AddPreset({0.5f, 0.25f, Color(255, 0, 0, 255)});
    MouseEventArgs onPoint = EventAt(0.5f, 0.25f);
    editor->OnMouseMove(onPoint);
    // The colour is written as hex RRGGBBAA, and location and alpha as percentages with six
    // decimals: 0.5 becomes 50.000000.
    EXPECT_EQ(editor->GetTooltip(), "FF0000FF at 50.000000 with 25.000000% opacity");
    EXPECT_EQ(platform::TakeMouseCursorRequests().back(), WindowHistogram::SizeAllCursor);

    // With no points left the window markers can be caught again.
    Tf().SetPresets({});
    Tf().SetWindowMinimum(0.2f);
    // The pointer is two units to the right of the minimum, at 0.205, yet the text gives the
    // marker's own 20 percent.
    MouseEventArgs onMinimum = EventAt(0.2f + 2.0f / 400.0f, 0.5f);
    editor->OnMouseMove(onMinimum);
    EXPECT_EQ(editor->GetTooltip(), "At 20.000000 (20.000000%)");
    EXPECT_EQ(platform::TakeMouseCursorRequests().back(), WindowHistogram::SizeWestEastCursor);

    MouseEventArgs free = EventAt(0.25f, 0.5f);
    editor->OnMouseMove(free);
    // Away from the markers the text gives the pointer's position instead.
    EXPECT_EQ(editor->GetTooltip(), "At 25.000000 (25.000000%)");
    EXPECT_EQ(platform::TakeMouseCursorRequests().back(), WindowHistogram::CrossCursor);

    // A click that adds a point shows the free-area text for u = 0.
    editor->ToggleEditMode();
    MouseEventArgs click = EventAt(0.6f, 0.5f);
    // No move comes before this click, so the editor still goes by the free place of the last
    // hover and adds the point.
    editor->OnLeftClick(click);
    EXPECT_EQ(Tf().GetPresets().size(), 1u);
    EXPECT_EQ(editor->GetTooltip(), "At 0.000000 (0.000000%)");
    // The recording is switched off again so that it does not run on into later tests.
    platform::RecordMouseCursorRequests(false);
}

TEST_F(WindowHistogramRules, AVanishedHoveredPointReadsAsTheDefaultPoint) {
    const PresetId id = Tf().AddPreset({0.5f, 0.25f, Color(255, 0, 0, 255)});
    MouseEventArgs e = EventAt(0.5f, 0.25f);
    editor->OnMouseMove(e);
    ASSERT_EQ(editor->GetHoveredPoint(), id);
    // The point is removed behind the editor's back, so the editor still holds an id that the list
    // no longer knows.
    ASSERT_TRUE(Tf().RemovePresetById(id));
    editor->UpdateCursorAndTooltip(0.0f);
    // The default point is opaque white with alpha 0 at location -1, which the percentage turns
    // into -100.
    EXPECT_EQ(editor->GetTooltip(), "FFFFFFFF at -100.000000 with 0.000000% opacity");
    MouseEventArgs drag = EventAt(0.6f, 0.6f);
    drag.leftButton = true;
    // Dragging the stale id must not bring the point back or add a new one.
    editor->OnLeftDrag(drag);
    EXPECT_TRUE(Tf().GetPresets().empty());
}

TEST_F(WindowHistogramRules, TheHeatmapLeavesExactlyItsFivePoints) {
    // Seven points from 0.0 to 0.6 are there beforehand; one left over would make the comparison
    // with the expected five fail.
    for (int i = 0; i < 7; ++i) Tf().AddPreset({0.1f * float(i), 0.9f, Color(1, 1, 1)});
    editor->OnCreateHeatmap();
    const std::vector<TransferFunctionPreset> expected{
        {0.0f, 0.1f, Color(0, 0, 255)},    {0.25f, 0.1f, Color(0, 255, 255)}, {0.5f, 0.1f, Color(0, 255, 0)},
        {0.75f, 0.1f, Color(255, 255, 0)}, {1.0f, 0.1f, Color(255, 0, 0)},
    };
    // The comparison covers number, order, location, alpha and colour: blue to red in quarter
    // steps, each at alpha 0.1.
    EXPECT_EQ(Tf().GetPresets(), expected);
    EXPECT_FALSE(PreIntegrationOn());
    // Replacing the whole list still costs one table update.
    EXPECT_EQ(WaitingUpdates(), 1u);
}

TEST_F(WindowHistogramRules, ClearRemovesThePointsAndKeepsTheWindow) {
    Tf().SetDefaultPresets(0.4f);
    Tf().SetWindowMinimum(0.3f);
    Tf().SetWindowMaximum(0.9f);
    editor->ResetTransferFunction();
    EXPECT_TRUE(Tf().GetPresets().empty());
    EXPECT_FLOAT_EQ(Tf().GetWindowMinimum(), 0.3f);
    EXPECT_FLOAT_EQ(Tf().GetWindowMaximum(), 0.9f);
    // Unlike the heatmap, clearing leaves pre-integration as it was, though the table is still due
    // for one update.
    EXPECT_TRUE(PreIntegrationOn());
    EXPECT_EQ(WaitingUpdates(), 1u);
}

TEST_F(WindowHistogramRules, RemovePresetHidesTheColourFormThatEditsThatPoint) {
    // The colour form is a global that the editor reaches by itself, so the test puts its own in
    // place and hands the former one back at the end.
    const std::shared_ptr<ColorForm> saved = TheColorForm;
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 300, 300);
    doc->AddChild(TheColorForm);
    const PresetId id = Tf().AddPreset({0.5f, 0.5f, Color(10, 20, 30)});
    MouseEventArgs e = EventAt(0.5f, 0.5f);
    // The right click takes its point from the hover state, so the pointer has to move there
    // first.
    editor->OnMouseMove(e);
    MouseEventArgs right = EventAt(0.5f, 0.5f);
    editor->OnRightClick(right);
    ASSERT_EQ(editor->GetMenuPoint(), id);
    EXPECT_EQ(Menu::GetOpenMenu(), editor->GetPointMenu());
    // The point passes from the menu to the colour form here; from then on the editor keeps both
    // ids.
    editor->OnChangeColor();
    ASSERT_EQ(editor->GetColorPoint(), id);
    EXPECT_FALSE(TheColorForm->IsHidden());
    editor->OnRemovePoint();
    EXPECT_TRUE(TheColorForm->IsHidden());
    EXPECT_TRUE(Tf().GetPresets().empty());
    // The menu's id is cleared along with the point, so the menu no longer refers to something
    // that is gone.
    EXPECT_EQ(editor->GetMenuPoint(), 0u);
    // The document holds a reference too and has to let go of the form before the global is
    // restored.
    doc->RemoveChild(TheColorForm);
    TheColorForm = saved;
}

// The form must find its point by id: the second thread keeps shifting the point's index and the
// list's memory while the colours arrive.
TEST_F(WindowHistogramRules, TheColourFormRecoloursItsOwnPointWhileOthersAddAndRemove) {
    const std::shared_ptr<ColorForm> saved = TheColorForm;
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 300, 300);
    const PresetId id = Tf().AddPreset({0.5f, 0.5f, Color(10, 20, 30)});
    MouseEventArgs e = EventAt(0.5f, 0.5f);
    editor->OnMouseMove(e);
    MouseEventArgs right = EventAt(0.5f, 0.5f);
    editor->OnRightClick(right);
    editor->OnChangeColor();
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        // Additions that move the list's storage, and removals before the point.
        for (int round = 0; !stop; ++round) {
            // The extra points lie between 0.0 and 0.39, all below the edited 0.5, so each one
            // sorts ahead of it and moves it from index 0 to 1.
            const PresetId extra = Tf().AddPreset({0.01f * float(round % 40), 0.1f, Color()});
            // The read is there for its side effect: it sorts the list and so brings the extra
            // point in front.
            Tf().GetPresets();
            Tf().RemovePresetById(extra);
        }
    });
    // Each example colour is applied while the other thread works; the last one, set after the
    // loop, is the one expected to stay.
    for (int i = 0; i < 200; ++i) TheColorForm->SetExample(Color(std::uint8_t(i), 1, 2));
    TheColorForm->SetExample(Color(200, 100, 50));
    TheColorForm->saveButton->PerformClick();
    // The thread is joined before the checks. Every round removes the point it added, so only the
    // edited point can be left by then.
    stop = true;
    churn.join();
    EXPECT_EQ(Tf().FindPresetById(id).color, Color(200, 100, 50));
    EXPECT_EQ(Tf().GetPresets().size(), 1u);
    // Saving ends the edit, and the editor lets go of the point's id.
    EXPECT_EQ(editor->GetColorPoint(), 0u);
    TheColorForm = saved;
}

TEST_F(WindowHistogramRules, TenMovesWithinOneFrameLeaveOneRebuild) {
    Tf().AddPreset({0.5f, 0.5f, Color()});
    // The hover picks the point that the drags below carry along.
    MouseEventArgs hover = EventAt(0.5f, 0.5f);
    editor->OnMouseMove(hover);
    // The point is moved ten times, from 0.51 to 0.60, without a drain in between, so the later
    // moves find the first update still waiting.
    for (int i = 1; i <= 10; ++i) {
        MouseEventArgs drag = EventAt(0.5f + 0.01f * float(i), 0.5f);
        drag.leftButton = true;
        editor->OnLeftDrag(drag);
    }
    EXPECT_EQ(WaitingUpdates(), 1u);
    // The queue as a whole also holds one task, so the drags posted nothing of another kind
    // either.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 1u);
}

TEST_F(WindowHistogramRules, WithoutASceneControllerOrVolumeNoHandlerChangesAnything) {
    Tf().AddPreset({0.5f, 0.5f, Color()});
    Tf().SetWindowMinimum(0.2f);
    volume->lowerThreshold = 0.3f;
    const std::vector<TransferFunctionPreset> before = Tf().GetPresets();
    // Edit mode is switched on at the start and off at the end, so the click would otherwise add a
    // point, and the second round begins in the same mode as the first.
    const auto everyHandler = [&] {
        editor->ToggleEditMode();
        MouseEventArgs move = EventAt(0.2f, 0.5f), click = EventAt(0.7f, 0.7f), drag = EventAt(0.3f, 0.3f);
        editor->OnMouseMove(move);
        editor->OnLeftClick(click);
        drag.leftButton = true;
        editor->OnLeftDrag(drag);
        editor->OnCreateHeatmap();
        editor->ResetTransferFunction();
        editor->OnRemovePoint();
        editor->OnSaveFileChosen("nothing.presets");
        editor->ToggleEditMode();
    };
    for (const char* missing : {"scene controller", "selected volume"}) {
        SCOPED_TRACE(missing);
        if (std::string(missing) == "scene controller")
            TheDataSynk.Set(nullptr);
        else {
            // The controller goes back in before the selection is cleared, so this round lacks the
            // volume alone. It also leaves the controller in place for the teardown.
            TheDataSynk.Set(synk);
            synk->GetVolumeTexture()->SetSelectedIndex(-1);
        }
        everyHandler();
        EXPECT_EQ(Tf().GetPresets(), before);
        EXPECT_FLOAT_EQ(Tf().GetWindowMinimum(), 0.2f);
        EXPECT_FLOAT_EQ(volume->lowerThreshold.load(), 0.3f);
        EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
        EXPECT_FALSE(std::filesystem::exists("nothing.presets"));
    }
}

TEST(WindowHistogramFileNames, APresetsExtensionIsAppendedUnlessThePathEndsInIt) {
    // The extension is compared with its case, so an upper-case one does not count and the
    // lower-case one is added. An extension in the middle of the name does not count either.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\x\\tf", "C:\\x\\tf.presets"},
        {"x.presets", "x.presets"},
        {"tf.presets.old", "tf.presets.old.presets"},
        {"TF.PRESETS", "TF.PRESETS.presets"},
        {"x.presets.presets", "x.presets.presets.presets"},
    };
    for (const auto& [chosen, written] : cases) EXPECT_EQ(WindowHistogram::PresetsFileName(chosen), written) << chosen;
}

namespace {

class WindowHistogramFiles : public EditorFixture {
protected:
    void TearDown() override {
        // The scripted dialogs are replaced by the system's even when a test ends early, so no
        // later test receives leftover answers.
        platform::UseSystemFileDialogs();
        EditorFixture::TearDown();
    }
    // Runs the dialog task the editor posted to the OpenGL worker, here.
    static void RunDialogTask(const char* name) {
        // The task is taken from the queue and run on this thread, so its effects are complete
        // when the helper returns. The editor must have posted it before.
        NamedTask task = GLTaskQueue().Take();
        // A failed ASSERT leaves only this helper, not the test that called it, and the task's
        // body is then not run.
        ASSERT_EQ(task.name, name);
        task.body();
    }
};

}  // namespace

TEST_F(WindowHistogramFiles, SaveAndLoadGoThroughTheDialogsAndTheTableChangesAtTheNextDrain) {
    const std::string path = (std::filesystem::current_path() / "editor-tf").string();
    // The answers are used in order: the save dialog gets the path without the extension, the load
    // dialog the name that the editor is expected to have written.
    platform::UseScriptedFileDialogs({path, path + ".presets"});
    // The higher location is given first; the file is expected to list the points by location,
    // 0.25 before 0.75.
    Tf().SetPresets({{0.75f, 0.5f, Color(0, 0, 255)}, {0.25f, 0.2f, Color(255, 128, 0)}});
    editor->OnSavePresets();
    RunDialogTask("SaveFileDialog::Start");
    const std::string file = path + ".presets";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(platform::ScriptedFileDialogRequests().at(0).title, "Save Transfer Function As...");
    static const char filter[] = "Transfer Function Files (*.presets)\0*.presets\0All Files (*.*)\0*.*\0";
    // The filter holds zero bytes between its parts. The string is built with the array's full
    // size, closing zero included, as building it from the pointer alone would stop at the first
    // zero.
    EXPECT_EQ(platform::ScriptedFileDialogRequests().at(0).filter, std::string(filter, sizeof(filter)));

    // Python's own XML reader and xmllint.
    const testsupport::ToolRun outline = testsupport::RunPythonTool("xml_outline.py", "'" + file + "'");
    ASSERT_EQ(outline.exitCode, 0) << outline.output;
    // Locations are written as percentages, 0.25 as 25.000000, while alpha keeps its range of 0 to
    // 1. Colours carry their own alpha last, so (255, 128, 0) reads FF8000FF.
    EXPECT_NE(outline.output.find("TransferFunctionDescription\n  Presets\n"
                                  "    PresetPoint location=25.000000 alpha=0.200000 color=FF8000FF\n"
                                  "    PresetPoint location=75.000000 alpha=0.500000 color=0000FFFF\n"),
              std::string::npos)
        << outline.output;
    EXPECT_EQ(std::system(("xmllint --noout '" + file + "'").c_str()), 0);

    // Load the file into a volume with other points: the points change at
    // once, the table only when the render tasks run.
    volume->UpdateTransferFunction();
    // Both ends are green, so the table built from the loaded orange and blue points is bound to
    // differ.
    Tf().SetPresets({{0.0f, 1.0f, Color(0, 255, 0)}, {1.0f, 1.0f, Color(0, 255, 0)}});
    volume->UpdateTransferFunction();
    const std::vector<ColorF> greenTable = Tf().GetTable();
    ASSERT_FALSE(greenTable.empty());
    // The setting is turned on just before loading, so the check below can tell whether loading
    // switches it off.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.VolumeUsePreInt = true; });
    editor->OnLoadPresets();
    RunDialogTask("OpenFileDialog::Start");
    EXPECT_EQ(Tf().GetPresets().size(), 2u);
    EXPECT_EQ(Tf().GetPresets()[0].color, Color(255, 128, 0));
    // The points are already the loaded ones, but the table still belongs to the old ones until
    // the queue is drained.
    EXPECT_EQ(Tf().GetTable(), greenTable);
    EXPECT_TRUE(PreIntegrationOn());
    RenderTaskQueue::RunAll();
    EXPECT_NE(Tf().GetTable(), greenTable);
}

// The editor's gestures through the real mouse input thread: hover, click,
// drag and release as the toolkit delivers them.
#include <gtest/gtest.h>

#include <vector>

#include "volumeforms/support/EditorFixture.h"

using editortest::EditorFixture;

namespace {

// Each test moves the pointer through the fixture's helpers and then reads the transfer function,
// the settings and the render queue.
class WindowHistogramGestures : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The source is fixed so that the new point's colour can be foretold. The values exceed a
        // byte: 0x101 comes down to 0x01, 0x202 to 0x02 and 0x3FF to 0xFF.
        editor->SetRandomSource([] { return std::array<std::uint32_t, 3>{0x101, 0x202, 0x3FF}; });
    }
};

}  // namespace

TEST_F(WindowHistogramGestures, AnEditModeClickAddsOnePointWithTheSeededColour) {
    editor->ToggleEditMode();
    MoveTo(0.5f, 0.25f);
    ClickAt(X(0.5f), Y(0.25f));
    const std::vector<TransferFunctionPreset> points = Tf().GetPresets();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].location, 0.5f, 1e-3f);
    EXPECT_NEAR(points[0].alpha, 0.25f, 1e-3f);
    // (third, second, first) mod 256.
    EXPECT_EQ(points[0].color, Color(0xFF, 0x02, 0x01, 255));
    EXPECT_FALSE(PreIntegrationOn());
    // The new point leaves one table update in the render queue and does not rebuild the table on
    // the spot.
    EXPECT_EQ(WaitingUpdates(), 1u);
}

TEST_F(WindowHistogramGestures, AClickOnAPointOrOutsideEditModeAddsNothing) {
    Tf().AddPreset({0.5f, 0.5f, Color(1, 2, 3)});
    MoveTo(0.3f, 0.3f);
    ClickAt(X(0.3f), Y(0.3f));  // edit mode off
    EXPECT_EQ(Tf().GetPresets().size(), 1u);
    editor->ToggleEditMode();
    MoveTo(0.5f, 0.5f);
    // Id 0 stands for no point. The click has to land on a hovered point, or the unchanged count
    // would say nothing about occupied places.
    ASSERT_NE(editor->GetHoveredPoint(), 0u);
    ClickAt(X(0.5f), Y(0.5f));
    EXPECT_EQ(Tf().GetPresets().size(), 1u);
}

TEST_F(WindowHistogramGestures, ADragFromFreeSpaceInEditModeAddsOnePointAtTheRelease) {
    editor->ToggleEditMode();
    // The press at (0.2, 0.2) leaves no point behind; the one point stands where the button came
    // up. The tolerance of 0.01 is four GUI units in u and two in v.
    Drag(0.2f, 0.2f, 0.6f, 0.7f);
    const std::vector<TransferFunctionPreset> points = Tf().GetPresets();
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0].location, 0.6f, 1e-2f);
    EXPECT_NEAR(points[0].alpha, 0.7f, 1e-2f);
}

TEST_F(WindowHistogramGestures, APointDraggedPastTheEdgesKeepsZeroOrOne) {
    struct Case {
        const char* name;
        float u1, v1;
        float location, alpha;
    };
    // Past the edges by 30 GUI units, still inside the window.
    const float du = 30.0f / Width, dv = 30.0f / Height;
    // With an editor of 400 x 200 units the overshoot is 0.075 in u and 0.15 in v. A release at v
    // = 1.15 is stored as alpha 1, while the coordinate that stayed inside keeps its 0.5.
    const Case cases[] = {
        {"above", 0.5f, 1.0f + dv, 0.5f, 1.0f},
        {"below", 0.5f, -dv, 0.5f, 0.0f},
        {"left", -du, 0.5f, 0.0f, 0.5f},
        {"right", 1.0f + du, 0.5f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tf().SetPresets({{0.5f, 0.5f, Color(9, 9, 9)}});
        Drag(0.5f, 0.5f, c.u1, c.v1);
        const std::vector<TransferFunctionPreset> points = Tf().GetPresets();
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].location, c.location, 1e-3f);
        EXPECT_NEAR(points[0].alpha, c.alpha, 1e-3f);
    }
}

TEST_F(WindowHistogramGestures, AWindowDragSwitchesPreIntegrationOffAndAThresholdDragPostsNothing) {
    Tf().SetWindowMinimum(0.2f);
    Tf().SetWindowMaximum(0.8f);
    volume->lowerThreshold = 0.05f;
    // The press is on the window minimum, and the lower threshold at 0.05 is 60 units away, far
    // beyond the 6 unit catch range.
    Drag(0.2f, 0.5f, 0.3f, 0.5f);
    EXPECT_NEAR(Tf().GetWindowMinimum(), 0.3f, 1e-2f);
    EXPECT_FALSE(PreIntegrationOn());
    EXPECT_EQ(WaitingUpdates(), 1u);

    // The first drag left a waiting task and the setting off. Both are put back, so that the
    // threshold drag can be seen to touch neither.
    RenderTaskQueue::RunAll();
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.VolumeUsePreInt = true; });
    Drag(0.05f, 0.5f, 0.1f, 0.5f);
    EXPECT_NEAR(volume->lowerThreshold.load(), 0.1f, 1e-2f);
    EXPECT_TRUE(PreIntegrationOn());
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

// At first the window maximum and the upper threshold both stand at 1.0:
// a drag from there narrows the window and leaves the threshold.
TEST_F(WindowHistogramGestures, TheWindowCanBeNarrowedFromTheRightAtFirst) {
    Tf().SetWindowMinimum(0.0f);
    Tf().SetWindowMaximum(1.0f);
    volume->lowerThreshold = 0.0f;
    volume->upperThreshold = 1.0f;
    // The press is at u = 0.995, two units from the edge and so in reach of both markers. The
    // window's marker wins because the two coincide.
    Drag(1.0f - 2.0f / Width, 0.5f, 0.8f, 0.5f);
    EXPECT_NEAR(Tf().GetWindowMaximum(), 0.8f, 1e-2f);
    EXPECT_FLOAT_EQ(volume->upperThreshold.load(), 1.0f);
    Drag(2.0f / Width, 0.5f, 0.1f, 0.5f);
    EXPECT_NEAR(Tf().GetWindowMinimum(), 0.1f, 1e-2f);
    EXPECT_FLOAT_EQ(volume->lowerThreshold.load(), 0.0f);
}

TEST_F(WindowHistogramGestures, ADraggedPointIsFollowedPastItsNeighbour) {
    // The list is ordered by location, so once the first point passes 0.5 the two change places.
    // The ids still find the right point where an index would not.
    const PresetId a = Tf().AddPreset({0.3f, 0.5f, Color(255, 0, 0)});
    const PresetId b = Tf().AddPreset({0.5f, 0.5f, Color(0, 0, 255)});
    // Both points have the same height, so the path runs straight over the second one. The drag
    // must hold on to the point caught at the press.
    Drag(0.3f, 0.5f, 0.7f, 0.5f);
    EXPECT_NEAR(Tf().FindPresetById(a).location, 0.7f, 1e-2f);
    EXPECT_EQ(Tf().FindPresetById(b), (TransferFunctionPreset{0.5f, 0.5f, Color(0, 0, 255)}));
}

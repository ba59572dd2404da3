// The main controls panel's tool toggles over recording stand-in tool
// forms: one tool form open at a time, shown through the render task at the
// next frame, the toggles following the forms a frame later, the mouse
// wheel's scrolling switched with the tools, missing forms, and two tools
// clicked within one frame. Clicks go through the real mouse input thread.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/support/ControlsFixture.h"

namespace {

using controlstest::ControlsFixture;

// The numbers index the fixture's tools, the array built in Toggle and the results of Open, so a
// tool added here also needs its place in Toggle and a higher bound in the loops that stop at 6.
constexpr int Draw = 0, AOI = 1, Drill = 2, Proximity = 3, Deform = 4, Smudge = 5;

class OpacityToolTogglesTest : public ControlsFixture {
protected:
    // The tool is used as an index without a check, so it must lie between 0 and 5.
    std::shared_ptr<PictureToggleButton> Toggle(int tool) const {
        const std::shared_ptr<PictureToggleButton> toggles[] = {form->buttonDraw,      form->buttonAOI,
                                                                  form->buttonDrill,     form->buttonProximity,
                                                                  form->buttonDeform,    form->buttonSmudge};
        return toggles[tool];
    }
    // The tools whose forms are shown.
    std::vector<int> Open() const {
        // Filled in ascending tool order, so a test can compare it with a literal list whatever
        // order the forms were opened in.
        std::vector<int> open;
        for (int i = 0; i < 6; ++i)
            if (!tools[i]->IsHidden()) open.push_back(i);
        return open;
    }
    // A tool form open as the previous frames left it, its toggle synced.
    void OpenAtStart(int tool) {
        // Shows the form without a click, so no render task is posted; the frame that follows only
        // has to bring the toggle into line. A failing ASSERT here leaves this helper, not the
        // test that called it.
        tools[tool]->SetHidden(false);
        Frame();
        ASSERT_TRUE(Toggle(tool)->IsChecked());
    }
    static std::vector<String> Waiting() { return RenderTaskQueue::WaitingNames(); }
    static bool Scrolling() { return Settings().EnableMouseScroll; }
};

TEST_F(OpacityToolTogglesTest, TheGroupHoldsTheSixToolTogglesInOrder) {
    std::vector<std::string> names;
    for (const auto& weak : form->toolFormToggles->GetBoxes()) names.emplace_back(weak.lock()->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"ButtonDraw", "ButtonAOI", "ButtonDrill", "ButtonProximity",
                                               "ButtonDeform", "ButtonSmudge"}));
}

TEST_F(OpacityToolTogglesTest, AnotherToolHidesTheOpenOneAndShowsItsOwnAtTheNextFrame) {
    OpenAtStart(Drill);
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnableMouseScroll = true; });
    // Emptied after the setup, so that the first entry read below stems from the click.
    log->Clear();

    ClickOn(form->buttonSmudge);
    EXPECT_TRUE(tools[Drill]->IsHidden()) << "hidden at once, on the mouse input thread";
    EXPECT_TRUE(tools[Smudge]->IsHidden()) << "shown only by the render task";
    EXPECT_EQ(Waiting(), (std::vector<String>{"OpacityForm::EnsureOnlyOne"}));
    EXPECT_TRUE(Scrolling());
    EXPECT_FALSE(Toggle(Drill)->IsChecked()) << "the group unchecked it";
    EXPECT_EQ(log->Entries().front(), "hide AreaOfInterestForm") << "hidden in their fixed order, the QUV form first";

    // The frame syncs before it drains: one frame unchecked, then checked.
    form->Update();
    EXPECT_FALSE(Toggle(Smudge)->IsChecked()) << "the form is still hidden at the sync";
    // Drained by hand instead of through Frame, so that the toggle could be checked between the
    // sync and the moment the form appears.
    RenderTaskQueue::RunAll();
    EXPECT_EQ(Open(), (std::vector<int>{Smudge}));
    Frame();
    EXPECT_TRUE(Toggle(Smudge)->IsChecked());
    EXPECT_FALSE(Toggle(Drill)->IsChecked());
    EXPECT_TRUE(Scrolling()) << "kept on";
}

TEST_F(OpacityToolTogglesTest, TheOpenToolsToggleClosesEveryFormAndStopsScrolling) {
    OpenAtStart(Smudge);
    // Switched on beforehand, so that finding it off at the end proves the click did it.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnableMouseScroll = true; });
    ClickOn(form->buttonSmudge);
    EXPECT_TRUE(Waiting().empty()) << "nothing to show";
    Frame();
    EXPECT_TRUE(Open().empty());
    EXPECT_FALSE(Scrolling());
    EXPECT_FALSE(form->buttonUseMouseWheel->IsChecked());
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(Toggle(i)->IsChecked()) << i;
}

TEST_F(OpacityToolTogglesTest, QUVTurnsScrollingOnAlsoWhenItCloses) {
    int announced = 0;
    // Declared after the counter and so destroyed before it: the lambda holds a reference to the
    // counter and must be disconnected first.
    boost::signals2::scoped_connection c =
        form->buttonUseMouseWheel->changed.connect([&](std::shared_ptr<CheckBox>, bool) { ++announced; });
    ClickOn(form->buttonAOI);
    EXPECT_TRUE(Scrolling());
    EXPECT_TRUE(Settings().EnabledAOI);
    EXPECT_EQ(announced, 1) << "turning on announces the scrolling";
    Frame();
    ASSERT_EQ(Open(), (std::vector<int>{AOI}));

    // Switched off by hand, because the opening click left it on and the check after closing would
    // then prove nothing.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnableMouseScroll = false; });
    // The form appeared at the end of the previous frame, after that frame's sync; this one checks
    // the toggle, so that the next click is one on an open tool.
    Frame();
    ClickOn(form->buttonAOI);
    Frame();
    EXPECT_TRUE(Open().empty());
    EXPECT_TRUE(Scrolling()) << "closing the QUV tool still scrolls";
    EXPECT_FALSE(Settings().EnabledAOI);
    EXPECT_EQ(announced, 1) << "turning off sets it silently";
}

TEST_F(OpacityToolTogglesTest, DrawSwitchesTheDrawModeWithTheToggle) {
    ClickOn(form->buttonDraw);
    EXPECT_TRUE(Settings().EnabledDrawMode);
    EXPECT_FALSE(Scrolling()) << "drawing leaves scrolling alone";
    Frame();
    EXPECT_EQ(Open(), (std::vector<int>{Draw}));
    Frame();  // the toggle shows the open form from this frame on
    ClickOn(form->buttonDraw);
    EXPECT_FALSE(Settings().EnabledDrawMode);
    // Needs no frame in between: hiding takes effect within the click, and only showing waits for
    // the render task.
    EXPECT_TRUE(Open().empty());
}

TEST_F(OpacityToolTogglesTest, AFormClosedByOtherMeansUnchecksItsToggleNextFrame) {
    OpenAtStart(Draw);
    // Hidden without going through the panel, so the toggle can learn of it only from the next
    // sync.
    tools[Draw]->Hide();  // its close box
    EXPECT_TRUE(Toggle(Draw)->IsChecked()) << "until the next frame";
    Frame();
    EXPECT_FALSE(Toggle(Draw)->IsChecked());
}

TEST_F(OpacityToolTogglesTest, AMissingFormHidesTheOthersPostsNothingAndStillWritesTheSetting) {
    TheDrillForm.Set(nullptr);
    OpenAtStart(Proximity);
    ClickOn(form->buttonDrill);
    EXPECT_TRUE(tools[Proximity]->IsHidden());
    EXPECT_TRUE(Waiting().empty());
    EXPECT_TRUE(Scrolling());
    Frame();
    EXPECT_TRUE(Open().empty());
    EXPECT_TRUE(form->buttonDrill->IsChecked()) << "a toggle without form is not synced";
}

TEST_F(OpacityToolTogglesTest, TwoToolsClickedWithinOneFrameLeaveOnlyTheLastOpen) {
    ClickOn(form->buttonDrill);
    // No frame has run since the first click, so Drill's form is still hidden and its task still
    // waits when this one is posted.
    ClickOn(form->buttonSmudge);
    EXPECT_EQ(Waiting(), (std::vector<String>{"OpacityForm::EnsureOnlyOne", "OpacityForm::EnsureOnlyOne"}))
        << "each click found its form hidden";
    Frame();
    // Both tasks ran in the same drain, so whatever the first one opened has to be closed again by
    // the time the second is done.
    EXPECT_EQ(Open(), (std::vector<int>{Smudge}));
    Frame();
    EXPECT_TRUE(Toggle(Smudge)->IsChecked());
    EXPECT_FALSE(Toggle(Drill)->IsChecked());
}

TEST_F(OpacityToolTogglesTest, EachScrollingToolOpensItsOwnForm) {
    // Each tool is clicked while the form of the one before is still open, so from the second pass
    // on this also checks the change of tools, and that scrolling stays on through it.
    for (int tool : {Drill, Proximity, Deform, Smudge}) {
        ClickOn(Toggle(tool));
        Frame();
        EXPECT_EQ(Open(), (std::vector<int>{tool})) << tool;
        EXPECT_TRUE(Scrolling()) << tool;
    }
}

}  // namespace

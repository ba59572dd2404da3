// The areas-of-interest strip: showing and hiding it drive area drawing,
// the slice label and the slice buttons, "New", the colour form toggled by
// "Color", and the checks on the OpenGL worker: a finished outline across
// the tiny phantom's left lung and heart hides the report, shows the
// progress form while the check runs and hands the report the structures;
// the structure menu's tool check; and a check while one runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/colour/ColorForm.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/areas/AreaOfInterestForm.h"
#include "tools/support/ChestToolFixture.h"
#include "volume/elements/Element.h"

namespace {

using tooltest::Aorta;
using tooltest::Heart;
using tooltest::LeftLung;
using tooltest::RightLung;

// Reads the live flag through the settings' own accessor, so the tests see what the form really
// wrote and not what its toggle displays.
bool AreaDrawingOn() { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.EnabledAOI; }); }

// Adds the strip and a fresh colour form to the chest fixture. Checks are posted to the worker,
// and the tests decide when they run through RunWorkerTask or DrainWorker, so the state before and
// after a check can be looked at separately.
class AreaOfInterestFormTest : public tooltest::ChestToolFixture {
protected:
    // The base is given the name of this tool's progress form, which differs from tool to tool.
    AreaOfInterestFormTest() : ChestToolFixture(AreaOfInterestForm::ProgressFormName) {}

    void SetUp() override {
        ChestToolFixture::SetUp();
        CurrentSettings.Set(CurrentDrawSettings());
        // TheColorForm is global: the one found here is kept and put back in TearDown, so that
        // clicks and picks in a test act on a form of its own.
        savedColor = TheColorForm;
        TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
        form = std::make_shared<AreaOfInterestForm>("AreaOfInterestForm", 110, 138, 40, 40);
        // Stands in for the hypertext viewer by counting the calls, which is all that
        // NewClearsTheAreas and the test without a body area need.
        form->hideHypertextViewer = [this] { ++viewerHides; };
        root->AddChild(form);
    }
    void TearDown() override {
        form.reset();
        TheColorForm = savedColor;
        CurrentSettings.Set(CurrentDrawSettings());
        ChestToolFixture::TearDown();
    }

    // An axial rectangle on the slice through z, in template space.
    static void Outline(BodyArea& area, double x0, double x1, double y0, double y1, double z) {
        // The stroke has to be on before points are added, and the outline counts as an area only
        // after FinishAreaOfInterest.
        area.SetAreaOfInterestStroke(true);
        // The corners go round the rectangle without repeating the first: for 62, 98, 40, 100 they
        // are (62, 40), (98, 40), (98, 100) and (62, 100).
        for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            area.AddAreaOfInterestPoint(glm::vec3(x, y, z));
        // The normal points along z, as fits an axial slice. Finishing is also what triggers the
        // strip: the report hides at once and a check is posted to the worker.
        area.FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));
    }

    std::shared_ptr<AreaOfInterestForm> form;
    std::shared_ptr<ColorForm> savedColor;
    int viewerHides = 0;
};

// Follows the row from left to right. Gaps of 24 set off the enable toggle on both sides, while
// neighbours that belong together are 4 apart.
TEST_F(AreaOfInterestFormTest, HoldsItsStripInOneRowAndStartsHidden) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->labelCurrentSlice->name, "LabelCurrentSlice");
    EXPECT_EQ(form->labelCurrentSlice->GetWidth(), 35);
    EXPECT_EQ(form->up->GetWidth(), LineHeight() / 2);
    EXPECT_EQ(form->up->GetHeight(), LineHeight() / 2 - 1);
    // Each arrow is a pixel short of half a line in height, and the gap of 2 makes up for it, so
    // the pair fills about one line.
    EXPECT_EQ(form->down->GetTop(), form->up->GetBottom() + 2);
    EXPECT_EQ(form->up->GetLeft(), form->labelCurrentSlice->GetRight() + 4);
    EXPECT_EQ(form->buttonEnable->GetLeft(), form->up->GetRight() + 24);
    EXPECT_EQ(form->clearArea->GetLeft(), form->buttonEnable->GetRight() + 24);
    EXPECT_EQ(form->submitButton->GetLeft(), form->clearArea->GetRight() + 4);
    EXPECT_EQ(form->buttonChangeColor->GetLeft(), form->submitButton->GetRight() + 4);
    // The buttons have different classes, so each pointer is converted to the common base to fit
    // into one list.
    for (const std::shared_ptr<Control>& button :
         {std::shared_ptr<Control>(form->buttonEnable), std::shared_ptr<Control>(form->clearArea),
          std::shared_ptr<Control>(form->submitButton), std::shared_ptr<Control>(form->buttonChangeColor)}) {
        EXPECT_EQ(button->GetWidth(), 4 * LineHeight()) << button->name;
        EXPECT_EQ(button->GetTop(), form->buttonEnable->GetTop()) << button->name;
    }
}

// Separates the flag in the settings from the toggle that displays it: Show and the close box
// write the flag, and Update copies it to the toggle.
TEST_F(AreaOfInterestFormTest, ShowingAndHidingTheStripDriveAreaDrawing) {
    PutChest(false);
    form->Show(true);
    EXPECT_TRUE(AreaDrawingOn());
    form->Update();
    EXPECT_TRUE(form->buttonEnable->IsChecked());
    // Changes the flag behind the form's back, as other code could, to show that the toggle takes
    // its state from there.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.EnabledAOI = false; });
    form->Update();
    EXPECT_FALSE(form->buttonEnable->IsChecked()) << "the toggle follows the live flag";
    // The strip is already visible and its toggle is off, yet Show must turn drawing on again at
    // once, without an Update.
    form->Show(true);
    EXPECT_TRUE(AreaDrawingOn()) << "whatever the toggle showed";
    // Emits the click signal with the button as its sender, which runs the connected slots without
    // any mouse handling.
    form->closeBox->click(form->closeBox);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(AreaDrawingOn());
}

TEST_F(AreaOfInterestFormTest, TheLabelShowsTheSliceWithoutTheFirstSliceNumberAndTheArrowsStep) {
    form->Show(true);
    form->Update();
    // Update has run once already, so the arrows are wired only when it finds a body area.
    EXPECT_TRUE(form->up->click.empty()) << "no body area: nothing wired";
    const std::shared_ptr<BodyArea> area = PutChest(false);
    // SliceToZ(2) puts the click on slice 2, while the number with the first slice included is 2 +
    // 1 = 3. The label must show 2.
    area->SetClickPosition(glm::dvec4(0.0, 0.0, area->SliceToZ(2), 1.0));
    form->Update();
    ASSERT_EQ(area->GetCurrentSlice(), 2);
    EXPECT_EQ(area->GetCurrentSliceIndex(), 3);
    EXPECT_EQ(form->labelCurrentSlice->GetText(), "2");
    form->down->click(form->down);
    // The click changes only the body area; the label gets the new number in the next Update.
    form->Update();
    EXPECT_EQ(form->labelCurrentSlice->GetText(), std::to_string(area->GetCurrentSlice()));
    EXPECT_EQ(area->GetCurrentSliceIndex(), 2) << "back to the previous scan slice";
    form->up->click(form->up);
    EXPECT_EQ(area->GetCurrentSliceIndex(), 3);
    // A click while the body area is gone does nothing.
    synk->ReplaceScene(nullptr, volumes);
    // The test still holds the area, so a slot that had kept it would step it away from 3.
    form->up->click(form->up);
    EXPECT_EQ(area->GetCurrentSliceIndex(), 3);
}

// "New" clears the areas and hides both the report and the viewer, and it also causes another
// check, which must find nothing to report.
TEST_F(AreaOfInterestFormTest, NewClearsTheAreasAndHidesTheReportAndTheViewer) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    Outline(*area, 62, 98, 40, 100, 48);
    // Runs the check that finishing the outline posted, so that it cannot be mistaken for the one
    // that follows "New".
    DrainWorker();
    ASSERT_EQ(area->GetAreasOfInterest().GetElements().size(), 1u);
    // Finishing the outline has already hidden the report, so the count starts again before the
    // click.
    report.hides = 0;
    form->clearArea->click(form->clearArea);
    EXPECT_TRUE(area->GetAreasOfInterest().GetElements().empty());
    EXPECT_EQ(viewerHides, 1);
    // A lower bound, because the check that follows may hide the report as well.
    EXPECT_GE(report.hides, 1);
    DrainWorker();
    EXPECT_TRUE(report.shown.empty()) << "the following check finds nothing";
}

// The same button opens and closes the colour form, so the third click leaves it open for the
// pick.
TEST_F(AreaOfInterestFormTest, ColorOpensTheColourFormAndAgainClosesItAndThePickReachesTheBodyArea) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    ASSERT_TRUE(TheColorForm->IsHidden());
    form->buttonChangeColor->click(form->buttonChangeColor);
    EXPECT_FALSE(TheColorForm->IsHidden());
    form->buttonChangeColor->click(form->buttonChangeColor);
    EXPECT_TRUE(TheColorForm->IsHidden());
    form->buttonChangeColor->click(form->buttonChangeColor);
    TheColorForm->SetExample(Color(10, 200, 30, 255));
    // Saving is what delivers the colour. It must arrive in two places, the area drawing of the
    // current body area and the settings.
    TheColorForm->saveButton->click(TheColorForm->saveButton);
    EXPECT_EQ(area->GetAreaOfInterestDrawing().GetColor(), Color(10, 200, 30, 255));
    EXPECT_EQ(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.AreaOfInterestColor; }),
              Color(10, 200, 30, 255));
    // Sets the colour directly, the way in that needs no colour form.
    form->SetAreaColor(Color(1, 2, 3, 255));
    EXPECT_EQ(area->GetAreaOfInterestDrawing().GetColor(), Color(1, 2, 3, 255));
}

// Follows one check from start to finish. The part on the calling thread only hides the report;
// finding the structures waits until the test runs the worker's task by name.
TEST_F(AreaOfInterestFormTest, AFinishedOutlineReportsTheStructuresItCrossesWhileTheProgressFormShows) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    Outline(*area, 62, 98, 40, 100, 48);
    EXPECT_EQ(report.hides, 1) << "the report hides at once, on the thread that finished the outline";
    EXPECT_TRUE(report.shown.empty()) << "the check runs on the worker";
    RunWorkerTask("AreaOfInterestForm::AreaCreatedCallback");
    ASSERT_EQ(report.shown.size(), 1u);
    // The vectors are compared element by element, so the order of the structures matters as well
    // as the set.
    EXPECT_EQ(report.shown.front(), (std::vector<std::int32_t>{LeftLung, RightLung, Heart, Aorta}));
    // Noted by the report at the moment it was shown, because the progress form is already gone
    // when RunWorkerTask returns.
    EXPECT_TRUE(report.progressShownMeanwhile);
    EXPECT_EQ(report.progressMessage, "Checking QUV Tool Intersections...");
    EXPECT_FALSE(FindProgressForm()) << "the progress form leaves with the check";
    // "Report" checks again.
    form->submitButton->click(form->submitButton);
    RunWorkerTask("AreaOfInterestForm::AreaCreatedCallback");
    // report.shown collects every answer, so one from the outline and one from "Report" make 2.
    EXPECT_EQ(report.shown.size(), 2u);
}

TEST_F(AreaOfInterestFormTest, AnOutlineThatMeetsNothingLeavesTheReportHidden) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    // A square of 3 by 3 units near the corner of the template, where no structure lies.
    Outline(*area, 1, 4, 1, 4, 2);
    RunWorkerTask("AreaOfInterestForm::AreaCreatedCallback");
    EXPECT_TRUE(report.shown.empty());
    EXPECT_EQ(report.hides, 2) << "hidden at once and again for the empty answer";
}

TEST_F(AreaOfInterestFormTest, AStructureFromTheMenuIsShownAndItsOverlapsReported) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    // The tool query needs a scan volume set.
    area->SetScanVolumes(volumes);
    Element* heart = Element::Find(Heart);
    ASSERT_TRUE(heart);
    // With everything hidden first, the heart can be in the shown list below only because
    // CustomQUVTool put it there.
    Element::HideAll();
    form->CustomQUVTool(heart);
    EXPECT_EQ(report.hides, 1);
    EXPECT_NE(std::find(Element::GetShownList().begin(), Element::GetShownList().end(), heart),
              Element::GetShownList().end());
    // The menu's check is posted under its own task name and has its own progress message, unlike
    // the check of a finished outline.
    RunWorkerTask("AreaOfInterestForm::CustomQUVTool");
    // Taken back before the assertions, since a failing ASSERT leaves the test at once and would
    // skip it.
    area->SetScanVolumes(nullptr);
    ASSERT_EQ(report.shown.size(), 1u);
    // Only the heart itself is required; which neighbours overlap it is left open.
    EXPECT_NE(std::find(report.shown.front().begin(), report.shown.front().end(), Heart),
              report.shown.front().end());
    EXPECT_EQ(report.progressMessage, "Calculating QUV Tool Intersections...");
    EXPECT_FALSE(FindProgressForm());
    // Without a structure nothing is posted.
    form->CustomQUVTool(nullptr);
    // DrainWorker returns the tasks it found, so an empty result proves that nothing was posted.
    EXPECT_TRUE(DrainWorker().empty());
}

TEST_F(AreaOfInterestFormTest, ACheckWhileOneRunsReturnsAtOnce) {
    const std::shared_ptr<BodyArea> area = PutChest(true);
    Outline(*area, 62, 98, 40, 100, 48);
    int nested = 0;
    // The hook runs while the report is being shown, when the outer check has not yet returned, so
    // a check started from here is truly nested.
    report.whileShowing = [&] {
        ++nested;
        // Only the first showing starts a nested check. If the guard failed, the count would end
        // at 2 and the test would fail instead of recursing without end.
        if (nested == 1) form->CheckIntersections();
    };
    RunWorkerTask("AreaOfInterestForm::AreaCreatedCallback");
    EXPECT_EQ(report.shown.size(), 1u) << "the nested check returned before computing";
    // The guard is cleared afterwards.
    form->CheckIntersections();
    // A guard left set would keep this at 1. The hook runs again here, but nested is now 2, so it
    // starts nothing.
    EXPECT_EQ(report.shown.size(), 2u);
}

// Both entry points are called directly. The outline callback still hides the report but posts no
// check, and "New" returns before it reaches the viewer.
TEST_F(AreaOfInterestFormTest, WithoutABodyAreaTheReportOnlyHides) {
    form->AreaCreatedCallback();
    EXPECT_EQ(report.hides, 1);
    EXPECT_TRUE(DrainWorker().empty());
    form->OnClearClicked();
    EXPECT_EQ(viewerHides, 0);
}

}  // namespace

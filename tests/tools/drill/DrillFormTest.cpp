// The drill probe: its picks drawn as spheres and a capsule with the length
// in the title, "New" (also with equal ends), the radius, the exclusive
// toggles and their instructions, and "Report": the message without both
// ends, the check on the OpenGL worker with its progress form, the report
// for a probe through the tiny phantom's heart and for one through nothing,
// and a request while one runs.
#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>
#include <glm/common.hpp>
#include <vtkBoundingBox.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/text/VectorText.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "tools/drill/DrillForm.h"
#include "tools/support/ChestToolFixture.h"

namespace {

using tooltest::ChestToolFixture;
using tooltest::Heart;
using tooltest::HeartCentre;

// Each test gets a new form under root and its own count starting at zero. SetUp here puts in no
// body area, so a test that needs one calls PutChest itself before it picks points.
class DrillFormTest : public ChestToolFixture {
protected:
    DrillFormTest() : ChestToolFixture(DrillForm::ProgressFormName) {}

    void SetUp() override {
        ChestToolFixture::SetUp();
        form = std::make_shared<DrillForm>("DrillForm", 200, 300, 100, 100);
        root->AddChild(form);
        // Connected after the form is built, so changes fired during its construction are not
        // counted. The slot writes to this fixture, which is why TearDown must cut the connection.
        changes = BodyArea::DrillToolChanged().connect([this] { ++drillChanges; });
    }
    void TearDown() override {
        // The signal is reached through BodyArea and not through the form, so resetting the form
        // would not end the connection. Both go before the base fixture takes down what they were
        // built on.
        changes.disconnect();
        form.reset();
        ChestToolFixture::TearDown();
    }

    // The drill region's mesh bounds in template space; false without one.
    bool RegionBox(double box[6]) const {
        const std::shared_ptr<BodyArea> area = synk->GetBodyArea();
        Element* region = area ? area->GetDrillRegion() : nullptr;
        // A region counts as drawn only if it has a mesh and is also listed among the area's
        // custom objects. On false the box stays unwritten, so callers must check the result
        // before they read it.
        if (!region || !region->GetObject() || !area->GetCustomObjects().Contains(region->GetUid())) return false;
        // VTK orders the six values as low and high per axis: x in 0 and 1, y in 2 and 3, z in 4
        // and 5.
        region->GetObject()->GetBounds().GetBounds(box);
        return true;
    }

    std::shared_ptr<DrillForm> form;
    boost::signals2::scoped_connection changes;
    int drillChanges = 0;
};

// Origin and destination 42.5 apart, both inside the chest.
struct Ends {
    glm::dvec4 origin;
    glm::dvec4 destination;
};

// What the region should show once the steps are done; it also selects how the expected bounds and
// the destination's text are worked out.
enum class Drawn { Nothing, OriginSphere, Capsule };

struct DrillCase {
    const char* name;
    // Runs after the chest is in place and the old title is noted, so everything it does to the
    // form counts towards the expectations below.
    std::function<void(DrillForm&, const Ends&)> steps;
    Drawn drawn;
    const char* title;  // null: the title as it was
    // Whether the position label holds the point's text; if false it must be empty.
    bool originShown;
    bool destinationShown;
    // How often DrillToolChanged fires over all the steps together, not just for the last one.
    int regionChanges;
    // GoogleTest finds this by argument-dependent lookup and prints the name in messages in place
    // of the struct's raw bytes.
    friend void PrintTo(const DrillCase& c, std::ostream* os) { *os << c.name; }
};

void PickBoth(DrillForm& f, const Ends& e) {
    f.SetOrigin(e.origin);
    f.SetDestination(e.destination);
}

// The counts add up step by step: an origin alone fires 1, a different destination 3 more (4), a
// radius change with both ends set another 3 (7). "New" fires 1, so both ends, "New" and an origin
// make 4 + 1 + 1 = 6. A destination equal to the origin fires none.
const DrillCase DrillCases[] = {
    {"OriginOnlyIsOneBlueSphere", [](DrillForm& f, const Ends& e) { f.SetOrigin(e.origin); }, Drawn::OriginSphere,
     nullptr, true, false, 1},
    // Two spheres, then the capsule that replaces them.
    {"BothEndsAreACapsuleWithTheLength", PickBoth, Drawn::Capsule, "Length: 42.500000", true, true, 4},
    {"ADestinationEqualToTheOriginDrawsNothingNew",
     [](DrillForm& f, const Ends& e) {
         f.SetOrigin(e.origin);
         // The second end is stored and its label filled although nothing is drawn for it, so the
         // count stays at 1 and the title is unchanged.
         f.SetDestination(e.origin);
     },
     Drawn::OriginSphere, nullptr, true, true, 1},
    {"ARadiusChangeRedrawsTheCapsule",
     [](DrillForm& f, const Ends& e) {
         PickBoth(f, e);
         f.radiusSlider->SetPosition(0.6f, true);
     },
     Drawn::Capsule, "Length: 42.500000", true, true, 7},
    {"NewClearsTextsAndRegionAndALaterOriginDrawsItsSphereOnly",
     [](DrillForm& f, const Ends& e) {
         PickBoth(f, e);
         f.resetButton->click(f.resetButton);
         // Checked within the step because the SetOrigin that follows fills the origin's label
         // again. "New" leaves the title alone, so the old length is still expected at the end.
         EXPECT_TRUE(f.originPositionLabel->GetText().empty());
         EXPECT_TRUE(f.destinationPositionLabel->GetText().empty());
         f.SetOrigin(e.origin);
     },
     Drawn::OriginSphere, "Length: 42.500000", true, false, 6},
    {"NewWithEqualEndsAlsoClearsTheRegion",
     [](DrillForm& f, const Ends& e) {
         f.SetOrigin(e.origin);
         f.SetDestination(e.origin);
         f.resetButton->click(f.resetButton);
     },
     Drawn::Nothing, nullptr, false, false, 2},
};

// Joins the form fixture with the table, so each row runs with a SetUp and TearDown of its own.
class DrillCaseTest : public DrillFormTest, public ::testing::WithParamInterface<DrillCase> {};

TEST_P(DrillCaseTest, DrawsWhatTheEndsAndTheButtonsAskFor) {
    const DrillCase& c = GetParam();
    const std::shared_ptr<BodyArea> area = PutChest(false);
    const glm::dvec4 origin = World(HeartCentre);
    // The offset has w = 0, so the sum keeps the origin's w. The ends differ by 42.5 along world
    // z, which is the length expected in the title.
    const Ends ends{origin, origin + glm::dvec4(0.0, 0.0, 42.5, 0.0)};
    const String titleBefore = form->GetText();
    c.steps(*form, ends);

    EXPECT_EQ(drillChanges, c.regionChanges);
    EXPECT_EQ(form->GetText(), c.title ? String(c.title) : titleBefore);
    EXPECT_EQ(form->originPositionLabel->GetText(), c.originShown ? PointText(glm::dvec3(ends.origin)) : String());
    // With one sphere and a destination shown, the row has passed the origin as destination, so
    // the origin's text is expected there.
    EXPECT_EQ(form->destinationPositionLabel->GetText(),
              c.destinationShown ? PointText(glm::dvec3(c.drawn == Drawn::Capsule ? ends.destination : ends.origin))
                                 : String());
    double box[6];
    const bool drawn = RegionBox(box);
    // An assertion, not an expectation, because box is uninitialised when RegionBox returns false.
    ASSERT_EQ(drawn, c.drawn != Drawn::Nothing);
    if (!drawn) return;
    const double r = form->radius;
    // The picks are in world space but the mesh bounds are in template space, so both ends are
    // converted before they are compared.
    const glm::dvec3 o(area->WorldToTemplate(ends.origin));
    const glm::dvec3 d(area->WorldToTemplate(ends.destination));
    // Taken per axis, since either end may be the lower one on an axis after the conversion. The
    // box around a capsule is the box around its two ends, widened by the radius on all sides.
    const glm::dvec3 low = c.drawn == Drawn::Capsule ? glm::min(o, d) : o;
    const glm::dvec3 high = c.drawn == Drawn::Capsule ? glm::max(o, d) : o;
    // The facets lie a little inside the radius.
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box[2 * axis], low[axis] - r, 0.1 * r) << "axis " << axis;
        EXPECT_NEAR(box[2 * axis + 1], high[axis] + r, 0.1 * r) << "axis " << axis;
    }
    if (c.drawn == Drawn::OriginSphere) EXPECT_EQ(area->GetDrillRegion()->GetColor(), DrillForm::OriginColor);
}

// The row's name becomes part of the test's name, so names must be unique and may hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, DrillCaseTest, ::testing::ValuesIn(DrillCases),
                         [](const ::testing::TestParamInfo<DrillCase>& info) { return std::string(info.param.name); });

TEST_F(DrillFormTest, ARadiusChangeMovesTheRadiusAndTheCapsuleGrowsWithIt) {
    PutChest(false);
    const glm::dvec4 origin = World(HeartCentre);
    form->SetOrigin(origin);
    form->SetDestination(origin + glm::dvec4(10.0, 0.0, 0.0, 0.0));
    double before[6], after[6];
    ASSERT_TRUE(RegionBox(before));
    // The slider's lowest position does not give a zero radius but 0.005, so the capsule still has
    // a mesh to measure.
    form->radiusSlider->SetPosition(0.0f, true);
    EXPECT_FLOAT_EQ(form->radius, 0.005f);
    ASSERT_TRUE(RegionBox(after));
    // Compares the y extents. Both ends stay where they were, so a smaller extent can only come
    // from the radius.
    EXPECT_LT(after[3] - after[2], before[3] - before[2]) << "a thinner probe";
}

TEST_F(DrillFormTest, TheTogglesAreExclusiveAndTheInstructionsNameTheNextStep) {
    PutChest(false);
    EXPECT_FALSE(form->originButton->IsChecked());
    EXPECT_FALSE(form->destinationButton->IsChecked());
    EXPECT_EQ(form->instructionsLabel->GetText(), "");
    // Checking one toggle has to uncheck the other and replace the text. The order origin,
    // destination, origin tests the switch in both directions.
    form->originButton->Check(true);
    EXPECT_EQ(form->instructionsLabel->GetText(), "Please select a location for the origin of the probe.");
    form->destinationButton->Check(true);
    EXPECT_FALSE(form->originButton->IsChecked());
    EXPECT_EQ(form->instructionsLabel->GetText(), "Please select a location for the destination of the probe.");
    form->originButton->Check(true);
    EXPECT_FALSE(form->destinationButton->IsChecked());
    EXPECT_EQ(form->instructionsLabel->GetText(), "Please select a location for the origin of the probe.");
    // The destination's label acts on the toggle as it stands: off, so the
    // next step is the report.
    form->destinationLabel->click(form->destinationLabel);
    // The click on the label changes the instructions but leaves the origin's toggle checked.
    EXPECT_TRUE(form->originButton->IsChecked());
    EXPECT_EQ(form->instructionsLabel->GetText(), "Please click Report to pull up the intersections.");
}

TEST_F(DrillFormTest, TheRowsLineUpBelowTheInstructions) {
    EXPECT_EQ(form->instructionsLabel->GetWidth(), 400);
    // Tops grow downwards, so a smaller value means a row further up the form.
    EXPECT_LT(form->instructionsLabel->GetTop(), form->originLabel->GetTop());
    EXPECT_EQ(form->originPositionLabel->GetLeft(), form->destinationPositionLabel->GetLeft());
    EXPECT_EQ(form->originButton->GetLeft(), form->destinationButton->GetLeft());
    EXPECT_LT(form->originLabel->GetTop(), form->destinationLabel->GetTop());
    EXPECT_LT(form->destinationLabel->GetTop(), form->radiusLabel->GetTop());
    EXPECT_LT(form->radiusLabel->GetTop(), form->resetButton->GetTop());
    EXPECT_EQ(form->drillButton->GetTop(), form->resetButton->GetTop());
    EXPECT_GT(form->drillButton->GetLeft(), form->resetButton->GetLeft());
}

TEST_F(DrillFormTest, APickTakesTheEndOfTheCheckedToggleOnly) {
    form->Show(true);
    const glm::dvec4 point(12.7, -3.2, 0.5, 1.0);
    // The same event goes through all three picks. The two refused ones must leave it unconsumed,
    // or the last check would prove nothing.
    MouseEventArgs e = widgettest::Click(0, 0);
    form->OnPickOrigin(e, point);
    EXPECT_FALSE(e.consumed) << "the toggle is off";
    form->originButton->Check(true);
    form->OnPickDestination(e, point);
    EXPECT_FALSE(e.consumed);
    form->OnPickOrigin(e, point);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(form->GetOrigin(), point);
    // The text cuts the decimals towards zero: 12.7 gives 12 where rounding would give 13, and
    // -3.2 gives -3 where rounding down would give -4.
    EXPECT_EQ(form->originPositionLabel->GetText(), "(12, -3, 0)");
    EXPECT_EQ(form->GetDestination(), glm::dvec4(0.0)) << "without a body area the points are still stored";
}

TEST_F(DrillFormTest, TheRadiusLabelShowsTheRadiusWhileABodyAreaExists) {
    form->Show(true);
    // The label's text is brought up to date by Update, so each change is followed by a call
    // before the text is read.
    form->Update();
    EXPECT_EQ(form->radiusLabel->GetText(), "Radius: ");
    PutChest(false);
    form->Update();
    EXPECT_EQ(form->radiusLabel->GetText(), "Radius (5.000000 mm):");
    EXPECT_LE(form->radiusLabel->GetLines().size(), 1u) << "on one line";
    form->radiusSlider->SetPosition(1.0f, true);
    form->Update();
    EXPECT_EQ(form->radiusLabel->GetText(), "Radius (15.000000 mm):");
    EXPECT_LE(form->radiusLabel->GetLines().size(), 1u) << "the widest text on one line too";
}

TEST_F(DrillFormTest, AReportWithAnEndMissingShowsTheMessageAndPostsNothing) {
    PutChest(false);
    form->SetOrigin(World(HeartCentre));
    form->drillButton->click(form->drillButton);
    EXPECT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Drill Tool");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(), "Please select an origin and a destination before requesting a report.");
    // An empty queue shows that the click stopped at the message and left no check waiting for the
    // worker.
    EXPECT_TRUE(DrainWorker().empty());
}

TEST_F(DrillFormTest, AReportThroughTheHeartHandsTheReportTheHeartWhileTheProgressFormShows) {
    PutChest(true);
    const glm::dvec4 origin = World(HeartCentre);
    // Set directly, not through the slider, and before the picks, so the probe is drawn with this
    // radius from the start.
    form->radius = 2.0f;
    form->SetOrigin(origin);
    form->SetDestination(World(HeartCentre + glm::dvec3(2.0, 0.0, 0.0)));
    form->drillButton->click(form->drillButton);
    EXPECT_TRUE(report.shown.empty()) << "the check runs on the worker";
    // The click only posts the check. This runs the posted task by its name, after which the
    // report can be examined.
    RunWorkerTask("DrillForm::OnDrillButton");
    ASSERT_EQ(report.shown.size(), 1u);
    EXPECT_NE(std::find(report.shown.front().begin(), report.shown.front().end(), Heart), report.shown.front().end());
    EXPECT_TRUE(report.progressShownMeanwhile);
    EXPECT_EQ(report.progressMessage, "Checking Drill Tool Intersections...");
    EXPECT_GE(report.hides, 1) << "the old report goes first";
    EXPECT_FALSE(FindProgressForm()) << "the progress form leaves with the check";
}

TEST_F(DrillFormTest, AReportThroughNothingHidesTheReport) {
    PutChest(true);
    form->radius = 1.0f;
    form->SetOrigin(World(glm::dvec3(2.0, 2.0, 2.0)));
    form->SetDestination(World(glm::dvec3(4.0, 2.0, 2.0)));
    form->drillButton->click(form->drillButton);
    RunWorkerTask("DrillForm::OnDrillButton");
    EXPECT_TRUE(report.shown.empty());
    EXPECT_EQ(report.hides, 2) << "hidden before the check and for its empty answer";
}

TEST_F(DrillFormTest, ARequestWhileOneRunsIsDropped) {
    PutChest(true);
    form->radius = 2.0f;
    form->SetOrigin(World(HeartCentre));
    form->SetDestination(World(HeartCentre + glm::dvec3(2.0, 0.0, 0.0)));
    int nested = 0;
    // Called while the report is being shown, so the request inside it arrives before the outer
    // check has returned. The counter limits this to the first showing: the later call raises it
    // to 2 and asks for nothing more.
    report.whileShowing = [&] {
        if (++nested == 1) form->CheckDrillIntersections();
    };
    // Called directly and not through the button, so outer and nested requests share one call
    // stack. Had the nested one run too, two reports would have been shown by the next line.
    form->CheckDrillIntersections();
    EXPECT_EQ(report.shown.size(), 1u) << "the nested request returned at once";
    form->CheckDrillIntersections();
    EXPECT_EQ(report.shown.size(), 2u) << "the flag is cleared afterwards";
}

}  // namespace

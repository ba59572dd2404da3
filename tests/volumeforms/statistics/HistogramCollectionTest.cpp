// The dose-volume plot's data and mouse: the selected record, the texts it
// labels its axes and its read-out with, the probe under the mouse (dose 0
// at the plot's left edge, the maximum at its right edge, shared by curves,
// labels and probe), a dose range of zero width, and what a move, a
// click and a released drag do.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "platform/input/Cursors.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/HistogramCollection.h"
#include "volumeforms/statistics/StatisticsState.h"

namespace {

// Both the plot's bounds and the event helper At use this left edge, so a plot-area x stays right
// if the value changes.
constexpr int PlotLeft = 20;

// Converts the plot's String labels to std::string, so whole lists can be compared with plain
// literals and mismatches print readably.
std::vector<std::string> Texts(const std::vector<String>& texts) { return {texts.begin(), texts.end()}; }

// Mode, selection and highlights live outside the plot and would carry over from one test to the
// next. SetUp and TearDown therefore both put the mode back to cumulative and the selection back
// to null, and TearDown also clears the highlights.
class HistogramCollectionFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        plot = std::make_shared<HistogramCollection>("HistogramView");
        root->AddChild(plot);
        // The x values in the tests count on this width: plot-area x 100 is a quarter of the way
        // across, 200 half and 300 three quarters. Only PlotCounts sets another width.
        SetPlotSize(400, 200);
        structure = Element::FindOrCreate(4400101);
        other = Element::FindOrCreate(4400102);
        HistogramMode = HistogramModes::Cumulative;
        StatisticsSelection = nullptr;
    }
    void TearDown() override {
        HistogramMode = HistogramModes::Cumulative;
        StatisticsSelection = nullptr;
        Element::ClearHighlights(false);
        // The root and the fixture each hold the plot. Both let go of it here, while the base
        // fixture is still set up.
        root->ClearChildren();
        plot.reset();
        WidgetFixture::TearDown();
    }
    // The control around a plot area of pw x ph.
    void SetPlotSize(int pw, int ph) { plot->SetBounds(20, PlotLeft, pw + 90, ph + 100); }
    // Fills only the cumulative map; a test that reads the differential curve sets that map on the
    // returned record.
    std::shared_ptr<DoseVolumeHistogram> Record(Element* element, std::map<double, double> cumulative) {
        auto record = std::make_shared<DoseVolumeHistogram>();
        record->structure = element;
        record->cumulative = std::move(cumulative);
        records.push_back(record);
        return record;
    }
    // An event at plot-area x, in the frame the handlers receive it in.
    static MouseEventArgs At(double plotX, std::int32_t type = MouseEventType::Move) {
        // Handlers get x in the frame of the control's parent, so the control's left edge and its
        // left margin are added to the plot-area x.
        MouseEventArgs e(PlotLeft + HistogramCollection::LeftMargin + plotX, 100, 0);
        e.type = type;
        return e;
    }

    std::shared_ptr<HistogramCollection> plot;
    Element* structure = nullptr;
    // A second structure, for records that must not match when the first one is selected.
    Element* other = nullptr;
    // The plot holds its records weakly: the fixture keeps them alive.
    std::vector<std::shared_ptr<DoseVolumeHistogram>> records;
};

using PlotRecords = HistogramCollectionFixture;

TEST_F(PlotRecords, TheSelectedRecordIsTheFirstLiveOneOfTheSelection) {
    auto gone = Record(structure, {{1.0, 1.0}});
    auto first = Record(structure, {{2.0, 1.0}});
    auto second = Record(structure, {{3.0, 1.0}});
    auto unrelated = Record(other, {{4.0, 1.0}});
    // Without this the fixture's own pointer would keep the first record alive after the reset
    // below, and the search would go on finding it.
    records.clear();  // only the test's own pointers keep these
    plot->SetHistograms({unrelated, gone, first, second});
    EXPECT_EQ(plot->FindSelected(), nullptr);  // nothing selected
    StatisticsSelection = structure;
    EXPECT_EQ(plot->FindSelected(), gone);
    // Dropping the last owner expires the plot's weak entry. The search must step over it to the
    // next record of the same structure, and stop there although a third one also matches.
    gone.reset();
    EXPECT_EQ(plot->FindSelected(), first);
    StatisticsSelection = other;
    EXPECT_EQ(plot->FindSelected(), unrelated);
}

TEST_F(PlotRecords, AnEmptyListClearsTheSelectionAtTheNextUpdate) {
    StatisticsSelection = structure;
    auto record = Record(structure, {{1.0, 1.0}});
    plot->SetHistograms({record});
    // An update with a record in the list must leave the selection alone; this rules out an update
    // that clears it every time.
    plot->OnUpdate();
    EXPECT_EQ(StatisticsSelection.load(), structure);
    plot->SetHistograms({});
    // The selection is checked only after this update, so the test does not settle what it holds
    // between SetHistograms and OnUpdate.
    plot->OnUpdate();
    EXPECT_EQ(StatisticsSelection.load(), nullptr);
}

struct CountCase {
    std::string name;
    int plotWidth;
    int gridLines;
    int doseTicks;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Failures then show the case's name instead of raw bytes.
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from a test class, so the parameter comes in through
// WithParamInterface rather than TestWithParam.
class PlotCounts : public HistogramCollectionFixture, public ::testing::WithParamInterface<CountCase> {};

TEST_P(PlotCounts, GridLinesAndDoseTicksFollowThePlotWidth) {
    const CountCase& c = GetParam();
    SetPlotSize(c.plotWidth, 200);
    EXPECT_EQ(plot->PlotWidth(), c.plotWidth);
    EXPECT_EQ(plot->VerticalGridLineCount(), c.gridLines);
    EXPECT_EQ(plot->DoseTickCount(), c.doseTicks);
    EXPECT_EQ(int(plot->DoseTickLabels().size()), c.doseTicks);
}

// The numbers fit one grid line per 50 pixels and one dose tick per 45, plus the one at the left
// edge, with at least two of both. Width 90 gives 90 / 50 + 1 = 2 lines and 90 / 45 + 1 = 3 ticks
// in whole numbers; width 40 would give one of each and is raised to two.
INSTANTIATE_TEST_SUITE_P(Widths, PlotCounts,
                         ::testing::Values(CountCase{"Width40", 40, 2, 2}, CountCase{"Width49", 49, 2, 2},
                                           CountCase{"Width50", 50, 2, 2}, CountCase{"Width90", 90, 2, 3},
                                           CountCase{"Width100", 100, 3, 3}, CountCase{"Width400", 400, 9, 9}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return info.param.name; });

using PlotTexts = HistogramCollectionFixture;

// The range's minimum of 10 does not shift the labels, which start at 0. Exact halves go to the
// even digit: 6.75 becomes 6.8, but 20.25 becomes 20.2.
TEST_F(PlotTexts, DoseLabelsAreTheTickPositionsInDose) {
    plot->SetRanges(10.0, 60.0, 1.0);
    // 45 pixels of 400 are 6.75 Gy of a plot from dose 0 to 60 Gy.
    EXPECT_EQ(Texts(plot->DoseTickLabels()),
              (std::vector<std::string>{"0.0", "6.8", "13.5", "20.2", "27.0", "33.8", "40.5", "47.2", "54.0"}));
}

// Curves, dose labels and probe share one scale, from dose 0 at the plot's
// left edge to the range's maximum at its right edge, so every curve of the
// range lies inside the plot.
struct ScaleCase {
    const char* name;
    double minimum, maximum;
    double rightEdge;  // the dose at the right edge
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class PlotScale : public HistogramCollectionFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(PlotScale, CurvesLabelsAndProbeAgreeAndTheRangeFitsThePlot) {
    const ScaleCase& c = GetParam();
    plot->SetRanges(c.minimum, c.maximum, 1.0);
    EXPECT_DOUBLE_EQ(plot->DoseToX(0.0), 0.0);
    EXPECT_DOUBLE_EQ(plot->DoseToX(c.rightEdge), 400.0);
    EXPECT_LE(plot->DoseToX(c.maximum), 400.0) << "the range's top inside the plot";
    EXPECT_GE(plot->DoseToX(c.minimum), 0.0);
    const std::vector<String> labels = plot->DoseTickLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double x = 45.0 * double(i);
        // The label names the dose a curve puts under its tick (to the
        // label's tenth, a half rounded either way), and the probe there
        // reads that dose.
        EXPECT_NEAR(std::stod(std::string(labels[i])), x * c.rightEdge / 400.0, 0.0500001) << "tick " << i;
        // A round trip through the probe: at x = 45 with a right edge of 60, the move stores 45 /
        // 400 = 0.1125, which reads as dose 6.75, and DoseToX takes that back to 45.
        MouseEventArgs e = At(x);
        plot->OnMouseMove(e);
        EXPECT_NEAR(plot->DoseToX(plot->ProbedDose()), x, 1e-9) << "tick " << i;
    }
}

// The right edge is the maximum even for the zero-width range at 5, since the scale starts at dose
// 0. Only a maximum of 0 leaves nothing to divide by, and there the edge becomes 1.
INSTANTIATE_TEST_SUITE_P(Ranges, PlotScale,
                         ::testing::Values(ScaleCase{"From0To50", 0.0, 50.0, 50.0},
                                           ScaleCase{"From10To60", 10.0, 60.0, 60.0},
                                           ScaleCase{"From55To60", 55.0, 60.0, 60.0},
                                           ScaleCase{"From5To5", 5.0, 5.0, 5.0},
                                           ScaleCase{"From0To0", 0.0, 0.0, 1.0}),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(PlotTexts, VolumeLabelsAreARunningSumUpToTheTopValue) {
    HistogramMode = HistogramModes::Cumulative;
    EXPECT_EQ(Texts(plot->VolumeTickLabels()),
              (std::vector<std::string>{"0.0", "10.0", "20.0", "30.0", "40.0", "50.0", "60.0", "70.0", "80.0",
                                        "90.0", "100.0"}));
    EXPECT_EQ(plot->VolumeAxisTitle(), "Volume (%)");
    EXPECT_EQ(plot->Title(), "Cumulative Histogram");
    HistogramMode = HistogramModes::Differential;
    // The third argument is the top volume in cm^3. In differential mode 0.5 is 500 mm^3, split
    // into ten steps of 50; the cumulative labels above run to 100 percent without any range being
    // set.
    plot->SetRanges(0.0, 1.0, 0.5);
    EXPECT_EQ(Texts(plot->VolumeTickLabels()),
              (std::vector<std::string>{"0.0", "50.0", "100.0", "150.0", "200.0", "250.0", "300.0", "350.0",
                                        "400.0", "450.0", "500.0"}));
    EXPECT_EQ(plot->VolumeAxisTitle(), "Volume (mm^3)");
    EXPECT_EQ(plot->Title(), "Differential Histogram");
}

TEST_F(PlotTexts, AVolumeScaleOfZeroLabelsEveryDifferentialTickZero) {
    HistogramMode = HistogramModes::Differential;
    plot->SetRanges(0.0, 70.0, 0.0);
    // Ten steps of 0 still give all eleven labels.
    EXPECT_EQ(Texts(plot->VolumeTickLabels()), std::vector<std::string>(11, "0.0"));
}

using PlotProbe = HistogramCollectionFixture;

TEST_F(PlotProbe, HalfWayAcrossADoseRangeFrom10To60ReadsDose30) {
    plot->SetRanges(10.0, 60.0, 2.0);
    StatisticsSelection = structure;
    auto record = Record(structure, {{10.0, 1.0}, {20.0, 0.8}, {30.0, 0.6}, {60.0, 0.0}});
    // Dose 30 is a key of the cumulative map but lies between two keys here, so the two read-outs
    // cover an exact hit and an interpolation.
    record->differential = {{10.0, 0.2}, {40.0, 0.8}};
    plot->SetHistograms({record});
    MouseEventArgs e = At(200.0);
    plot->OnMouseMove(e);
    EXPECT_DOUBLE_EQ(plot->GetProbe(), 0.5);
    EXPECT_DOUBLE_EQ(plot->ProbedDose(), 30.0);
    EXPECT_DOUBLE_EQ(plot->DoseToX(plot->ProbedDose()), 200.0);
    EXPECT_EQ(plot->ProbeText(), "60.000% -> 30.000000");
    // No new move follows: the read-out is worked out from the stored probe and the current mode
    // at the time of the call.
    HistogramMode = HistogramModes::Differential;
    // 0.2 + 0.6 * 20 / 30 of 2 cm^3, in mm^3.
    EXPECT_EQ(plot->ProbeText(), "1200.000 mm^3 -> 30.000000");
}

TEST_F(PlotProbe, BelowTheKeysTheWholeVolumeAndAboveThemNoneIsRead) {
    plot->SetRanges(10.0, 60.0, 1.0);
    StatisticsSelection = structure;
    // The record is passed as a temporary, yet it outlives this statement because Record also
    // stores it in the fixture's list.
    plot->SetHistograms({Record(structure, {{10.0, 1.0}, {20.0, 0.5}, {30.0, 0.2}})});
    MouseEventArgs left = At(40.0);  // dose 6: every voxel receives at least it
    plot->OnMouseMove(left);
    EXPECT_EQ(plot->ProbeText(), "100.000% -> 6.000000");
    // The last key still holds 0.2, but past it the value drops to 0 instead of staying at 20
    // percent.
    MouseEventArgs right = At(320.0);  // dose 48
    plot->OnMouseMove(right);
    EXPECT_EQ(plot->ProbeText(), "0.000% -> 48.000000");
}

TEST_F(PlotProbe, WithoutASelectedRecordThereIsNoReadOut) {
    plot->SetHistograms({Record(other, {{10.0, 1.0}})});
    StatisticsSelection = structure;
    // The list holds a record, only not one of the selected structure, so the read-out is empty
    // rather than that of another structure.
    EXPECT_EQ(plot->ProbeText(), "");
}

TEST_F(PlotProbe, AZeroWidthRangeAt0MapsAsAWidthOfOne) {
    plot->SetRanges(0.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(plot->RightEdgeDose(), 1.0);
    EXPECT_DOUBLE_EQ(plot->DoseToX(0.5), 200.0);
    // Scaling by a width of 0 would put 0 / 0 into the labels, which prints as "nan".
    for (const String& label : plot->DoseTickLabels()) EXPECT_EQ(label.find("nan"), std::string::npos) << label;
    EXPECT_EQ(plot->DoseTickLabels()[1], "0.1");  // 45 / 400
    StatisticsSelection = structure;
    plot->SetHistograms({Record(structure, {{0.25, 1.0}, {0.75, 0.0}})});
    MouseEventArgs e = At(200.0);
    plot->OnMouseMove(e);
    // x = 200 is dose 0.5 on the widened scale, half way between the keys 0.25 and 0.75, so the
    // volume is half way from 1 to 0.
    EXPECT_EQ(plot->ProbeText(), "50.000% -> 0.500000");
}

using PlotMouse = HistogramCollectionFixture;

TEST_F(PlotMouse, AMoveClearsTheHighlightsSetsTheCrossAndStoresTheProbe) {
    platform::SetMouseCursor(0);
    Element::Highlight(structure, true, false);
    // Makes sure there is a highlight to clear; otherwise the checks after the move would pass
    // without proving anything.
    ASSERT_FALSE(Element::GetHighlightList().empty());
    MouseEventArgs e = At(100.0);
    plot->OnMouseMove(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_TRUE(Element::GetHighlightList().empty());
    // The flag on the element is kept apart from the highlight list, so both have to be cleared.
    EXPECT_FALSE(structure->highlighted);
    EXPECT_EQ(platform::GetMouseCursor(), 3);
    EXPECT_DOUBLE_EQ(plot->GetProbe(), 0.25);
}

TEST_F(PlotMouse, AConsumedMoveChangesNothing) {
    platform::SetMouseCursor(0);
    Element::Highlight(structure, true, false);
    MouseEventArgs e = At(100.0);
    e.consumed = true;
    plot->OnMouseMove(e);
    EXPECT_FALSE(Element::GetHighlightList().empty());
    EXPECT_EQ(platform::GetMouseCursor(), 0);
    // A new plot's probe is 0, so 0.25 here would mean that the consumed event had been stored.
    EXPECT_DOUBLE_EQ(plot->GetProbe(), 0.0);
}

struct ClickCase {
    std::string name;
    std::int32_t type;
    bool leftHeld;
    bool rightHeld;
    // Whether the handler takes the event: it then stores the probe and marks the event consumed,
    // otherwise it does neither.
    bool stores;
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class PlotClicks : public HistogramCollectionFixture, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PlotClicks, StoreTheProbeWithoutTheMoveEffects) {
    const ClickCase& c = GetParam();
    platform::SetMouseCursor(0);
    Element::Highlight(structure, true, false);
    MouseEventArgs e = At(300.0, c.type);
    e.leftButton = c.leftHeld;
    e.rightButton = c.rightHeld;
    // The handlers are called directly, so a case whose type has no branch here must fail instead
    // of passing with nothing called.
    switch (c.type) {
        case MouseEventType::LeftRelease: plot->OnLeftClick(e); break;
        case MouseEventType::RightRelease: plot->OnRightClick(e); break;
        case MouseEventType::LeftDrag: plot->OnLeftDrag(e); break;
        case MouseEventType::RightDrag: plot->OnRightDrag(e); break;
        default: FAIL();
    }
    EXPECT_EQ(e.consumed, c.stores);
    EXPECT_DOUBLE_EQ(plot->GetProbe(), c.stores ? 0.75 : 0.0);
    // Unlike a move, these events leave highlights and cursor as they were, whether or not the
    // probe is stored.
    EXPECT_FALSE(Element::GetHighlightList().empty());
    EXPECT_EQ(platform::GetMouseCursor(), 0);
}

// A drag event whose button is no longer down is the end of the drag, and only that one stores the
// probe: 300 / 400 = 0.75. While the button is held, the event stays unconsumed and the probe
// stays 0.
INSTANTIATE_TEST_SUITE_P(
    Events, PlotClicks,
    ::testing::Values(ClickCase{"LeftClick", MouseEventType::LeftRelease, false, false, true},
                      ClickCase{"RightClick", MouseEventType::RightRelease, false, false, true},
                      ClickCase{"ReleasedLeftDrag", MouseEventType::LeftDrag, false, false, true},
                      ClickCase{"ReleasedRightDrag", MouseEventType::RightDrag, false, false, true},
                      ClickCase{"HeldLeftDrag", MouseEventType::LeftDrag, true, false, false},
                      ClickCase{"HeldRightDrag", MouseEventType::RightDrag, false, true, false}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return info.param.name; });

}  // namespace

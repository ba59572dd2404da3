// What the dose-volume plot draws, read back from a screen larger than the
// test window: the empty plot, the curves of both modes and their colours,
// the dose ticks, a range above 0 kept inside the plot, the probe's guide
// line, a zero-width range, and a mode switch at the next frame. Each test
// saves its picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetFixture.h"
#include "volume/elements/Element.h"
#include "volumeforms/statistics/DoseVolumeHistogram.h"
#include "volumeforms/statistics/HistogramCollection.h"
#include "volumeforms/statistics/StatisticsState.h"

using testsupport::Rgba;

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kFrame{0, 0, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kHighlighted{25, 25, 255, 255};
const Rgba kProbe{128, 128, 128, 255};

bool Same(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string Text(const Rgba& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

class PlotDrawing : public widgettest::WidgetFixture {
protected:
    static constexpr int Left = 20, Top = 20;
    static constexpr int PW = 400, PH = 200;

    void SetUp() override {
        WidgetFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(600, 400);
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        plot = std::make_shared<HistogramCollection>("HistogramView");
        root->AddChild(plot);
        SetPlotSize(PW, PH);
        structure = Element::FindOrCreate(4400201);
        structure->SetColor(Color(255, 0, 0, 255));
        HistogramMode = HistogramModes::Cumulative;
        StatisticsSelection = nullptr;
        Control::SetMouseOver(nullptr);
    }
    void TearDown() override {
        HistogramMode = HistogramModes::Cumulative;
        StatisticsSelection = nullptr;
        Element::ClearHighlights(false);
        Control::SetMouseOver(nullptr);
        root->ClearChildren();
        plot.reset();
        screen.reset();
        WidgetFixture::TearDown();
    }
    void SetPlotSize(int pw, int ph) { plot->SetBounds(Top, Left, pw + 90, ph + 100); }
    // The plot holds its records weakly: the fixture keeps them alive.
    std::shared_ptr<DoseVolumeHistogram> Record(std::map<double, double> cumulative) {
        auto record = std::make_shared<DoseVolumeHistogram>();
        record->structure = structure;
        record->cumulative = std::move(cumulative);
        records.push_back(record);
        return record;
    }
    void Draw(const std::string& picture) {
        screen->Bind();
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        root->DrawGui();
        glDisable(GL_BLEND);
        pixels = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        testsupport::SaveReadBackPng(testsupport::PicturePath(picture + ".png"), GL::WindowWidth,
                                     GL::WindowHeight, pixels);
    }
    Rgba Pixel(int x, int y) const {
        const std::size_t i =
            (std::size_t(GL::WindowHeight - 1 - y) * std::size_t(GL::WindowWidth) + std::size_t(x)) * 4;
        return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // The pixel at plot-area position (x, y), y down from the plot's top.
    Rgba PlotPixel(int x, int y) const { return Pixel(Left + 80 + x, Top + 40 + y); }
    // Whether the colour shows within the radius of plot-area position (x, y).
    bool Near(int x, int y, const Rgba& colour, int radius = 1) const {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Same(PlotPixel(x + dx, y + dy), colour)) return true;
        return false;
    }
    // Dark runs along a plot-area row from x0 to x1: the ticks a row crosses.
    int DarkRuns(int y, int x0, int x1) const {
        int runs = 0;
        bool inRun = false;
        for (int x = x0; x < x1; ++x) {
            const Rgba c = PlotPixel(x, y);
            const bool dark = c.r < 100 && c.g < 100 && c.b < 100;
            if (dark && !inRun) ++runs;
            inRun = dark;
        }
        return runs;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
    std::shared_ptr<HistogramCollection> plot;
    Element* structure = nullptr;
    std::vector<std::uint8_t> pixels;
    std::vector<std::shared_ptr<DoseVolumeHistogram>> records;
};

TEST_F(PlotDrawing, AnEmptyPlotShowsTheFieldFrameGridAndTitleOnly) {
    Draw("dvh-empty");
    // The blue frame at the plot area's four corners.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {0, PH}, {PW, PH}, {PW, 0}})
        EXPECT_TRUE(Near(x, y, kFrame)) << x << "," << y;
    // The white field between grid lines, and a grid line a quarter of black on it.
    EXPECT_TRUE(Same(PlotPixel(25, 110), kWhite)) << Text(PlotPixel(25, 110));
    bool grid = false;
    for (int x = 149; x <= 151; ++x) {
        const Rgba c = PlotPixel(x, 110);
        grid = grid || (c.r > 185 && c.r < 197 && c.r == c.g && c.g == c.b);
    }
    EXPECT_TRUE(grid) << "no grid line at x = 150";
    // The title in the top margin.
    bool title = false;
    for (int y = Top + 15; y < Top + 40 && !title; ++y)
        for (int x = Left + 100; x < Left + 400 && !title; ++x) title = Pixel(x, y).r < 100;
    EXPECT_TRUE(title);
    // Nothing below the plot (ticks, labels, "Dose") or left of it.
    for (int y = PH + 2; y < PH + 58; ++y)
        for (int x = -78; x < PW + 8; ++x) ASSERT_TRUE(Same(PlotPixel(x, y), kWhite)) << x << "," << y;
    for (int y = 2; y < PH - 2; ++y)
        for (int x = -78; x < -2; ++x) ASSERT_TRUE(Same(PlotPixel(x, y), kWhite)) << x << "," << y;
}

TEST_F(PlotDrawing, DoseTicksFollowThePlotWidth) {
    plot->SetRanges(0.0, 50.0, 1.0);
    plot->SetHistograms({Record({{10.0, 1.0}})});
    for (const auto& [pw, ticks] : std::vector<std::pair<int, int>>{{40, 2}, {49, 2}, {90, 3}, {400, 9}}) {
        SetPlotSize(pw, PH);
        Draw("dvh-ticks-" + std::to_string(pw));
        EXPECT_EQ(DarkRuns(PH + 4, -3, pw + 10), ticks) << "plot width " << pw;
    }
}

TEST_F(PlotDrawing, ACumulativeCurveFallsFromTheTopAtItsFirstDoseToTheAxisAtItsLast) {
    plot->SetRanges(0.0, 50.0, 1.0);
    plot->SetHistograms({Record({{10.0, 0.8}, {30.0, 0.4}, {50.0, 0.1}})});
    Draw("dvh-cumulative");
    // x(10) = 80 from the top down to 0.8, x(50) = 400 from 0.1 down to the axis.
    EXPECT_TRUE(Near(80, 2, kRed)) << Text(PlotPixel(80, 2));
    EXPECT_TRUE(Near(80, 20, kRed));
    EXPECT_TRUE(Near(400, 190, kRed));
    EXPECT_TRUE(Near(400, PH - 1, kRed));
    EXPECT_FALSE(Near(60, 2, kRed, 3));
    EXPECT_TRUE(Near(240, 120, kRed));  // between 30 (0.4) and 50 (0.1): 0.25 at 40
}

TEST_F(PlotDrawing, AHighlightedStructuresCurveTurnsBlue) {
    plot->SetRanges(0.0, 50.0, 1.0);
    plot->SetHistograms({Record({{10.0, 0.8}, {50.0, 0.1}})});
    Element::Highlight(structure, false, false);
    Draw("dvh-highlighted");
    EXPECT_TRUE(Near(80, 20, kHighlighted)) << Text(PlotPixel(80, 20));
    EXPECT_FALSE(Near(80, 20, kRed, 3));
}

TEST_F(PlotDrawing, AModeSwitchChangesCurveTitleAndAxisAtTheNextFrame) {
    plot->SetRanges(0.0, 50.0, 1.0);
    auto record = Record({{10.0, 0.8}, {50.0, 0.1}});
    record->differential = {{20.0, 0.5}, {40.0, 0.5}};
    plot->SetHistograms({record});
    Draw("dvh-mode-cumulative");
    const std::vector<std::uint8_t> cumulative = pixels;
    EXPECT_TRUE(Near(80, 2, kRed));
    EXPECT_FALSE(Near(160, 100, kRed, 2));

    HistogramMode = HistogramModes::Differential;
    Draw("dvh-mode-differential");
    // The differential curve rises from the axis at x(20) = 160 to 0.5.
    EXPECT_TRUE(Near(160, PH - 1, kRed));
    EXPECT_TRUE(Near(160, 100, kRed)) << Text(PlotPixel(160, 100));
    EXPECT_FALSE(Near(80, 2, kRed, 2));
    // Title and volume axis changed in the margins.
    auto changedIn = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t i =
                    (std::size_t(GL::WindowHeight - 1 - y) * std::size_t(GL::WindowWidth) + std::size_t(x)) * 4;
                if (pixels[i] != cumulative[i]) return true;
            }
        return false;
    };
    EXPECT_TRUE(changedIn(Left + 100, Top + 10, Left + 450, Top + 38));    // the title
    EXPECT_TRUE(changedIn(Left + 30, Top + 40, Left + 70, Top + 40 + PH));  // the volume labels
    EXPECT_TRUE(changedIn(Left + 2, Top + 40, Left + 28, Top + 40 + PH));   // the turned axis title
}

// Doses 10 to 60: dose 0 at the left edge and 60 at the right one, so
// x(d) = d * 400 / 60. The curve ends on the right edge, not past it.
TEST_F(PlotDrawing, ARangeAbove0KeepsItsCurveInsideThePlot) {
    plot->SetRanges(10.0, 60.0, 1.0);
    plot->SetHistograms({Record({{10.0, 1.0}, {20.0, 0.8}, {30.0, 0.6}, {60.0, 0.0}})});
    Draw("dvh-range-above-0");
    // Dose 30 (0.6) at (200, 80); dose 20 (0.8) at (133, 40); dose 60 at the
    // bottom-right corner.
    EXPECT_TRUE(Near(200, 80, kRed)) << Text(PlotPixel(200, 80));
    EXPECT_TRUE(Near(133, 40, kRed)) << Text(PlotPixel(133, 40));
    EXPECT_TRUE(Near(67, 2, kRed)) << "the first dose at the top: " << Text(PlotPixel(67, 2));
    EXPECT_TRUE(Near(PW - 10, PH - 6, kRed, 2)) << Text(PlotPixel(PW - 10, PH - 6));
    // Right of the frame's right edge, no pixel of the curve.
    for (int y = -40; y < PH + 60; ++y)
        for (int x = PW + 2; x < GL::WindowWidth - Left - 80; ++x)
            ASSERT_FALSE(Same(PlotPixel(x, y), kRed)) << "curve past the right edge at " << x << "," << y;
}

TEST_F(PlotDrawing, TheGuideLineMeetsTheCurveAtTheProbedDose) {
    plot->SetRanges(10.0, 60.0, 1.0);
    plot->SetHistograms({Record({{10.0, 1.0}, {20.0, 0.8}, {30.0, 0.6}, {60.0, 0.0}})});
    StatisticsSelection = structure;
    MouseEventArgs e(Left + 80 + 200, Top + 100, 0);
    e.type = MouseEventType::Move;
    plot->OnMouseMove(e);
    Control::SetMouseOver(plot);
    Draw("dvh-probe");
    // Half way across reads dose 30, volume 0.6 at y = 80: the vertical
    // guide from the axis up to the curve, the horizontal one from the left
    // edge to it; the curve passes the point.
    EXPECT_TRUE(Near(200, 80, kRed)) << Text(PlotPixel(200, 80));
    EXPECT_TRUE(Near(200, 150, kProbe)) << Text(PlotPixel(200, 150));
    EXPECT_TRUE(Near(200, 90, kProbe));
    EXPECT_FALSE(Near(200, 60, kProbe)) << "the guide goes past the curve";
    EXPECT_TRUE(Near(100, 80, kProbe)) << Text(PlotPixel(100, 80));
    EXPECT_FALSE(Near(260, 80, kProbe));
    // The read-out's pale yellow box right above the point.
    bool box = false;
    for (int y = 50; y < 80 && !box; ++y)
        for (int x = 205; x < 300 && !box; ++x) box = Same(PlotPixel(x, y), Rgba{255, 255, 224, 255});
    EXPECT_TRUE(box);
}

TEST_F(PlotDrawing, ProbingRightOfTheLastKeyPutsTheGuideOnTheAxis) {
    plot->SetRanges(10.0, 60.0, 1.0);
    plot->SetHistograms({Record({{10.0, 1.0}, {30.0, 0.0}})});
    StatisticsSelection = structure;
    MouseEventArgs e(Left + 80 + 320, Top + 100, 0);  // dose 48
    e.type = MouseEventType::Move;
    plot->OnMouseMove(e);
    Control::SetMouseOver(plot);
    Draw("dvh-probe-right-of-keys");
    // Value 0: both guides lie on the dose axis, under the frame's bottom
    // edge, so none of their grey shows above it.
    for (int y = 0; y < PH - 2; ++y)
        for (int x = 0; x < PW; ++x) ASSERT_FALSE(Same(PlotPixel(x, y), kProbe)) << x << "," << y;
}

TEST_F(PlotDrawing, AZeroWidthRangeStillDrawsTheCurveAndTheAxes) {
    plot->SetRanges(0.0, 0.0, 1.0);
    plot->SetHistograms({Record({{0.25, 1.0}, {0.75, 0.0}})});
    Draw("dvh-zero-width");
    // Drawn as a range of width 1: 0.25 at x = 100, 0.75 at x = 300.
    EXPECT_TRUE(Near(100, 2, kRed)) << Text(PlotPixel(100, 2));
    EXPECT_TRUE(Near(200, 100, kRed)) << Text(PlotPixel(200, 100));
    EXPECT_EQ(DarkRuns(PH + 4, -3, PW + 10), 9);
}

}  // namespace

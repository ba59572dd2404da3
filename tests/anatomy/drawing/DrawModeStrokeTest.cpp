// The stroke operations of a drawing: adding points with gap filling, ending
// strokes, erasing with splits, the last stroke without repeats, copies.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/drawing/DrawMode.h"

namespace {

const Color Red(255, 0, 0, 255);

// Keeps the x coordinates alone, which is enough because the strokes compared through it run along
// the x axis.
std::vector<float> Xs(const DrawMode::Stroke& stroke) {
    std::vector<float> xs;
    for (const DrawMode::Point& p : stroke) xs.push_back(p.position.x);
    return xs;
}

// An empty stroke shows up as a 0, so the open stroke that follows EndStroke or an erasure is
// visible in the result.
std::vector<std::size_t> StrokeSizes(const DrawMode& drawing) {
    std::vector<std::size_t> sizes;
    for (const DrawMode::Stroke& s : drawing.GetStrokes()) sizes.push_back(s.size());
    return sizes;
}

// One stroke of points at x = 0, 1, ... count - 1 (1 apart: no filling).
DrawMode StrokeAlongX(int count) {
    // The stroke is left open, as EndStroke is not called: a further point would continue it. A
    // count of zero gives a drawing without strokes.
    DrawMode drawing;
    for (int i = 0; i < count; ++i) drawing.AddPoint({float(i), 0, 0}, Red, 2.0f);
    return drawing;
}

// The second point, added after a first one at the origin, and the x coordinates the stroke should
// then hold.
struct GapCase {
    std::string name;
    glm::vec3 second;
    std::vector<float> xs;
};

void PrintTo(const GapCase& c, std::ostream* out) { *out << c.name; }

class DrawModeGap : public testing::TestWithParam<GapCase> {};

}  // namespace

TEST_P(DrawModeGap, AddPointFillsOnlyGapsOfMoreThanThreeSteps) {
    DrawMode drawing;
    drawing.AddPoint({0, 0, 0}, Red, 2.0f);
    // Colour and size both differ from the first point's, so a filled point shows which of the two
    // it took them from.
    drawing.AddPoint(GetParam().second, Color(0, 0, 255, 128), 4.0f);
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(Xs(strokes[0]), GetParam().xs);
    // Filled points take the new point's colour and size.
    for (std::size_t i = 1; i < strokes[0].size(); ++i) {
        EXPECT_EQ(strokes[0][i].size, 4.0f);
        EXPECT_EQ(strokes[0][i].color, glm::dvec4(0, 0, 1, 128 / 255.0));
    }
}

// The expected values fit distance / 3 steps with a spacing of distance / (steps - 1). For 12 that
// is 4 steps spaced 12 / 3 = 4, giving 4, 8 and 12; for 9 it is 3 steps spaced 9 / 2 = 4.5. The
// last filled point falls on the new point, which is then added itself, hence the end twice. The
// infinite case can be compared as well, since infinity equals infinity.
INSTANTIATE_TEST_SUITE_P(
    Gaps, DrawModeGap,
    testing::Values(GapCase{"TwelveGivesFourAndTheEndTwice", {12, 0, 0}, {0, 4, 8, 12, 12}},
                    GapCase{"EightAddsNoIntermediate", {8, 0, 0}, {0, 8}},
                    GapCase{"NineIsThreeSteps", {9, 0, 0}, {0, 4.5f, 9, 9}},
                    GapCase{"ThirtyGivesTenSteps", {30, 0, 0},
                            {0, 30.0f / 9, 60.0f / 9, 10, 120.0f / 9, 150.0f / 9, 20, 210.0f / 9, 240.0f / 9, 30, 30}},
                    // Far beyond any body area: drawn as one straight piece.
                    GapCase{"AbsurdGapIsNotFilled", {1e9f, 0, 0}, {0, 1e9f}},
                    GapCase{"InfiniteGapIsNotFilled", {INFINITY, 0, 0}, {0, INFINITY}}),
    [](const testing::TestParamInfo<GapCase>& info) { return info.param.name; });

TEST(DrawModeStrokes, FirstPointStartsAStrokeWithItsColourAsFractions) {
    DrawMode drawing;
    // A new drawing has no stroke at all, not one empty stroke.
    EXPECT_TRUE(drawing.GetStrokes().empty());
    drawing.AddPoint({1, 2, 3}, Color(255, 51, 0, 255), 5.0f);
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_EQ(strokes[0].size(), 1u);
    EXPECT_EQ(strokes[0][0].position, glm::vec3(1, 2, 3));
    // The channels are divided by 255 in double precision: 51 / 255 rounds to the same double as
    // the literal 0.2, so exact comparison works.
    EXPECT_EQ(strokes[0][0].color, glm::dvec4(1.0, 0.2, 0.0, 1.0));
    EXPECT_EQ(strokes[0][0].size, 5.0f);
}

TEST(DrawModeStrokes, EndStrokeAddsOneEmptyStrokeOnlyAfterPoints) {
    DrawMode none;
    none.EndStroke();
    // Ending a stroke where there is none still leaves one empty stroke; the second call finds the
    // last stroke empty and adds nothing.
    EXPECT_EQ(StrokeSizes(none), (std::vector<std::size_t>{0}));
    none.EndStroke();
    EXPECT_EQ(StrokeSizes(none), (std::vector<std::size_t>{0}));

    DrawMode full = StrokeAlongX(3);
    full.EndStroke();
    EXPECT_EQ(StrokeSizes(full), (std::vector<std::size_t>{3, 0}));
    full.EndStroke();
    EXPECT_EQ(StrokeSizes(full), (std::vector<std::size_t>{3, 0}));
    // The next point goes into the new stroke, with no filling from the old.
    full.AddPoint({100, 0, 0}, Red, 2.0f);
    EXPECT_EQ(StrokeSizes(full), (std::vector<std::size_t>{3, 1}));
}

TEST(DrawModeStrokes, ClearRemovesEveryStroke) {
    DrawMode drawing = StrokeAlongX(4);
    drawing.EndStroke();
    drawing.Clear();
    EXPECT_TRUE(drawing.GetStrokes().empty());
    EXPECT_TRUE(drawing.GetLastStroke().empty());
}

TEST(DrawModeErase, MiddlePointSplitsTheStrokeInTwo) {
    DrawMode drawing = StrokeAlongX(5);
    // With radius 0.5 around x = 2 the neighbours at 1 and 3 are out of reach, so a single point
    // goes.
    drawing.SetEraserRadius(0.5f);
    drawing.Erase({2, 0, 0});
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(Xs(strokes[0]), (std::vector<float>{0, 1}));
    EXPECT_EQ(Xs(strokes[1]), (std::vector<float>{3, 4}));
    // Erasing leaves an empty stroke at the end, so the next point added does not continue the
    // piece before it.
    EXPECT_TRUE(strokes[2].empty());
}

TEST(DrawModeErase, FirstPointIsRemovedFromTheSameStroke) {
    DrawMode drawing = StrokeAlongX(5);
    drawing.SetEraserRadius(0.5f);
    drawing.Erase({0, 0, 0});
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    // Nothing lies before the first point, so no empty piece is left in front of the rest.
    EXPECT_EQ(Xs(strokes[0]), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(strokes[1].empty());
}

TEST(DrawModeErase, StrokeCutToOnePointDisappears) {
    DrawMode drawing = StrokeAlongX(2);
    drawing.SetEraserRadius(0.5f);
    drawing.Erase({1, 0, 0});
    // The one point left at x = 0 is dropped with its stroke; the 0 is the empty stroke at the
    // end.
    EXPECT_EQ(StrokeSizes(drawing), (std::vector<std::size_t>{0}));
}

TEST(DrawModeErase, PiecesSplitOffAreErasedInTheSamePass) {
    // An eraser of radius 1.5 at 5 over points at 0..9: the first hit (4)
    // splits off 5..9, whose 5 and 6 go in the same pass, leaving 0..3 and
    // 7..9.
    DrawMode drawing = StrokeAlongX(10);
    drawing.SetEraserRadius(1.5f);
    drawing.Erase({5, 0, 0});
    const std::vector<DrawMode::Stroke> strokes = drawing.GetStrokes();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(Xs(strokes[0]), (std::vector<float>{0, 1, 2, 3}));
    EXPECT_EQ(Xs(strokes[1]), (std::vector<float>{7, 8, 9}));
    EXPECT_TRUE(strokes[2].empty());
}

TEST(DrawModeErase, PointsAtTheRadiusStay) {
    DrawMode drawing = StrokeAlongX(3);
    drawing.SetEraserRadius(1.0f);
    drawing.Erase({0, 0, 0});
    // The comparison is strict: the point at x = 1 is exactly one radius away and stays, the one
    // at 0 goes.
    EXPECT_EQ(Xs(drawing.GetStrokes()[0]), (std::vector<float>{1, 2}));
}

TEST(DrawModeLastStroke, RepeatedPositionsAreSkipped) {
    DrawMode drawing;
    EXPECT_TRUE(drawing.GetLastStroke().empty());
    drawing.AddPoint({0, 0, 0}, Red, 2.0f);
    drawing.AddPoint({12, 0, 0}, Red, 2.0f);  // 0, 4, 8, 12, 12
    drawing.AddPoint({12, 1, 0}, Red, 2.0f);
    drawing.AddPoint({12, 1, 0}, Red, 2.0f);
    drawing.AddPoint({0, 0, 0}, Red, 2.0f);  // far: filled again
    const std::vector<glm::dvec3> last = drawing.GetLastStroke();
    // A lower bound, because the way back to the origin adds filled points as well. The checks by
    // index need the first five: 0, 4, 8, 12 with its repeat skipped, then (12, 1).
    ASSERT_GE(last.size(), 6u);
    EXPECT_EQ(last[3], glm::dvec3(12, 0, 0));
    EXPECT_EQ(last[4], glm::dvec3(12, 1, 0));
    for (std::size_t i = 1; i < last.size(); ++i) EXPECT_NE(last[i], last[i - 1]) << i;
    EXPECT_EQ(last.back(), glm::dvec3(0, 0, 0));

    drawing.EndStroke();
    // The last stroke is now the empty one that EndStroke added, not the one just finished.
    EXPECT_TRUE(drawing.GetLastStroke().empty());
}

TEST(DrawModeCopy, CopiesStrokesColourPointSizeAndEraserRadius) {
    DrawMode drawing = StrokeAlongX(3);
    drawing.SetColor(Color(1, 2, 3, 4));
    // 7 and 9 differ from the default 3, so a value left out of a copy would show.
    drawing.SetPointSize(7.0f);
    drawing.SetEraserRadius(9.0f);
    const DrawMode copy(drawing);
    DrawMode assigned;
    assigned = drawing;
    // Pointers, because a list of DrawMode values would make further copies and test those
    // instead.
    for (const DrawMode* d : std::initializer_list<const DrawMode*>{&copy, &assigned}) {
        EXPECT_EQ(d->GetStrokes(), drawing.GetStrokes());
        EXPECT_EQ(d->GetColor(), Color(1, 2, 3, 4));
        EXPECT_EQ(d->GetPointSize(), 7.0f);
        EXPECT_EQ(d->GetEraserRadius(), 9.0f);
    }
    // Independent afterwards.
    drawing.Clear();
    EXPECT_EQ(copy.GetStrokes().size(), 1u);
}

TEST(DrawModeCopy, NewDrawingTakesTheProcessWideColour) {
    // Holds only while the process-wide colour is untouched, which is why the default is set again
    // below, before the test ends.
    EXPECT_EQ(DrawMode().GetColor(), DefaultDrawingColor);
    EXPECT_EQ(DefaultDrawingColor, Color(255, 255, 0, 255));
    SetDrawingColor(Color(0, 128, 255, 255));
    EXPECT_EQ(DrawMode().GetColor(), Color(0, 128, 255, 255));
    SetDrawingColor(DefaultDrawingColor);
    const DrawMode fresh;
    EXPECT_EQ(fresh.GetPointSize(), 3.0f);
    EXPECT_EQ(fresh.GetEraserRadius(), 3.0f);
}

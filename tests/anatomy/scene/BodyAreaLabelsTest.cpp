// The 2D pass's labels read back from the window, over an empty picture (no
// scan set, no structures): the slice number and the four orientation
// letters at their places, "Between Velkora Slices" only on a slice without
// scan, both flips swapping the letters while each glyph stays as it was
// (not mirrored), and no text while the presentation form is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anatomy/support/BodyAreaScene.h"

namespace bodyareascene {
namespace {

// A text's place in window pixels and the half width of the box that holds it.
struct Place {
    const char* what;
    double x, y;
    int halfWidth;
};

class BodyAreaLabels : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        // 1.25 pixels a unit, panned by (60, 70): label coordinates (in
        // units of the extent) land on T + E/2 + 1.25 (l - E/2).
        CurrentSettings.Update([](CurrentDrawSettings& s) {
            s.Zoom2D = glm::vec3(0.75f, 0.75f, 1.0f);
            s.Translate2D = glm::dvec2(60.0, 70.0);
        });
    }

    static double X(double label) { return 60.0 + 64.0 + 1.25 * (label - 64.0); }
    static double Y(double label) { return 70.0 + 64.0 + 1.25 * (label - 64.0); }

    // Bottom (A), top (P), left (R) and right (L) centres and the slice
    // number, placed in tenths of the extent unit.
    static std::vector<Place> Places() {
        return {{"slice number", X(-20), Y(-20), 12}, {"A", X(64), Y(-20), 8},  {"P", X(64), Y(148), 8},
                {"R", X(-20), Y(64), 8},              {"L", X(148), Y(64), 8}};
    }
    static Place Between() { return {"Between Velkora Slices", X(-10), Y(-40), 70}; }

    static int Count(const Picture& picture, const Place& place) {
        int lit = 0;
        for (int y = int(place.y) - 12; y <= int(place.y) + 12; ++y)
            for (int x = int(place.x) - place.halfWidth; x <= int(place.x) + place.halfWidth; ++x)
                if (x >= 0 && y >= 0 && x < Side && y < Side && picture.Lit(x, y)) ++lit;
        return lit;
    }

    static bool Inside(const Place& place, int x, int y) {
        return std::abs(y - int(place.y)) <= 12 && std::abs(x - int(place.x)) <= place.halfWidth;
    }

    // The pixels of the box about a place.
    static std::vector<Color> Box(const Picture& picture, const Place& place) {
        std::vector<Color> box;
        for (int y = int(place.y) - 12; y <= int(place.y) + 12; ++y)
            for (int x = int(place.x) - place.halfWidth; x <= int(place.x) + place.halfWidth; ++x)
                box.push_back(x >= 0 && y >= 0 && x < Side && y < Side ? picture.At(x, y) : Color(0, 0, 0, 0));
        return box;
    }
};

TEST_F(BodyAreaLabels, TheSliceNumberAndTheFourLettersStandAtTheirPlacesAndNothingElseIsDrawn) {
    const Picture picture = Frame("labels");
    for (const Place& place : Places()) EXPECT_GT(Count(picture, place), 3) << place.what;
    EXPECT_EQ(Count(picture, Between()), 0) << "a scan slice is not between slices";
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            if (!picture.Lit(x, y)) continue;
            bool placed = false;
            for (const Place& place : Places()) placed = placed || Inside(place, x, y);
            ASSERT_TRUE(placed) << "a lit pixel away from every label at " << x << ", " << y;
        }
    }
}

TEST_F(BodyAreaLabels, BetweenVelkoraSlicesShowsOnASliceWithoutScan) {
    // Slice 11, index 12: no scan there.
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 12.5, 1.0));
    ASSERT_TRUE(area->IsSliceEmpty(area->GetCurrentSliceIndex()));
    const Picture between = Frame("labels-between-slices");
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 8.0, 1.0));
    const Picture onScan = Frame("labels-on-scan-slice");
    EXPECT_GT(Count(between, Between()), Count(onScan, Between()) + 40);
}

TEST_F(BodyAreaLabels, BothFlipsSwapTheLettersAndLeaveEveryGlyphReadable) {
    const Picture plain = Frame("labels-unflipped");
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Flip2D = glm::bvec2(true, true); });
    const Picture flipped = Frame("labels-flipped");
    const std::vector<Place> places = Places();
    const Place &number = places[0], &bottom = places[1], &top = places[2], &left = places[3], &right = places[4];
    // Unflipped A bottom, P top, R left, L right; flipped the other way
    // round, each letter the same pixels as before.
    EXPECT_EQ(Box(flipped, bottom), Box(plain, top)) << "P";
    EXPECT_EQ(Box(flipped, top), Box(plain, bottom)) << "A";
    EXPECT_EQ(Box(flipped, left), Box(plain, right)) << "L";
    EXPECT_EQ(Box(flipped, right), Box(plain, left)) << "R";
    EXPECT_EQ(Box(flipped, number), Box(plain, number)) << "the slice number";
    EXPECT_NE(Box(plain, left), Box(plain, right)) << "R and L differ, so the comparison can fail";
    EXPECT_NE(Box(plain, bottom), Box(plain, top)) << "A and P differ";
}

TEST_F(BodyAreaLabels, NoTextWhileThePresentationFormIsShown) {
    BodyArea::SetPresentationFormShown(true);
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 12.5, 1.0));
    const Picture picture = Frame("labels-presentation-shown");
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) ASSERT_FALSE(picture.Lit(x, y)) << x << ", " << y;
}

}  // namespace
}  // namespace bodyareascene

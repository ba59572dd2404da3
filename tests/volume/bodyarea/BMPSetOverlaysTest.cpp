// The tumour overlays of a bitmap series: which file names are overlays,
// which side shows them, how they blend into their slice, which ones are
// skipped, and the structures a stage switches on.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/bodyarea/TumorStages.h"
#include "volume/elements/Element.h"
#include "volume/support/BodyAreaPictures.h"

using namespace bodyareatest;

namespace {

// Tests overlay handling in two layers: ParseOverlayCode on bare path strings, then
// LoadDynamicTextures on a small volume held in memory. The picture tests write overlays named
// after the uid of a fresh element, load them, and compare whole slices. The stage tests write no
// pictures: they register a TumorStage first, load, and read the elements' shown flags afterwards.
// Elements and stage records are looked up by number and outlive a single test, so every test
// draws new numbers from running counters.
struct CodeCase {
    std::string label;
    std::string path;
    bool valid;
    int uid = 0;
    int slice = 0;
    char side = 0;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.label; }

class OverlayCodes : public testing::TestWithParam<CodeCase> {};

// A refused path ends the test after the return value is checked, so nothing is asserted about
// what the parser left in code.
TEST_P(OverlayCodes, ReadFromTheFileName) {
    const CodeCase& c = GetParam();
    OverlayCode code;
    ASSERT_EQ(ParseOverlayCode(c.path, code), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(code.uid, c.uid);
    EXPECT_EQ(code.slice, c.slice);
    EXPECT_EQ(code.side, c.side);
    // The kept text is the 13 characters after the last backslash: 7 for the uid, a dot, 3 for the
    // slice, a dot and the side. "x\9000001.000.Rtumour.png" therefore gives "9000001.000.R",
    // without the tail.
    EXPECT_EQ(std::string(code.text), std::string(c.path).substr(std::string(c.path).rfind('\\') + 1, 13));
}

// The positions are fixed, so a minus sign uses up one of the seven uid places: "-000042" is -42.
// "001234" has only six, which moves each later character one place forward, and the path is
// refused. Refused cases leave uid, slice and side at their defaults because the test never reads
// them. Labels become test names, so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    BMPSet, OverlayCodes,
    testing::Values(CodeCase{"LeftSide", "C:\\v\\Dynamic\\0001234.012.L.png", true, 1234, 12, 'L'},
                    CodeCase{"RightSideWithTail", "x\\9000001.000.Rtumour.png", true, 9000001, 0, 'R'},
                    CodeCase{"NegativeUid", "x\\-000042.003.L.png", true, -42, 3, 'L'},
                    CodeCase{"LowerCaseSide", "x\\0001234.012.l.png", false},
                    CodeCase{"OtherSideLetter", "x\\0001234.012.M.png", false},
                    CodeCase{"DashForDot", "x\\0001234-012.L.png", false},
                    CodeCase{"SecondDashForDot", "x\\0001234.012-L.png", false},
                    CodeCase{"UidNotANumber", "x\\abcdefg.012.L.png", false},
                    CodeCase{"SliceNotANumber", "x\\0001234.abc.L.png", false},
                    CodeCase{"ShortUid", "x\\001234.012.L.png", false},
                    CodeCase{"TooShort", "x\\0001234.012", false},
                    CodeCase{"NoBackslash", "0001234.012.L.png", false}),
    [](const testing::TestParamInfo<CodeCase>& info) { return info.param.label; });

// The sides differ, so a picture with width and height swapped can be told from a slice although
// both have 15 pixels. Voxel (x, y, z) lies at z * 15 + y * 5 + x.
constexpr int Area = 6;
constexpr int Width = 5;
constexpr int Height = 3;
constexpr int Depth = 4;
constexpr int Count = Width * Height;

// A volume of Depth slices, all voxels at `value`, with overlays written into
// its Dynamic folder; elements with uids of their own for each test.
class BMPSetOverlays : public testing::Test {
protected:
    // The volume is filled by hand instead of through LoadFolder. Its 15 * 4 = 60 voxels start at
    // zero, so a slice that no overlay reached still equals ZeroSlice.
    BMPSetOverlays() : set(std::make_shared<BMPSet>()) {
        set->dimensions = glm::ivec3(Width, Height, Depth);
        set->voxels.assign(std::size_t(Count) * Depth, 0.0f);
    }

    // A new element shown on the given sides; a uid of seven digits.
    static Element* ShownElement(bool left, bool right) {
        // The counter runs on across tests, so FindOrCreate is not handed the uid of an earlier
        // test's element. It starts at seven digits because the file name has exactly seven places
        // for the uid.
        static int next = 7100000;
        Element* element = Element::FindOrCreate(next++);
        element->shownLeft = left;
        element->shownRight = right;
        return element;
    }

    // Uid 7100000, slice 2 and side 'L' give "7100000.002.L". The zero padding puts the dots where
    // the parser looks for them. The extension is left to the caller, since the log messages quote
    // the code without it.
    static std::string Code(const Element* element, int slice, char side) {
        char text[32];
        std::snprintf(text, sizeof text, "%07d.%03d.%c", element->GetUid(), slice, side);
        return text;
    }

    // Pixels are given row by row from the top, width * height of them. The size defaults to that
    // of a slice; a caller passes another one to have the overlay refused.
    void Overlay(const std::string& name, std::vector<OverlayPixel> pixels, int width = Width,
                 int height = Height) const {
        WriteOverlay(work.Native("Viewer/Scans/" + std::to_string(Area) + "/Dynamic/" + name), width, height,
                     pixels);
    }

    // Copies the voxels, so the result does not follow later loads. z must be below Depth, as
    // nothing checks it: z = 2 copies voxels 30 to 44.
    std::vector<float> SliceOf(int z) const {
        return {set->voxels.begin() + z * Count, set->voxels.begin() + (z + 1) * Count};
    }

    // A stage number no other test uses.
    static int NewStage() {
        // Loading a stage that has no record adds one, so a reused number could bring an earlier
        // test's record into the next test.
        static int next = 500000;
        return next++;
    }

    testsupport::WorkingDirectoryScope work;
    BMPSet::Pointer set;
};

const std::vector<float> ZeroSlice(Count, 0.0f);

}  // namespace

// The expected voxel is old * (1 - alpha / 256) + red / 256 * alpha / 256. Full red and alpha over
// zero give (255 / 256)^2 = 0.99220, where dividing by 255 would give 1. The pixel {128, 128} over
// 0.5 gives 0.25 + 0.25.
TEST_F(BMPSetOverlays, BlendWithAlphaAndRedOver256) {
    Element* tumour = ShownElement(true, false);
    std::vector<OverlayPixel> pixels(Count, OverlayPixel{255, 255});
    pixels[1] = {255, 0};
    pixels[2] = {128, 128};
    Overlay(Code(tumour, 2, 'L') + ".png", pixels);
    set->voxels[std::size_t(2 * Count + 2)] = 0.5f;

    testsupport::LogCapture log;
    // Orientation 3 is none of the three that switch on spread entries, and the new stage has no
    // record, so only the pictures have an effect.
    EXPECT_TRUE(set->LoadDynamicTextures(Area, NewStage(), 3));
    const std::vector<float> slice = SliceOf(2);
    EXPECT_NEAR(slice[0], 0.99220, 1e-5);
    EXPECT_FLOAT_EQ(slice[0], float(255.0 / 256.0 * 255.0 / 256.0));
    EXPECT_EQ(slice[1], 0.0f);
    EXPECT_FLOAT_EQ(slice[2], float(0.5 * 0.5 + 0.5 * 0.5));
    // The slices on both sides are compared too, which shows that the number in the file name
    // picks slice 2 and nothing spills over.
    EXPECT_EQ(SliceOf(1), ZeroSlice);
    EXPECT_EQ(SliceOf(3), ZeroSlice);
    EXPECT_TRUE(log.HasMessage("Loading Dynamic Tumor: " + Code(tumour, 2, 'L') + " (Left=1, Right=0)"));
}

// One opaque pixel at index 5 + 3 = 8 must come out at index 8 of the slice, with every other
// voxel still exactly zero.
TEST_F(BMPSetOverlays, OverlayRowsKeepTheirPlaceInTheSlice) {
    Element* tumour = ShownElement(false, true);
    std::vector<OverlayPixel> pixels(Count);
    pixels[std::size_t(Width + 3)] = {255, 255};  // row 1 from the top, column 3
    Overlay(Code(tumour, 0, 'R') + ".png", pixels);

    set->LoadDynamicTextures(Area, NewStage(), 3);
    std::vector<float> expected(ZeroSlice);
    expected[std::size_t(Width + 3)] = float(255.0 / 256.0 * 255.0 / 256.0);
    EXPECT_EQ(SliceOf(0), expected);
}

// Each overlay has a slice of its own, so each outcome can be read separately: a matching side,
// the side the element does not show, an element showing neither side, and a uid without an
// element.
TEST_F(BMPSetOverlays, OnlyTheSideTheElementShowsIsBlended) {
    Element* leftOnly = ShownElement(true, false);
    Element* hidden = ShownElement(false, false);
    const std::vector<OverlayPixel> opaque(Count, OverlayPixel{255, 255});
    Overlay(Code(leftOnly, 0, 'L') + ".png", opaque);
    Overlay(Code(leftOnly, 1, 'R') + ".png", opaque);
    Overlay(Code(hidden, 2, 'L') + ".png", opaque);
    Overlay("9999998.003.L.png", opaque);  // no such element

    set->LoadDynamicTextures(Area, NewStage(), 3);
    EXPECT_NE(SliceOf(0), ZeroSlice);
    EXPECT_EQ(SliceOf(1), ZeroSlice);
    EXPECT_EQ(SliceOf(2), ZeroSlice);
    EXPECT_EQ(SliceOf(3), ZeroSlice);
}

// The element shows both sides, so the side cannot be why an overlay is left out. Slice number 4
// is the first beyond 0..3 and would begin at voxel 60, just past the end of the data.
TEST_F(BMPSetOverlays, OverlayBeyondTheVolumeOrOfAnotherSizeIsSkipped) {
    Element* tumour = ShownElement(true, true);
    Overlay(Code(tumour, Depth, 'L') + ".png", std::vector<OverlayPixel>(Count, OverlayPixel{255, 255}));
    // Three rows of width 5 would fit a 3 x 5 picture into slice 0 and 1's
    // voxels; its size differs from the slices', so it is not laid at all.
    Overlay(Code(tumour, 1, 'R') + ".png", std::vector<OverlayPixel>(Count, OverlayPixel{255, 255}), Height,
            Width);

    testsupport::LogCapture log;
    set->LoadDynamicTextures(Area, NewStage(), 3);
    // Comparing the complete voxel data also catches a change of its size, which comparing single
    // slices would not.
    EXPECT_EQ(std::vector<float>(set->voxels.begin(), set->voxels.end()),
              std::vector<float>(std::size_t(Count) * Depth, 0.0f));
    EXPECT_TRUE(log.HasMessage("Skipping Dynamic Tumor of another size than the slices: " + Code(tumour, 1, 'R')));
    EXPECT_TRUE(log.HasMessage("Loading Dynamic Textures"));
}

// One row of the spread table: the stage orientation, the two flag bytes of the spread entry, the
// sides expected to be on afterwards, and the start of the expected log line.
struct SpreadCase {
    std::string label;
    int orientation;
    std::uint8_t a, b;
    bool left, right;
    std::string text;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const SpreadCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one from BMPSetOverlays.
class BMPSetSpread : public BMPSetOverlays, public testing::WithParamInterface<SpreadCase> {};

TEST_P(BMPSetSpread, StageSwitchesOnTheSidesOfItsStructures) {
    const SpreadCase& c = GetParam();
    // Both elements start with both sides off, so a side found on afterwards was switched on by
    // the load.
    Element* tissue = ShownElement(false, false);
    Element* spread = ShownElement(false, false);
    TumorStage record;
    record.targetUid = tissue->GetUid();
    record.spread.push_back({spread->GetUid(), c.a, c.b});
    record.spread.push_back({9999997, 1, 1});  // no such element
    const int stage = NewStage();
    // The record has to be there before the load, which would otherwise add an empty one under
    // this number.
    ASSERT_TRUE(AddTumorStage(stage, record));

    testsupport::LogCapture log;
    set->LoadDynamicTextures(Area, stage, c.orientation);
    // The target tissue follows the orientation alone: 0 is left, 1 is right, 2 is both. The
    // entry's flags affect only the spread element.
    const bool tissueLeft = c.orientation == 0 || c.orientation == 2;
    const bool tissueRight = c.orientation == 1 || c.orientation == 2;
    EXPECT_EQ(tissue->shownLeft.load(), tissueLeft);
    EXPECT_EQ(tissue->shownRight.load(), tissueRight);
    EXPECT_EQ(spread->shownLeft.load(), c.left);
    EXPECT_EQ(spread->shownRight.load(), c.right);
    const auto flag = [](bool v) { return std::string(v ? "1" : "0"); };
    EXPECT_TRUE(log.HasMessage("Turning on Affected Tissue:  (Left=" + flag(tissueLeft) +
                               ", Right=" + flag(tissueRight) + ")"));
    EXPECT_TRUE(log.HasMessage(c.text + " (Left=" + flag(c.left) + ", Right=" + flag(c.right) + ")"));
}

// The first flag means the tumour's own side and the second the opposite one, so with orientation
// 1 they give right and left. At the midline either flag turns on both sides. With neither flag
// nothing is turned on, yet the log line is still expected, with Left=0 and Right=0.
INSTANTIATE_TEST_SUITE_P(
    Orientations, BMPSetSpread,
    testing::Values(SpreadCase{"LeftSameSideShowsLeft", 0, 1, 0, true, false,
                               "Turning on Tissue Spread (Left Side): "},
                    SpreadCase{"LeftOtherSideShowsRight", 0, 0, 1, false, true,
                               "Turning on Tissue Spread (Left Side): "},
                    SpreadCase{"RightSameSideShowsRight", 1, 1, 0, false, true,
                               "Turning on Tissue Spread (Right Side): "},
                    SpreadCase{"RightOtherSideShowsLeft", 1, 0, 1, true, false,
                               "Turning on Tissue Spread (Right Side): "},
                    SpreadCase{"MidlineSameSideShowsBoth", 2, 1, 0, true, true,
                               "Turning on Tissue Spread (Midline): "},
                    SpreadCase{"MidlineEitherFlagShowsBoth", 2, 0, 1, true, true,
                               "Turning on Tissue Spread (Midline): "},
                    SpreadCase{"MidlineNoFlagShowsNeither", 2, 0, 0, false, false,
                               "Turning on Tissue Spread (Midline): "}),
    [](const testing::TestParamInfo<SpreadCase>& info) { return info.param.label; });

// Both flags are set, so only the orientation can keep the element off.
TEST_F(BMPSetOverlays, OtherOrientationTurnsOnNoSpreadEntry) {
    Element* spread = ShownElement(false, false);
    TumorStage record;
    record.spread.push_back({spread->GetUid(), 1, 1});
    const int stage = NewStage();
    ASSERT_TRUE(AddTumorStage(stage, record));

    set->LoadDynamicTextures(Area, stage, 3);
    EXPECT_FALSE(spread->shownLeft.load());
    EXPECT_FALSE(spread->shownRight.load());
}

// Orientation 2 would turn on both sides of anything the record listed. The shown list is compared
// with its size before the load, since elements of earlier tests may still be in it.
TEST_F(BMPSetOverlays, MissingStageAddsAnEmptyRecordAndTurnsNothingOn) {
    const int stage = NewStage();
    ASSERT_FALSE(HasTumorStage(stage));
    const std::size_t shownBefore = Element::GetShownList().size();

    testsupport::LogCapture log;
    EXPECT_TRUE(set->LoadDynamicTextures(Area, stage, 2));
    ASSERT_TRUE(HasTumorStage(stage));
    const TumorStage record = LookUpTumorStage(stage);
    EXPECT_EQ(record.targetUid, 0);
    EXPECT_TRUE(record.spread.empty());
    EXPECT_EQ(Element::GetShownList().size(), shownBefore);
    for (const std::string& message : log.Messages()) EXPECT_EQ(message.find("Turning on"), std::string::npos);
}

// Making a body area: its groups, the label font with and without a usable
// face and the boxes that tell the user, the linked volume, drawing A's
// operations, and the scene controller loading one through the maker.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "anatomy/scene/LabelFont.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "gui/fonts/Font.h"
#include "gui/support/FontTestSupport.h"
#include "platform/dialogs/MessageBox.h"
#include "support/LogCapture.h"
#include "volume/data/BasicVolumeTexture.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

// The test of the missing face shows how these numbers are read: slices 3 to 42 make a grid of 42
// - 3 + 1 = 40, and the last list holds the scan slices, so the next scan after slice 4 is 8.
const Definition Small{5, 3, 42, 5.0, {256.0, 128.0, 200.0}, {4, 8, 16}};

class BodyAreaModel : public BodyAreaFixture {};

TEST_F(BodyAreaModel, HasItsThreeNamedGroupsWithTheirRoots) {
    EXPECT_EQ(area->GetAnatomicalStructures().GetName(), "Anatomical Structures");
    EXPECT_EQ(area->GetAnatomicalStructures().GetRootUid(), 5004664);
    EXPECT_FALSE(area->GetAnatomicalStructures().IsRegistered());
    EXPECT_EQ(area->GetBodyAreaTools().GetName(), "Body Area Tools");
    EXPECT_EQ(area->GetBodyAreaTools().GetRootUid(), 2147483647);
    EXPECT_TRUE(area->GetBodyAreaTools().IsRegistered());
    EXPECT_EQ(area->GetCustomObjects().GetName(), "Custom Objects");
    EXPECT_EQ(area->GetCustomObjects().GetRootUid(), 2147483647);
    EXPECT_TRUE(area->GetCustomObjects().IsRegistered());
    EXPECT_TRUE(area->GetAreasOfInterest().GetElements().empty());
}

TEST_F(BodyAreaModel, StartsEmptyWithTheExtentOneAndIdentityTransforms) {
    const BodyArea::Grid grid = area->GetGrid();
    EXPECT_EQ(grid.extent, glm::dvec3(1.0));
    EXPECT_EQ(grid.depth, 512);
    EXPECT_TRUE(area->GetScanSlices().empty());
    EXPECT_EQ(area->GetFullMatrix(), glm::dmat4(1.0));
    EXPECT_EQ(area->GetMaskMarker().size, -1.0f);
    EXPECT_FALSE(area->GetScanVolumes());
    EXPECT_FALSE(area->GetRayCaster());
}

TEST_F(BodyAreaModel, TheLinkedVolumeReadsEmptyOnceTheVolumeIsGone) {
    auto volume = std::make_shared<BasicVolumeTexture>("");
    area->SetLinkedObject(volume);
    EXPECT_EQ(area->GetLinkedObject(), volume);
    area->SetLinkedObject(nullptr);
    EXPECT_FALSE(area->GetLinkedObject()) << "an empty pointer unlinks";
    // Linked a second time so that dropping the test's own pointer is the only change before the
    // last check; a link that shared ownership would still return the volume there.
    area->SetLinkedObject(volume);
    volume.reset();
    EXPECT_FALSE(area->GetLinkedObject()) << "the link does not keep the volume";
}

// A drawing of two strokes in a colour, point size and eraser radius of its own.
void Scribble(DrawMode& drawing) {
    drawing.SetColor(Color(10, 20, 30, 255));
    drawing.SetPointSize(7.0f);
    drawing.SetEraserRadius(9.0f);
    drawing.AddPoint({1.0f, 1.0f, 1.0f}, Color(10, 20, 30, 255), 7.0f);
    drawing.AddPoint({2.0f, 1.0f, 1.0f}, Color(10, 20, 30, 255), 7.0f);
    drawing.EndStroke();
    // The second stroke stays open, with no EndStroke after it, so saving has to write an
    // unfinished stroke too; WriteDrawing checks that at least two come back.
    drawing.AddPoint({5.0f, 5.0f, 1.0f}, Color(10, 20, 30, 255), 7.0f);
    drawing.AddPoint({6.0f, 5.0f, 1.0f}, Color(10, 20, 30, 255), 7.0f);
}

// Counts over all strokes, so the sum does not depend on how a merge divides the points into
// strokes.
std::size_t PointCount(const DrawMode& drawing) {
    std::size_t points = 0;
    for (const DrawMode::Stroke& stroke : drawing.GetStrokes()) points += stroke.size();
    return points;
}

// Writes a drawing file; the drawing a plain DrawMode loads from it (the
// file keeps the points, not the drawing's own colour) is the reference.
String WriteDrawing(const testsupport::WorkingDirectoryScope& scope, const BodyArea& area, DrawMode& reference) {
    DrawMode drawing;
    Scribble(drawing);
    const String path = String(scope.Native("given.draw").string());
    // These checks are EXPECT because an ASSERT returns without a value, which does not compile in
    // a function that returns a String. After a failure the path still goes back to the caller.
    EXPECT_TRUE(drawing.Save(path));
    const BodyArea::Grid grid = area.GetGrid();
    // Read with the voxel sizes and slice thickness of the area itself, so that its strokes can be
    // compared for equality with those the area makes of the same file. The area must have its
    // grid before this call.
    reference.Load(path, 512, 512, grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness);
    EXPECT_GE(reference.GetStrokes().size(), 2u);
    return path;
}

// Drawing A as the body area holds it after loading a file.
void GiveDrawing(BodyArea& area, const testsupport::WorkingDirectoryScope& scope) {
    DrawMode reference;
    area.LoadDrawing(WriteDrawing(scope, area, reference), false);
    // A failed ASSERT leaves only this helper; the calling test runs on with whatever drawing the
    // area has.
    ASSERT_EQ(area.GetDrawing().GetStrokes(), reference.GetStrokes());
}

struct AnswerCase {
    std::int32_t answer;
    bool replaces;
};

// Googletest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type; without it a failing case is printed as raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << "answer " << c.answer; }

class BodyAreaResetDrawing : public BodyAreaFixture, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(BodyAreaResetDrawing, OneAndMinusOneReplaceDrawingAOthersKeepIt) {
    SetUpFrom(Small);
    GiveDrawing(*area, scope);
    // Comes after the load, because a load that replaces also brings the loaded drawing's colour
    // and would undo it.
    area->SetDrawColor(Color(10, 20, 30, 255));
    const DrawMode before = area->GetDrawing();
    testsupport::LogCapture log;
    area->ResetDrawing(GetParam().answer);
    EXPECT_TRUE(log.HasMessage("Reset Draw"));
    const DrawMode after = area->GetDrawing();
    // A replaced drawing must equal a fresh DrawMode in strokes, colour, point size and eraser
    // radius alike; a kept one must equal the copy taken before the reset.
    const DrawMode expected = GetParam().replaces ? DrawMode() : before;
    EXPECT_EQ(after.GetStrokes(), expected.GetStrokes());
    EXPECT_EQ(after.GetColor(), expected.GetColor());
    EXPECT_EQ(after.GetPointSize(), expected.GetPointSize());
    EXPECT_EQ(after.GetEraserRadius(), expected.GetEraserRadius());
}

INSTANTIATE_TEST_SUITE_P(Answers, BodyAreaResetDrawing,
                         ::testing::Values(AnswerCase{1, true}, AnswerCase{-1, true}, AnswerCase{0, false},
                                           AnswerCase{2, false}, AnswerCase{6, false}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign becomes a word: -1 gives Minus1 and 2 gives Answer2.
                             const std::int32_t a = info.param.answer;
                             return a < 0 ? "Minus" + std::to_string(-a) : "Answer" + std::to_string(a);
                         });

TEST_F(BodyAreaModel, LoadingMergesOrReplacesAndSavingWritesDrawingA) {
    SetUpFrom(Small);
    DrawMode reference;
    const String path = WriteDrawing(scope, *area, reference);
    const std::size_t points = PointCount(reference);

    // Four unequal channels, so that a merge taking over the loaded drawing's colour, or mixing up
    // channels, shows below.
    area->SetDrawColor(Color(1, 2, 3, 4));
    area->LoadDrawing(path, true);
    area->LoadDrawing(path, true);
    EXPECT_EQ(PointCount(area->GetDrawing()), 2 * points) << "merged twice";
    EXPECT_EQ(area->GetDrawing().GetColor(), Color(1, 2, 3, 4)) << "a merge keeps the drawing's colour";

    area->LoadDrawing(path, false);
    EXPECT_EQ(area->GetDrawing().GetStrokes(), reference.GetStrokes()) << "replaced";
    EXPECT_EQ(area->GetDrawing().GetColor(), reference.GetColor()) << "with the loaded drawing's colour";

    const String saved = String(scope.Native("saved.draw").string());
    ASSERT_TRUE(area->SaveDrawing(saved));
    DrawMode reread;
    const BodyArea::Grid grid = area->GetGrid();
    // A separate DrawMode reads the saved file back, so the check rests on what was written and
    // not on what the area still holds in memory.
    reread.Load(saved, 512, 512, grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness);
    EXPECT_EQ(reread.GetStrokes(), reference.GetStrokes()) << "drawing A was saved";

    area->ClearDrawing();
    EXPECT_TRUE(area->GetDrawing().GetStrokes().empty());
    EXPECT_FALSE(area->SaveDrawing(String(scope.Native("no/such/folder/x.draw").string())));
}

// Each test starts without a label font, so the body area it makes loads one.
class BodyAreaLabelFont : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        // Released here as well as in TearDown: another test of the same process may have made a
        // body area and left its font behind, and afterwards the failed font of one test must not
        // serve the next.
        ReleaseLabelFont();
    }
    void TearDown() override { ReleaseLabelFont(); }
};

TEST_F(BodyAreaLabelFont, TheFirstBodyAreaLoadsItOnceWithoutABox) {
    // The counter runs on from test to test, so these tests compare differences and not absolute
    // counts.
    const int boxes = platform::SystemMessageBoxCount();
    const BodyArea::Pointer first = BodyArea::Make();
    const std::shared_ptr<Font> font = GetLabelFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetName(), LabelFontFaces);
    EXPECT_EQ(font->GetSize(), 64);
    EXPECT_NE(font->GetAtlasTexture(), 0u);
    EXPECT_EQ(font->GetTabWidth(), 4 * font->GetAdvance(' '));
    const BodyArea::Pointer second = BodyArea::Make();
    EXPECT_EQ(GetLabelFont(), font) << "made once for the process";
    EXPECT_EQ(platform::SystemMessageBoxCount(), boxes);
}

TEST_F(BodyAreaLabelFont, WithoutAUsableFaceTheBoxIsAnsweredAndTheBodyAreaIsMadeAndUsable) {
    // Stays in force to the end of the test, so the second Make also meets a system without faces.
    // With a usable face there, a second try would succeed without a box and the unchanged count
    // would prove nothing.
    fonttest::OnlyTheseFaces faces({});
    testsupport::WorkingDirectoryScope scope;
    bodyareatest::LoadDefinitions(scope, {Small});
    const int boxes = platform::SystemMessageBoxCount();

    const BodyArea::Pointer area = BodyArea::Make();
    ASSERT_TRUE(area);
    ASSERT_EQ(platform::SystemMessageBoxCount(), boxes + 1);
    const std::optional<platform::ShownMessageBox> box = platform::LastSystemMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title, "Font Problem");
    EXPECT_EQ(box->text, "Unable to create a label font for rendering");
    ASSERT_TRUE(GetLabelFont());
    EXPECT_EQ(GetLabelFont()->GetAtlasTexture(), 0u);

    BodyArea::Make();
    EXPECT_EQ(platform::SystemMessageBoxCount(), boxes + 1) << "a failed font is not tried again";

    area->SetupFromDefinition(Small.number);
    EXPECT_EQ(area->GetGrid().sliceCount, 40);
    // SliceToZ takes a position counted from the first slice, 3, so slice 4 is 4 - 3 = 1, while
    // GetCurrentSliceIndex below answers with the definition's own number, 8.
    area->SetClickPosition(glm::dvec4(0.0, 0.0, area->SliceToZ(4 - 3) + 1.0, 1.0));
    area->NextScanSlice();
    EXPECT_EQ(area->GetCurrentSliceIndex(), 8);
}

struct FontOutcome {
    const char* name;
    bool loaded;
    bool hasAtlas;
    const char* title;  // none: no box
    bool logsQuitting;
};

void PrintTo(const FontOutcome& c, std::ostream* out) { *out << c.name; }

class LabelFontProblems : public ::testing::TestWithParam<FontOutcome> {};

TEST_P(LabelFontProblems, TellTheUserWithoutQuitting) {
    const FontOutcome& c = GetParam();
    const int boxes = platform::SystemMessageBoxCount();
    testsupport::LogCapture log;
    ReportLabelFontProblems(c.loaded, c.hasAtlas);
    // Compares two booleans, so the cases that must not log are checked as strictly as the one
    // that must.
    EXPECT_EQ(log.HasMessage(std::string("Unable to create label font, quitting: ") + LabelFontFaces),
              c.logsQuitting);
    if (!c.title) {
        EXPECT_EQ(platform::SystemMessageBoxCount(), boxes);
        return;
    }
    ASSERT_EQ(platform::SystemMessageBoxCount(), boxes + 1);
    EXPECT_EQ(platform::LastSystemMessageBox()->title, c.title);
}

// All four pairs of the two flags. A failed load outweighs the atlas flag: false with true gives
// the same box as false with false, and neither logs the quitting message.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, LabelFontProblems,
    ::testing::Values(FontOutcome{"LoadFailed", false, false, "Font Problem", false},
                      FontOutcome{"LoadFailedWhateverTheAtlas", false, true, "Font Problem", false},
                      FontOutcome{"LoadedWithoutAtlas", true, false, "Font Loading Problem", true},
                      FontOutcome{"LoadedWithAtlas", true, true, nullptr, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

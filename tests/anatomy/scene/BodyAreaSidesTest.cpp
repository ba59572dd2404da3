// One meaning of left in the axial view, with the flips off and on (Flip2D
// and the prone view): a structure shown on the left only fills the half on
// which the letter "L" is drawn, the structure hovered under "L" is a "Left
// ..." one, and a "Left" tumour's overlay brightens the same half as its
// structure fills. The tiny phantom's head with its real structures (names
// and uids from the element table) and its bitmap series; the letters are
// told apart by comparing them with an "L" and an "R" drawn by the label
// font on their own.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/reference/TumorStagesFile.h"
#include "anatomy/scene/BodyAreaComposite.h"
#include "anatomy/support/BodyAreaScene.h"
#include "anatomy/support/TinyElementManager.h"
#include "gl/view/Viewport.h"
#include "gui/fonts/Font.h"
#include "gui/widgets/ProgressIndicator.h"
#include "volume/bodyarea/TumorStages.h"

namespace bodyareascene {
namespace {

constexpr std::int32_t LeftEyeUid = 2000202;
constexpr std::int32_t RightEyeUid = 2000203;
constexpr std::int32_t ThyroidUid = 2000205;
// The thyroid's tumour stage; its overlays lie on bitmap slice 1 (template
// z 8 to 16, slices 8 thick), which the slice at template z 10 shows.
constexpr std::int32_t ThyroidStage = 3000003;
constexpr double ThyroidSliceZ = 10.0;
constexpr double EyeSliceZ = 30.0;
// The template's midline x = 64 lands on this column at one pixel a unit.
constexpr int MidlineColumn = 128;
// The boxes about the left and right middle letters: label x -20 and 148
// (tenths of the unit: -2 and 14.8 units beyond the extent) at pan 64.
constexpr int LetterRow = 128, LeftLetterColumn = 44, RightLetterColumn = 212, LetterHalfWidth = 8;

enum class Half { Left, Right };

const char* Name(Half half) { return half == Half::Left ? "left" : "right"; }

struct SidesCase {
    const char* name;
    bool flipX, flipY;
};

void PrintTo(const SidesCase& c, std::ostream* out) { *out << c.name; }

// The lit pixels of a letter's box, as offsets from the box's lit corner.
std::vector<std::pair<int, int>> Glyph(const Picture& picture, int column, int row) {
    std::vector<std::pair<int, int>> lit;
    int left = Side, top = Side;
    for (int y = row - 12; y <= row + 12; ++y)
        for (int x = column - LetterHalfWidth; x <= column + LetterHalfWidth; ++x)
            if (picture.Lit(x, y)) {
                lit.emplace_back(x, y);
                left = std::min(left, x);
                top = std::min(top, y);
            }
    for (auto& [x, y] : lit) {
        x -= left;
        y -= top;
    }
    std::sort(lit.begin(), lit.end());
    return lit;
}

// Pixels lit in one glyph and not the other, their corners aligned.
std::size_t Mismatch(std::vector<std::pair<int, int>> a, std::vector<std::pair<int, int>> b) {
    std::vector<std::pair<int, int>> either;
    std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(either));
    return either.size();
}

// Where two frames differ: the count on each side of the midline and the
// mean place of the differing pixels of each side.
struct Change {
    int left = 0, right = 0;
    double leftX = 0, leftY = 0, rightX = 0, rightY = 0;
    int On(Half half) const { return half == Half::Left ? left : right; }
};

// Only the picture of the head's extent (pixels 64 to 192) counts, not the
// labels about it.
Change Compare(const Picture& a, const Picture& b, int threshold = 6) {
    Change change;
    for (int y = 60; y < Side - 60; ++y)
        for (int x = 60; x < Side - 60; ++x) {
            const Color p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) <= threshold) continue;
            // The two columns about the midline belong to either half,
            // depending on how a flip rounds.
            if (x == MidlineColumn - 1 || x == MidlineColumn) continue;
            if (x < MidlineColumn) {
                ++change.left;
                change.leftX += x;
                change.leftY += y;
            } else {
                ++change.right;
                change.rightX += x;
                change.rightY += y;
            }
        }
    if (change.left) change.leftX /= change.left, change.leftY /= change.left;
    if (change.right) change.rightX /= change.right, change.rightY /= change.right;
    return change;
}

class BodyAreaSides : public BodyAreaScene, public ::testing::WithParamInterface<SidesCase> {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        phantom::MakeManagerOnTheTinyPhantom();
        ProgressIndicator loading;
        ASSERT_TRUE(ElementManager::LoadBodyAreaElements(&area->GetAnatomicalStructures(), loading,
                                                         String(phantom::Dir + "/Viewer/Data/Y1.zip.tiny")));
        Element::HideAll();
        {
            // The tiny phantom's tumour stages, read as at start-up.
            const String saved = WorkingDirectory;
            WorkingDirectory = phantom::Dir;
            LoadTumorStages();
            WorkingDirectory = saved;
        }
        ASSERT_TRUE(HasTumorStage(ThyroidStage));
        const SidesCase c = GetParam();
        CurrentSettings.Update([c](CurrentDrawSettings& s) {
            s.Flip2D.x = c.flipX;
            s.Flip2D.y = c.flipY;
        });
    }
    void TearDown() override {
        Element::ClearHighlights(false);
        ProgressIndicator unload;
        ElementManager::UnloadElements(unload);
        RenderTaskQueue::RunAll();
        BodyAreaScene::TearDown();
    }

    static void ShowOnly(std::int32_t uid, bool left, bool right) {
        Element::HideAll();
        // With the signal, as the boxes and menus show structures: it makes
        // the slice views draw their members anew.
        Element::SetVisible(Element::Find(uid), {.left = left, .right = right, .emit = true});
    }

    // The slice through template z (the head's extent is centred on the
    // world's origin).
    void SliceAt(double templateZ) { area->SetClickPosition(glm::dvec4(0.0, 0.0, templateZ - 32.0, 1.0)); }

    // An "L" and an "R" drawn by the label font alone, as the axial view
    // draws its letters without flips, read back.
    std::pair<std::vector<std::pair<int, int>>, std::vector<std::pair<int, int>>> ReferenceLetters() {
        const std::shared_ptr<Font> font = GetLabelFont();
        EXPECT_TRUE(font);
        if (!font) return {};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, Side, Side);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        GL::SetWindowProjection2D();
        glMatrixMode(GL_MODELVIEW);
        // At one pixel a unit, as the axial view's labels: (x, y) tenths
        // land on pixel (64 + x / 10, 64 + y / 10).
        const glm::dmat4 m =
            glm::scale(glm::translate(glm::dmat4(1.0), glm::dvec3(64.0, 64.0, 0.0)), glm::dvec3(0.1, 0.1, 1.0));
        glLoadMatrixd(glm::value_ptr(m));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        const Color colour = WithAlpha(GuiTintColour(), 128);
        font->DrawTextCentered(colour, 400.0, 640.0, "L");
        font->DrawTextCentered(colour, 1200.0, 640.0, "R");
        glLoadIdentity();
        const Picture letters = Read("sides-reference-letters");
        return {Glyph(letters, 64 + 40, 64 + 64), Glyph(letters, 64 + 120, 64 + 64)};
    }

    // The half on which the frame draws "L", told by the glyphs: the
    // pairing of the two boxes with "L" and "R" that matches better.
    Half HalfOfL(const Picture& frame) {
        const auto [l, r] = ReferenceLetters();
        EXPECT_FALSE(l.empty() || r.empty()) << "the reference letters were drawn";
        const auto atLeft = Glyph(frame, LeftLetterColumn, LetterRow);
        const auto atRight = Glyph(frame, RightLetterColumn, LetterRow);
        const std::size_t lOnTheLeft = Mismatch(atLeft, l) + Mismatch(atRight, r);
        const std::size_t lOnTheRight = Mismatch(atLeft, r) + Mismatch(atRight, l);
        // One pairing is close, the other is not.
        EXPECT_LT(std::min(lOnTheLeft, lOnTheRight) * 3, std::max(lOnTheLeft, lOnTheRight));
        return lOnTheLeft < lOnTheRight ? Half::Left : Half::Right;
    }

    // The window pixel's place on the slice, as the scene controller maps
    // the mouse: back through the pan, the zoom (which carries the flips)
    // and the rotation of the axial pass.
    glm::dvec4 WorldAt(double column, double row) const {
        const glm::dvec2 pan = CurrentSettings.Copy().Translate2D;
        const glm::dvec4 p = glm::inverse(area->GetRotation2DMatrix()) * glm::inverse(area->GetZoom2DMatrix()) *
                             glm::translate(glm::dmat4(1.0), glm::dvec3(-pan.x, -pan.y, 0.0)) *
                             glm::dvec4(column, row, 0.0, 1.0);
        return {p.x, p.y, BodyArea::GetClickPosition().z, 1.0};
    }

    // The name the axial view's hover gives the structure at the pixel.
    String HoveredAt(double column, double row) {
        Element::ClearHighlights(false);
        const glm::dvec4 w = WorldAt(column, row);
        MouseEventArgs e(w.x, w.y, w.z);
        area->OnMouseMove2D(FrameBufferObject::Find("BodyArea2D").lock(), e, glm::dvec4(0, 0, 1, 0), true);
        return Element::GetHighlightText();
    }
};

TEST_P(BodyAreaSides, LeftIsWhereTheLetterLIsForShowingHoveringAndTumourOverlays) {
    const SidesCase& c = GetParam();
    SliceAt(40.0);
    const Picture empty = Frame(std::string("sides-empty-") + c.name);
    const Half underL = HalfOfL(empty);
    const Half underR = underL == Half::Left ? Half::Right : Half::Left;
    EXPECT_EQ(underL, c.flipX ? Half::Left : Half::Right) << "the radiological display: the patient's left on the right";

    // The brain shown on one side only fills that side's half.
    Element* brain = Element::Find(BrainUid);
    ASSERT_TRUE(brain && brain->GetObject());
    ShowOnly(BrainUid, true, false);
    const Change left = Compare(empty, Frame(std::string("sides-brain-left-") + c.name));
    EXPECT_GT(left.On(underL), 1000) << "the brain's left fills the half under L, the " << Name(underL);
    EXPECT_LT(left.On(underR), 20) << "and nothing under R";
    ShowOnly(BrainUid, false, true);
    const Change right = Compare(empty, Frame(std::string("sides-brain-right-") + c.name));
    EXPECT_GT(right.On(underR), 1000) << "the brain's right fills the half under R, the " << Name(underR);
    EXPECT_LT(right.On(underL), 20) << "and nothing under L";

    // Both eyes shown: the one under "L" is the left eye, hovered there.
    SliceAt(EyeSliceZ);
    Element::HideAll();
    const Picture noEyes = Frame(std::string("sides-no-eyes-") + c.name);
    Element::SetVisible(Element::Find(LeftEyeUid), {.left = true, .right = true, .emit = true});
    Element::SetVisible(Element::Find(RightEyeUid), {.left = true, .right = true, .emit = true});
    const Change eyes = Compare(noEyes, Frame(std::string("sides-eyes-") + c.name));
    ASSERT_GT(eyes.left, 50);
    ASSERT_GT(eyes.right, 50);
    const bool lOnLeft = underL == Half::Left;
    EXPECT_EQ(HoveredAt(lOnLeft ? eyes.leftX : eyes.rightX, lOnLeft ? eyes.leftY : eyes.rightY), "Left Eye");
    EXPECT_EQ(HoveredAt(lOnLeft ? eyes.rightX : eyes.leftX, lOnLeft ? eyes.rightY : eyes.leftY), "Right Eye");

    // A "Left" tumour of the thyroid: the tumour-stage road shows the
    // thyroid on the left only and blends its ".L" overlays into the scan;
    // both land under "L".
    Element::HideAll();
    SliceAt(ThyroidSliceZ);
    LoadScan();
    if (HasFatalFailure()) return;
    const Picture plainScan = Frame(std::string("sides-scan-") + c.name);
    scans->RemoveAll();
    RenderTaskQueue::RunAll();
    auto overlaid = std::make_shared<BMPSet>();
    ASSERT_TRUE(overlaid->LoadFolder("", "1"));
    ASSERT_TRUE(overlaid->LoadDynamicTextures(1, ThyroidStage, 0));
    Element* thyroid = Element::Find(ThyroidUid);
    ASSERT_TRUE(thyroid);
    EXPECT_TRUE(thyroid->shownLeft.load()) << "a left tumour's structure on the left";
    EXPECT_FALSE(thyroid->shownRight.load());
    Element::SetVisible(thyroid, {.left = false, .right = false, .emit = true});
    scans->AddVolume(overlaid);
    scans->Update();
    RenderTaskQueue::RunAll();
    const Picture overlaidScan = Frame(std::string("sides-scan-overlaid-") + c.name);
    const Change overlay = Compare(plainScan, overlaidScan, 3);
    EXPECT_GT(overlay.On(underL), 20) << "the overlay brightens the half under L, the " << Name(underL);
    // The scan's filtering carries its edge a pixel or two across.
    EXPECT_LT(overlay.On(underR) * 10, overlay.On(underL)) << "and next to nothing under R";
    Element::SetVisible(thyroid, {.left = true, .right = false, .emit = true});
    const Change filled = Compare(overlaidScan, Frame(std::string("sides-thyroid-left-") + c.name));
    EXPECT_GT(filled.On(underL), 20) << "the thyroid fills the same half";
    EXPECT_LT(filled.On(underR), 5);
}

INSTANTIATE_TEST_SUITE_P(Flips, BodyAreaSides,
                         ::testing::Values(SidesCase{"FlipsOff", false, false}, SidesCase{"Flip2D", true, false},
                                           SidesCase{"Prone", false, true}, SidesCase{"Flip2DAndProne", true, true}),
                         [](const ::testing::TestParamInfo<SidesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bodyareascene

// The document's per-frame update and the two texts it draws over the
// window: the checkerboard offset from the cursor, the hover label from the
// highlight text ("ERROR" reads as empty), the key form shown only while
// neither the key-alignment form nor the volume form is, the capture
// button's state; the caption's fade after a screenshot on the manual
// clock; the hover label's boxes at the cursor, read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>

#include "app/document/DocumentSceneFixture.h"
#include "capture/input/CaptureBase.h"
#include "capture/screenshots/Screenshot.h"
#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "volume/elements/HighlightText.h"
#include "volume/set/VolumeTexture.h"

using documenttest::DocumentScene;

namespace {

// Drives a document's per-frame update and its caption and hover-label drawing, then checks the
// state or the pixels they leave. The inputs are mostly process-wide values: the current mouse
// event, the highlighted element, the scene's form slots, the active capture device and the
// screenshot counter. The update tests set such a value, call OnUpdate and look at what changed.
// The drawing tests clear the back buffer, draw one text and read pixels back. The caption's alpha
// and text are also checked as plain functions of time, without a document.
class DocumentUpdate : public DocumentScene {
protected:
    // The mouse event, the label switch and the capture device belong to the process, so they are
    // put back here or the next test would start with this one's values.
    void TearDown() override {
        SetCurrentMouseEvent(MouseEventArgs());
        ShowHoverLabel = true;
        ActiveCaptureDevice.Set(nullptr);
        DocumentScene::TearDown();
    }
};

}  // namespace

TEST_F(DocumentUpdate, TheCheckerboardOffsetIsTheCursorByTenTowardZero) {
    // -37.9 / 10 is -3.79: cutting toward zero gives 3 where flooring would give 4, and the
    // expected x carries no minus sign. For y, 2.52 becomes 2.
    SetCurrentMouseEvent(MouseEventArgs(-37.9, 25.2, 0));
    document->OnUpdate();
    EXPECT_EQ(VolumeTexture::GetCheckerboardOffset(), glm::ivec2(3, 2));
}

TEST_F(DocumentUpdate, TheHoverLabelIsTheHighlightTextWithErrorAsEmpty) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // The third case shows that the whole text is compared: a name that merely begins with ERROR
    // is kept.
    for (const Case c : {Case{"Left lung", "Left lung"}, Case{"ERROR", ""}, Case{"ERROR x", "ERROR x"}}) {
        // Drops the element of the case before, so that each label comes from one highlight alone.
        Element::ClearHighlights(false);
        Element::Highlight(Element::CreateCustom(c.name), true, false);
        document->OnUpdate();
        EXPECT_EQ(document->HoverLabel, c.expected) << c.name;
        EXPECT_EQ(GetHighlightText(), c.expected) << c.name;
    }
}

namespace {

// One row of the rule. Where the rule acts, the key form starts in the opposite state to the
// expected one, so an update that did nothing would fail. In the two rows where it must stay, both
// other forms are hidden, which would show it if the rule ran.
struct KeyFormCase {
    const char* name;
    bool sceneInput;
    bool captureMode;
    bool keyAlignHidden;
    bool volumeHidden;
    bool keyFormHiddenBefore;
    bool keyFormHiddenAfter;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const KeyFormCase& c, std::ostream* out) { *out << c.name; }

class KeyFormRule : public DocumentUpdate, public testing::WithParamInterface<KeyFormCase> {};

}  // namespace

TEST_P(KeyFormRule, TheKeyFormIsShownOnlyWhileNeitherAlignmentNorVolumeFormIs) {
    const KeyFormCase& c = GetParam();
    const auto key = AddForm(TheKeyForm, "KeyForm", c.keyFormHiddenBefore);
    document->SceneInput = c.sceneInput;
    document->CaptureMode = c.captureMode;
    keyAlign->hidden = c.keyAlignHidden;
    volume->hidden = c.volumeHidden;
    document->OnUpdate();
    EXPECT_EQ(bool(key->hidden), c.keyFormHiddenAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyFormRule,
    testing::Values(KeyFormCase{"BothHiddenShowsIt", true, false, true, true, true, false},
                    KeyFormCase{"AlignmentShownHidesIt", true, false, false, true, false, true},
                    KeyFormCase{"VolumeShownHidesIt", true, false, true, false, false, true},
                    KeyFormCase{"WithoutSceneInputItStays", false, false, true, true, true, true},
                    KeyFormCase{"InCaptureModeItStays", true, true, true, true, true, true}),
    [](const testing::TestParamInfo<KeyFormCase>& info) { return std::string(info.param.name); });

namespace {

// Starts successfully and delivers nothing; for the button it only matters that a device is in the
// slot.
class NoSource : public CaptureBase {
public:
    bool StartCapture() override { return true; }
};

}  // namespace

TEST_F(DocumentUpdate, TheCaptureButtonIsDisabledExactlyWithoutACaptureSource) {
    const auto search = AddForm(TheSearchForm, "SearchForm", false);
    const auto button = std::make_shared<Control>("CaptureButton", 0, 0, 10, 10);
    search->AddChild(button);
    document->OnUpdate();
    EXPECT_TRUE(button->disabled);
    // The same document is updated again, so the button's state has to follow the slot on a later
    // frame and not just on the first.
    ActiveCaptureDevice.Set(std::make_shared<NoSource>());
    document->OnUpdate();
    EXPECT_FALSE(button->disabled);
}

TEST_F(DocumentUpdate, TheSceneIsUpdatedOnlyWithSceneInput) {
    AddSynk(false);
    // Relies on a new document having its scene input off.
    document->OnUpdate();
    EXPECT_EQ(synk->updates, 0);
    document->SceneInput = true;
    document->OnUpdate();
    EXPECT_EQ(synk->updates, 1);
}

TEST(CaptionFade, AlphaAfterAScreenshot) {
    struct Case {
        double seconds;
        int alpha;
    };
    // The alpha falls faster toward the end of the first second. At exactly 1.0 s the fade still
    // applies (180); just after it the value drops to 128 and stays there.
    for (const Case c : {Case{0, 255}, Case{0.25, 246}, Case{0.5, 235}, Case{0.75, 220}, Case{1.0, 180},
                         Case{1.001, 128}, Case{30, 128}})
        EXPECT_EQ(GLDocument::CaptionAlpha(c.seconds), c.alpha) << c.seconds << " s";
}

TEST(CaptionFade, TheSuffixNamesTheCountWhileItFades) {
    EXPECT_EQ(GLDocument::CaptionText(7, 0.5), "Velkora Viewer (Screenshot Captured #7)");
    EXPECT_EQ(GLDocument::CaptionText(7, 1.5), "Velkora Viewer");
}

namespace {

// The brightest grey of the caption's row band, over a black window.
int CaptionBrightness() {
    // Rows counted up from the window's bottom: the band from 5 to 27
    // pixels above the cell's lower edge.
    const std::vector<std::uint8_t> rgba = testsupport::ReadPixelsRGBA(5, GL::WindowHeight - GL::CellHeight + 5, 115, 22);
    int brightest = 0;
    // Steps from one red byte to the next; for grey text red stands for all three channels. The
    // maximum picks solid glyph pixels over their darker, smoothed edges.
    for (std::size_t i = 0; i < rgba.size(); i += 4) brightest = std::max(brightest, int(rgba[i]));
    return brightest;
}

}  // namespace

TEST_F(DocumentUpdate, TheCaptionFadesOnTheManualClockAfterAScreenshot) {
    ManualClock clock(10000);
    const auto drawCaption = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Without blending the alpha would not reach the pixels, and every draw would read the
        // same grey.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        document->DrawCaption();
        glFinish();
        return CaptionBrightness();
    };
    // Drawn once before the counter rises, so that the rise falls between two draws of this
    // document.
    drawCaption();
    ++GL::ScreenshotCounter;
    const int atOnce = drawCaption();
    SaveWindowPng("document-caption-screenshot.png");
    clock.Advance(500);
    const int half = drawCaption();
    // The clock counts milliseconds: 500 and 1000 make 1.5 s since the screenshot, past the fade.
    clock.Advance(1000);
    const int later = drawCaption();
    SaveWindowPng("document-caption-later.png");
    // The text's solid pixels carry the grey 128 at the caption's alpha.
    EXPECT_NEAR(atOnce, 128, 2);
    // 128 * 235 / 255 is 117 in whole numbers, and the later value 128 * 128 / 255 is 64, far
    // enough apart for the tolerance of 2.
    EXPECT_NEAR(half, 128 * 235 / 255, 2);
    EXPECT_NEAR(later, 128 * 128 / 255, 2);
}

TEST_F(DocumentUpdate, TheHoverLabelIsOneBoxALineBesideTheCursor) {
    AddSynk(false);
    document->SceneInput = true;
    constexpr int cx = 100, cy = 100;
    SetCurrentMouseEvent(MouseEventArgs(cx + 0.7, cy + 0.6, 0));
    const auto drawLabel = [&](const char* label) {
        document->HoverLabel = label;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(0.4f, 0.4f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        document->DrawHoverLabel();
        glFinish();
    };
    const int lh = LineHeight();
    // The cleared background has red 102 (0.4 of 255), so a red of 0 can only come from a box.
    const auto isBox = [](int x, int y) { return WindowPixel(x, y).r == 0; };
    drawLabel("Left lung\nRight lung");
    SaveWindowPng("document-hover-label.png");
    EXPECT_TRUE(isBox(cx + lh - 1, cy - lh + 2)) << "first line's box from (cx + lh, cy - lh)";
    EXPECT_TRUE(isBox(cx + lh - 1, cy + 2)) << "second line's box one line lower";
    // Together with the probe at cx + lh - 1, this places the boxes' left edge between one and
    // four pixels left of cx + lh.
    EXPECT_FALSE(isBox(cx + lh - 4, cy + 2)) << "left of the boxes";
    EXPECT_FALSE(isBox(cx + lh - 1, cy - lh - 3)) << "above the first";
    EXPECT_FALSE(isBox(cx + lh - 1, cy + lh + 3)) << "below the second";

    ShowHoverLabel = false;
    drawLabel("Left lung\nRight lung");
    EXPECT_FALSE(isBox(cx + lh - 1, cy - lh + 2)) << "none while the switch is off";
}

// The configuration form drawn and read back: the three labels right-aligned
// against their fields, the fields' numbers at their left, the diagnostics
// text in three lines and "Save" at the right. Saves a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "gui/config/ConfigForm.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"

namespace {

// Big enough for the whole form, which the test asserts before it reads pixels.
constexpr int ScreenWidth = 640, ScreenHeight = 400;

// Draws the form and measures text by its pixels. Both helpers take a part of the form and turn
// its position into window pixels, so `form` must be set before they are called.
class ConfigFormDraw : public widgettest::WidgetDrawFixture {
protected:
    // TextColumns over a part of the form.
    std::pair<int, int> TextColumns(const Control::ControlPtr& part) {
        // The class name is needed: this one-argument version hides the inherited one, which takes
        // a rectangle. The columns that come back count from the part's left edge.
        return WidgetDrawFixture::TextColumns(form->left + part->left, form->top + part->top, part->width,
                                              part->height);
    }
    // The rows of the part that hold text pixels, counted in runs.
    int TextLineRuns(const Control::ControlPtr& part) {
        const int x0 = form->left + part->left, y0 = form->top + part->top;
        // A pixel counts as text when its darkest channel is at least 200, so only near-white ones
        // do: (220, 210, 205) is text, (255, 255, 0) is not. One such pixel makes a row lit.
        int runs = 0;
        bool inRun = false;
        for (int y = y0; y < y0 + int(part->height); ++y) {
            bool lit = false;
            for (int x = x0; x < x0 + int(part->width) && !lit; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                lit = std::min({p.r, p.g, p.b}) >= 200;
            }
            // Counted where a run begins, so text that reaches the last row is included. Rows
            // dark, lit, lit, dark, lit give 2. Two text lines need at least one dark row between
            // them to count separately.
            if (lit && !inRun) ++runs;
            inRun = lit;
        }
        return runs;
    }

    std::shared_ptr<ConfigForm> form;
};

}  // namespace

TEST_F(ConfigFormDraw, LabelsSitRightAlignedBesideTheNumbersAboveTheDiagnosticsAndSave) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    form = std::make_shared<ConfigForm>("ConfigForm", 20, 40, 100, 100);
    root->AddChild(form);
    form->Show(true);
    form->Update();
    Redraw();
    SaveWindowPng("config-form.png");

    ASSERT_LE(form->top + form->height, ScreenHeight);
    ASSERT_LE(form->left + form->width, ScreenWidth);
    for (const auto& label : {form->labelWidth, form->labelHeight, form->labelGuiScale}) {
        const auto [first, last] = TextColumns(label);
        // The bounds take a label 200 wide. Right-aligned text has to begin after column 66 and
        // end after column 176.
        EXPECT_GT(first, 200 / 3) << label->name << " starts right of its left third";
        EXPECT_GT(last, 200 - 24) << label->name << " ends at its right edge, before the margin and the trailing blank";
    }
    for (const auto& field : {form->textWidth, form->textHeight, form->textGuiScale}) {
        const auto [first, last] = TextColumns(field);
        // Finding no text at all must fail here, before the upper bounds, which a negative column
        // would pass.
        EXPECT_GE(first, 0) << field->name << " shows its number";
        EXPECT_LT(first, 16) << field->name;
        EXPECT_LT(last, 200 / 2) << field->name;
        EXPECT_GT(int(field->left), int(form->labelWidth->left + form->labelWidth->width)) << field->name;
    }
    // One line each for the window, the frame and the scaled frame. A stereo mode would add a
    // fourth.
    EXPECT_EQ(TextLineRuns(form->labelDiagnostics), 3) << "three lines without stereo";
    EXPECT_GT(int(form->labelDiagnostics->top), int(form->textGuiScale->top));
    EXPECT_GT(int(form->buttonOk->top), int(form->labelDiagnostics->top));
    EXPECT_EQ(int(form->buttonOk->left + form->buttonOk->width), int(form->textWidth->left + form->textWidth->width))
        << "Save aligned to the right of the column";
}

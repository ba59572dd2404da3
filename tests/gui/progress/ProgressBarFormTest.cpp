// The progress-bar form: its frame and bar, the cascade and the z-order each
// new form takes, its place in front of the root's children, the message
// widening it, a reset back to the sliding block, workers advancing the bar
// while the main thread draws it, and the drawn form read back (saves a PNG).
//
// Each test runs in a process of its own, so the first form a test makes is
// the first form of the process.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/support/WidgetDrawFixture.h"

using widgettest::IsColour;

namespace {

// The fixture's root, the size of the test window, is the document; tests
// that need room make the GUI 1000 x 800 units without drawing.
class ProgressFormTest : public widgettest::WidgetDrawFixture {
protected:
    // The root is emptied and the GUI given the real window's size again, in case UseLargeGui
    // changed it, before the base class tears down.
    void TearDown() override {
        root->ClearChildren();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetDrawFixture::TearDown();
    }
    void UseLargeGui() {
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
    }
    Control::ControlPtr FrontChild() const { return root->GetFirst(); }
    int EntriesOf(const Control::ControlPtr& control) const {
        int n = 0;
        for (const Control::ControlPtr& c : root->CopyChildren()) n += c == control ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST_F(ProgressFormTest, AFormHoldsOneBarUnderItsTitleAndStartsHidden) {
    UseLargeGui();
    const auto form = MakeProgressBarForm("FileProgressBarForm", 300, 400);
    EXPECT_EQ(form->name, "FileProgressBarForm");
    EXPECT_EQ(form->GetText(), "Loading, Please Wait...");
    EXPECT_TRUE(form->hidden);
    EXPECT_FALSE(form->closeBox);
    EXPECT_EQ(form->width, 300);
    EXPECT_EQ(form->height, 2 * LineHeight() + 50);
    ASSERT_TRUE(form->bar);
    EXPECT_EQ(form->bar->name, "Progress");
    EXPECT_TRUE(form->HasChild(form->bar));
    EXPECT_EQ(form->bar->GetTotal(), 0);
    // The bar starts at left 10 and is 280 wide, which leaves the same margin of 10 on the right
    // of the 300-wide form.
    EXPECT_EQ(form->bar->width, 300 - 20) << "the bar fills the content area";
    EXPECT_EQ(form->bar->top, 34);
    EXPECT_EQ(form->bar->left, 10);
}

TEST_F(ProgressFormTest, FormsCascadeFromMinusTenToTenLineHeightsAndThe22ndStartsOver) {
    const int h = LineHeight();
    std::vector<std::shared_ptr<ProgressBarForm>> forms;
    // There are 21 places, steps -10 to 10, so 23 forms cover the full cycle and two forms of the
    // next. Form 11 has step 0 and stands exactly at (300, 400); form 22 is back at step -10 and
    // form 23 at -9.
    for (int i = 0; i < 23; ++i) forms.push_back(MakeProgressBarForm("SeriesProgressBarForm", 300, 400));
    for (int i = 0; i < 21; ++i) {
        const int step = -10 + i;
        EXPECT_EQ(forms[std::size_t(i)]->top, 300 + step * h) << "form " << i + 1;
        EXPECT_EQ(forms[std::size_t(i)]->left, 400 + step * h) << "form " << i + 1;
    }
    EXPECT_EQ(forms[21]->top, forms[0]->top) << "the 22nd form takes the first form's place";
    EXPECT_EQ(forms[21]->left, forms[0]->left);
    EXPECT_EQ(forms[22]->top, forms[1]->top);
}

TEST_F(ProgressFormTest, TheFirstFormHasZOrderTwoAndEachNextOneHigher) {
    std::vector<std::shared_ptr<ProgressBarForm>> forms;
    for (int i = 0; i < 5; ++i) forms.push_back(MakeProgressBarForm("ArchiveProgressBarForm", 300, 400));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(forms[std::size_t(i)]->zOrder, 2 + i);

    // Forms made on several threads at once still take distinct keys.
    std::vector<std::shared_ptr<ProgressBarForm>> made(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of a vector that already has its full size, so the
    // writes need no lock. t is captured by value because the loop goes on changing it.
    for (std::size_t t = 0; t < made.size(); ++t)
        threads.emplace_back([&made, t] { made[t] = MakeProgressBarForm("FilterTaskProgressBarForm", 300, 400); });
    for (std::thread& t : threads) t.join();
    std::vector<std::int32_t> keys;
    for (const auto& f : made) keys.push_back(f->zOrder);
    // The threads may take their keys in any order, so they are sorted first. The five forms above
    // used 2 to 6; exactly 7 to 14 now means that no key was given twice or skipped.
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], 7 + std::int32_t(i));
}

TEST_F(ProgressFormTest, ShowPutsTheFormOnceInFrontOfTheRootAndAboveFormsOfKeyZero) {
    const auto messageBox = std::make_shared<Form>("MessageBoxForm", 100, 100, 200, 100, false);
    root->AddChild(messageBox);
    // older is made first and so has the lower key, 2 against 3; the order of the two among the
    // root's children depends on that and not on which is shown last.
    const auto older = MakeProgressBarForm("FileProgressBarForm", 300, 400);
    const auto newer = MakeProgressBarForm("ElementsProgressBarForm", 300, 400);

    newer->Show(true);
    EXPECT_EQ(FrontChild(), newer) << "a form that was no child becomes the front one";
    EXPECT_FALSE(newer->hidden);
    root->AddChild(newer);
    newer->Show(true);
    EXPECT_EQ(EntriesOf(newer), 1) << "a second entry is removed";

    older->Show(true);
    EXPECT_EQ(FrontChild(), newer) << "a newer progress form stays in front of an older one";
    EXPECT_EQ(root->CopyChildren()[1], older);

    // The box asks to come to the front but stays last, since its key is below 2 and 3.
    messageBox->Show(true);
    EXPECT_EQ(root->CopyChildren().back(), messageBox) << "a form of key 0 stays behind the progress forms";

    SetLockedDocument(nullptr);
    const auto alone = MakeProgressBarForm("RecorderProgressBarForm", 300, 400);
    alone->Show(true);
    EXPECT_FALSE(alone->hidden) << "without a root the form is only shown";
    EXPECT_EQ(EntriesOf(alone), 0);
    SetLockedDocument(root);
}

TEST_F(ProgressFormTest, TheMessageWidensTheFormToTheBar) {
    UseLargeGui();
    const auto form = MakeProgressBarForm("SearchProgressForm", 300, 400);
    form->SetMessage("Short");
    EXPECT_EQ(form->width, 300) << "a short message keeps the width";
    // The text must be wider than the bar's 280 for the form to grow; the 20 added to its width
    // below is the margin of 10 on each side.
    const String longMessage(std::string(60, 'M'));
    form->SetMessage(longMessage);
    EXPECT_EQ(form->bar->GetText(), longMessage);
    EXPECT_EQ(form->width, TextWidth(longMessage.c_str()) + 20);
    EXPECT_EQ(form->bar->width, TextWidth(longMessage.c_str()));

    form->bar = nullptr;
    form->SetMessage("ignored");
    EXPECT_EQ(form->width, TextWidth(longMessage.c_str()) + 20) << "a form without a bar is left alone";
}

TEST_F(ProgressFormTest, ResetProgressReturnsToTheSlidingBlockAndShowsInFront) {
    ManualClock clock(50000);
    const auto other = std::make_shared<Form>("MessageBoxForm", 100, 100, 200, 100, false);
    root->AddChild(other);
    const auto form = MakeProgressBarForm("LoadAllSeriesProgressBarForm", 300, 400);
    // Brings the bar to 5 of 10 and then shows the other form, so the reset has a total, a count
    // and a place in front to change.
    form->bar->SetTotal(10);
    for (int i = 0; i < 5; ++i) form->bar->Increment();
    other->Show(true);

    form->ResetProgress();
    EXPECT_EQ(form->bar->GetTotal(), 0);
    EXPECT_EQ(form->bar->GetCount(), 0);
    EXPECT_FALSE(form->hidden);
    EXPECT_EQ(FrontChild(), form);

    // The test moves the clock itself, so the frames don't depend on the machine's speed. At least
    // 3 steps in 4 frames allows for one frame that doesn't move the block.
    for (int frame = 0; frame < 4; ++frame) {
        clock.Advance(11);
        root->Update();
    }
    EXPECT_GE(form->bar->GetCount(), 3) << "the block slides by itself again";

    form->bar = nullptr;
    // Hidden first, so that only ResetProgress can have shown it.
    form->Hide();
    form->ResetProgress();
    EXPECT_FALSE(form->hidden) << "a form without a bar is still shown";
}

TEST_F(ProgressFormTest, WorkersAdvanceTheBarWhileTheMainThreadDrawsTheForm) {
    const auto form = MakeProgressBarForm("FilterTaskProgressBarForm", 300, 400);
    form->SetMessage("Processing.... Median");
    form->Show(true);
    constexpr int Workers = 4, Steps = 2000;
    form->bar->SetTotal(Workers * Steps);
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
        workers.emplace_back([&form] {
            // Each reset may wipe out what other workers have counted. If all resets come first
            // the count ends at 4 * 2000 = 8000; if the last comes after the other workers are
            // done it ends at 2000. The bounds below allow for that range.
            form->bar->Reset();
            for (int i = 0; i < Steps; ++i) form->bar->Increment();
        });
    for (int frame = 0; frame < 20; ++frame) {
        root->Update();
        Redraw();
        if (frame == 10) form->SetMessage("Processing.... Gaussian");
    }
    for (std::thread& t : workers) t.join();
    EXPECT_LE(form->bar->GetCount(), Workers * Steps);
    EXPECT_GE(form->bar->GetCount(), Steps) << "the last reset is followed by its worker's steps at least";
}

TEST_F(ProgressFormTest, TheShownFormDrawsItsBarHalfFilled) {
    // The first form moves up and left by ten line heights: it lands at (5, 5).
    const int home = 5 + 10 * LineHeight();
    const auto form = MakeProgressBarForm("FileProgressBarForm", home, home);
    form->SetMessage("Processing.... Median");
    form->bar->SetTotal(10);
    for (int i = 0; i < 5; ++i) form->bar->Increment();
    form->Show(true);
    Redraw();
    // Saved before the pixel checks, so the picture exists when one of them fails.
    SaveWindowPng("progress-form.png");

    const int barLeft = form->left + form->bar->left, barTop = form->top + form->bar->top;
    const int w = form->bar->width, y = barTop + LineHeight() / 2;
    const Color fill = DefaultBorderColor;
    // The samples keep 2 or 3 pixels away from the bar's ends and its middle, where a border or
    // the edge of the fill may lie. With w = 280 the filled ones are at 2, 70 and 138 and the
    // empty ones at 142, 210 and 277.
    for (const int x : {barLeft + 2, barLeft + w / 4, barLeft + w / 2 - 2})
        EXPECT_TRUE(IsColour(WindowPixel(x, y), fill.r, fill.g, fill.b)) << "filled at " << x - barLeft;
    for (const int x : {barLeft + w / 2 + 2, barLeft + 3 * w / 4, barLeft + w - 3})
        EXPECT_TRUE(IsColour(WindowPixel(x, y), 255, 255, 255)) << "empty at " << x - barLeft;
    // Counts white pixels in a band one line high, starting a line height and 5 below the bar's
    // top. A count is enough to show that text is there without relying on the exact shape of its
    // letters.
    int white = 0;
    for (int row = barTop + LineHeight() + 5; row < barTop + 2 * LineHeight() + 5; ++row)
        for (const auto& p : Row(row, barLeft, barLeft + w)) white += IsColour(p, 255, 255, 255) ? 1 : 0;
    EXPECT_GT(white, 40) << "the message under the bar";
}

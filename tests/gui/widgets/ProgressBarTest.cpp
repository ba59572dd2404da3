// The progress indicator and its bar: counting from worker threads while the
// main thread draws, the fill read back for a total and the sliding block
// without one, the block's pace on the program's clock, and the message.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <thread>
#include <vector>

#include "foundation/time/Clock.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ProgressBarControl.h"

using testsupport::Rgba;

namespace {

// At 200 units one percent is exactly two pixels, so the percent spans in the fill table convert
// without rounding.
constexpr int BarTop = 60, BarLeft = 20, BarWidth = 200;

// An exact match, without the tolerance the picture tests use; alpha is ignored.
bool Is(const Rgba& p, const Color& c) { return p.r == c.r && p.g == c.g && p.b == c.b; }

class ProgressBar : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        bar = std::make_shared<ProgressBarControl>("Progress");
        // The height holds two lines and 10 units of spacing: the bar takes the first line, and
        // the message starts LineHeight() + 5 below the top.
        bar->SetBounds(BarTop, BarLeft, BarWidth, 2 * LineHeight() + 10);
        root->AddChild(bar);
    }
    void TearDown() override {
        // Checked after every test of this fixture and before the base teardown, so a GL error
        // raised by any of its draws fails the test that made it.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        WidgetFixture::TearDown();
    }
    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // The bar's middle row: true where it is filled, false where white.
    // Pixels of neither colour fail the test.
    std::vector<bool> FilledRow() {
        // Entry 0 is the pixel at BarLeft, so indexes count from the bar's left edge and not from
        // the window's.
        std::vector<bool> filled;
        const int y = BarTop + LineHeight() / 2;
        for (int x = BarLeft; x < BarLeft + BarWidth; ++x) {
            const Rgba p = WindowPixel(x, y);
            EXPECT_TRUE(Is(p, DefaultBorderColor) || Is(p, ColorWhite)) << "x " << x;
            filled.push_back(Is(p, DefaultBorderColor));
        }
        return filled;
    }

    std::shared_ptr<ProgressBarControl> bar;
};

// A total of zero selects the sliding block. Each span includes its start and excludes its end,
// and an empty list means a bar that is white throughout.
struct FillCase {
    std::int32_t total;
    std::int32_t count;
    // Filled percent spans of the width.
    std::vector<std::pair<int, int>> spans;
};

}  // namespace

TEST_F(ProgressBar, TheFillShowsTheCountOrTheSlidingBlock) {
    // Without a total the block is 25 percent wide and starts at count modulo 100. At 80 it would
    // reach 105, so 5 percent wraps to the left; at 199 it starts at 99 and 24 percent wraps.
    const std::vector<FillCase> cases = {
        {10, 5, {{0, 50}}},
        {4, 1, {{0, 25}}},
        {10, 0, {}},
        {10, 10, {{0, 100}}},
        {10, 25, {{0, 100}}},  // a count past the total fills the bar and no more
        {0, 0, {{0, 25}}},
        {0, 30, {{30, 55}}},
        {0, 75, {{75, 100}}},
        {0, 80, {{0, 5}, {80, 100}}},
        {0, 199, {{0, 24}, {99, 100}}},
    };
    for (const FillCase& c : cases) {
        bar->SetTotal(c.total);
        // The count carries over when only the total changes, so each case has to be reset; the
        // total set just before is kept.
        bar->Reset();
        for (int i = 0; i < c.count; ++i) bar->Increment();
        Redraw();
        if (c.total == 0 && c.count == 80) SaveWindowPng("progress-bar-wrapped.png");
        const std::vector<bool> filled = FilledRow();
        for (int x = 0; x < BarWidth; ++x) {
            bool expected = false;
            for (const auto& [from, to] : c.spans) expected = expected || (x >= BarWidth * from / 100 && x < BarWidth * to / 100);
            EXPECT_EQ(filled[x], expected) << "total " << c.total << ", count " << c.count << ", x " << x;
        }
    }
}

TEST_F(ProgressBar, TheMessageIsCentredUnderTheBarAndSetsItsWidth) {
    bar->SetMessage("Processing.... Median");
    EXPECT_EQ(bar->GetText(), "Processing.... Median");
    EXPECT_EQ(bar->GetWidth(), TextWidth("Processing.... Median"));
    // SetMessage has changed the width to that of the text, so the bar's width must be given again
    // before the centring can be measured.
    bar->SetBounds(BarTop, BarLeft, BarWidth, 2 * LineHeight() + 10);
    bar->SetTotal(10);
    bar->Reset();
    for (int i = 0; i < 5; ++i) bar->Increment();
    Redraw();
    SaveWindowPng("progress-bar.png");
    const int y0 = BarTop + LineHeight() + 5, y1 = y0 + LineHeight();
    const int half = TextWidth("Processing.... Median") / 2, centre = BarLeft + BarWidth / 2;
    // Only pure white pixels count, so blended glyph edges add nothing to the sum.
    const auto white = [&](int x0, int x1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += Is(WindowPixel(x, y), ColorWhite);
        return n;
    };
    EXPECT_GT(white(centre - half, centre), 20) << "left half of the message";
    EXPECT_GT(white(centre, centre + half), 20) << "right half of the message";
    // The gap of 2 units on both sides leaves room for the halved text width being rounded.
    EXPECT_EQ(white(BarLeft, centre - half - 2) + white(centre + half + 2, BarLeft + BarWidth), 0)
        << "nothing outside the centred message";
}

TEST_F(ProgressBar, WithoutATotalTheBlockStepsOncePerTenMillisecondsAtMost) {
    ManualClock clock(100000);
    bar->OnUpdate();  // starts the shared stamp on this clock
    // The first update may itself count a step, depending on the stamp it finds, so the count is
    // cleared after it.
    bar->Reset();
    struct Step {
        double advance;
        std::int32_t countAfter;
    };
    // A step needs more than 10 ms since the last one: 10 is not enough, 10 + 1 is, and then 5 + 6
    // = 11 gives the second. A pause of 1000 ms still adds a single step; missed ones are not made
    // up.
    const std::vector<Step> steps = {{10, 0}, {1, 1}, {0, 1}, {5, 1}, {6, 2}, {1000, 3}};
    for (const Step& s : steps) {
        clock.Advance(s.advance);
        bar->OnUpdate();
        EXPECT_EQ(bar->GetCount(), s.countAfter) << "after " << s.advance << " ms";
    }
    bar->SetTotal(5);
    clock.Advance(1000);
    bar->OnUpdate();
    EXPECT_EQ(bar->GetCount(), 3) << "a bar with a total only counts what the task reports";
}

TEST_F(ProgressBar, WorkerIncrementsWhileTheMainThreadUpdatesAndDrawsAreAllCounted) {
    // The total equals the 8000 increments to come, so a single lost one shows in the final count.
    // It is set before any worker starts.
    constexpr int Workers = 4, Steps = 2000;
    bar->SetTotal(Workers * Steps);
    bar->Reset();
    std::vector<std::thread> workers;
    for (int w = 0; w < Workers; ++w)
        workers.emplace_back([this] {
            for (int i = 0; i < Steps; ++i) bar->Increment();
        });
    std::int32_t last = 0;
    // The workers may finish during these frames or after them, so only growth can be checked
    // here. The exact count has to wait for the joins.
    for (int frame = 0; frame < 20; ++frame) {
        root->Update();
        Redraw();
        const std::int32_t now = bar->GetCount();
        EXPECT_GE(now, last) << "the count only grows between resets";
        last = now;
    }
    for (std::thread& t : workers) t.join();
    EXPECT_EQ(bar->GetCount(), Workers * Steps);
    Redraw();
    for (const bool filled : FilledRow()) EXPECT_TRUE(filled);

    // Reset is called from a second thread as well; the join makes sure it has finished before the
    // count is read.
    std::thread resetter([this] { bar->Reset(); });
    resetter.join();
    EXPECT_EQ(bar->GetCount(), 0);
}

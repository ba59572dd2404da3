// The search box drawn, and used from the mouse input thread while the
// main thread types, updates and draws (run under ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "gui/controls/MouseThread.h"
#include "info/search/SearchBox.h"
#include "info/search/SearchIndexFixture.h"
#include "info/support/HypertextFixture.h"
#include "support/Waiting.h"

namespace {

using namespace searchtest;

class SearchBoxDrawTest : public hypertexttest::HypertextFixture {
protected:
    void SetUp() override {
        HypertextFixture::SetUp();
        SearchNameTable::SetOverride(std::shared_ptr<const SearchNameTable>(&FixtureTable(), [](auto*) {}));
        form->Hide();
        box = std::make_shared<SearchBox>("SearchBox", 10, 10, 300);
        root->AddChild(box);
    }
    void TearDown() override {
        ASSERT_TRUE(testsupport::WaitUntil([] { return !SearchBox::IsSearchRunning(); }));
        SearchNameTable::SetOverride(nullptr);
        HypertextFixture::TearDown();
    }
    std::shared_ptr<SearchBox> box;
};

bool IsGrey(const testsupport::Rgba& p, int level) {
    return std::abs(p.r - level) <= 8 && std::abs(p.g - level) <= 8 && std::abs(p.b - level) <= 8;
}

TEST_F(SearchBoxDrawTest, TheListIsDrawnUnderTheBoxWithItsOutlineAndRows) {
    const int line = LineHeight();
    const int panelTop = 10 + line;
    // Nothing under the box while the list is closed.
    root->DrawGui();
    EXPECT_EQ(WindowPixel(11, panelTop + line).r, 0);

    box->SetText("heart");
    box->OnUpdate();
    box->SetSelectedIndex(1);
    root->DrawGui();
    SaveWindowPng("search-box-list.png");
    // The panel's left edge is the grey outline, from its top to its bottom
    // (the line lands on the box's first or second pixel column).
    const int bottom = panelTop + box->GetListHeight() - 1;
    for (int y : {panelTop + 1, panelTop + line, bottom - 2})
        EXPECT_TRUE(IsGrey(WindowPixel(10, y), 96) || IsGrey(WindowPixel(11, y), 96)) << y;
    // The panel is filled: not black inside it.
    const testsupport::Rgba inside = WindowPixel(200, panelTop + 2);
    EXPECT_GT(int(inside.r) + inside.g + inside.b, 0);
    // The selected row draws in the highlight colour somewhere along it.
    const Color highlight = box->highlightColor;
    bool found = false;
    for (int x = 12; x < 10 + box->GetListWidth() && !found; ++x)
        for (int y = panelTop + line; y < panelTop + 2 * line && !found; ++y) {
            const testsupport::Rgba p = WindowPixel(x, y);
            found = std::abs(p.r - highlight.r) < 24 && std::abs(p.g - highlight.g) < 24 &&
                    std::abs(p.b - highlight.b) < 24;
        }
    EXPECT_TRUE(found);
}

// The mouse input thread hovers, Shift-free clicks rows and clicks outside
// while the main thread types, updates and draws the box.
TEST_F(SearchBoxDrawTest, MouseThreadAndMainThreadShareTheList) {
    std::atomic<bool> stop{false};
    std::thread mouse([&] {
        const MouseHandlerScope handler;
        int i = 0;
        while (!stop) {
            const int line = DefaultFont->GetLineHeight();
            MouseEventArgs move(30, 10 + (i % 6) * line + line / 2.0, 0);
            move.type = MouseEventType::Move;
            box->OnMouseMove(move);
            (void)box->IsExpanded();
            if (i % 5 == 0) {
                MouseEventArgs click(30, 10 + 2 * line + line / 2.0, 0);
                click.type = MouseEventType::LeftRelease;
                box->OnLeftClick(click);
            }
            if (i % 7 == 0) {
                MouseEventArgs outside(900, 700, 0);
                outside.type = MouseEventType::LeftRelease;
                box->OnLeftClick(outside);
            }
            ++i;
        }
    });
    for (int frame = 0; frame < 150; ++frame) {
        if (frame % 10 == 0) box->SetText(frame % 20 == 0 ? "heart" : "lung");
        box->OnUpdate();
        root->DrawGui();
    }
    stop = true;
    mouse.join();
    box->OnUpdate();
    // Whatever the order, the selection stays within the list, and every
    // structure the clicks opened was a row of "heart" or "lung".
    const std::vector<Element*> rows = box->GetResults();
    EXPECT_LT(box->GetSelectedIndex(), std::int32_t(rows.size()));
    const std::vector<Element*> heart = MatchTypeAhead(FixtureTable(), "heart", SearchBox::VisibleRows());
    const std::vector<Element*> lung = MatchTypeAhead(FixtureTable(), "lung", SearchBox::VisibleRows());
    for (std::int32_t uid : Selected()) EXPECT_TRUE(Has(heart, uid) || Has(lung, uid)) << uid;
}

}  // namespace

// The text window: its parts as Build places them, the page history (its
// limit, dropping the pages ahead, the same page twice), the buttons going
// back and forward, the shared scroll fraction, and the history used from
// two threads while the page is drawn.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <glm/geometric.hpp>

#include "foundation/time/Clock.h"
#include "gui/fonts/Font.h"
#include "support/GLTestWindow.h"
#include "vr/controls/ControlTestSupport.h"
#include "vr/controls/PrimaryControl3D.h"
#include "vr/input/Interaction3D.h"
#include "vr/input/VRSwitches.h"
#include "vr/panels/BlockLabel3D.h"
#include "vr/panels/BlockLabel3DBlocks.h"
#include "vr/panels/PanelTarget.h"
#include "vr/panels/PictureButton3D.h"
#include "vr/panels/Scroller3D.h"
#include "vr/panels/TextWindow3D.h"

using namespace controltest;
using namespace paneltest;

namespace {

// Shown reads the page of whatever window points to, so a test may put its own TextWindow3D there
// in place of the one built by SetUp.
class TextWindowTest : public SimulatedHands {
protected:
    void SetUp() override {
        SimulatedHands::SetUp();
        // Made before the text window, since constructing controls builds the shader programs and
        // needs the context current.
        testsupport::TestWindow();
        window = Control3D::Make<TextWindow3D>(nullptr, glm::mat4(1.0f));
        window->Size = glm::vec2(1.5f, 1.75f);
        // Build places the parts by the window's size, so the size is set first; before Build
        // there is no page to draw.
        window->Build();
    }
    void TearDown() override {
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
        // Click leaves gaze tracking on, and the switch outlives the test.
        GazeTracking = false;
        SimulatedHands::TearDown();
    }

    // The page's text as laid out by a draw: its text blocks, one a line.
    String Shown() {
        PanelTarget target;
        window->GetPage()->Draw(glm::mat4(1.0f));
        String text;
        // Blocks of other kinds are skipped, and the lines are joined without breaks.
        for (const auto& block : window->GetPage()->GetBlocks())
            if (const auto* line = dynamic_cast<BlockLabel3D::StringBlock*>(block.get())) text += line->text;
        return text;
    }
    // A gaze dwell of more than two seconds clicks the button.
    void Click(const std::shared_ptr<PictureButton3D>& button) {
        GazeTracking = true;
        vr::VREvent_t event{};
        event.trackedDeviceIndex = kHeadset;
        PrimaryControl3D::GetInstance()->SetHovered(button.get(), kRightHand);
        // The first headset event starts the dwell on the hovered button, and the second, 2100 ms
        // later, finds it over the limit.
        Interaction3D::GetInstance()->CallRawHandlers(event, vr::TrackedDevicePose_t{});
        clock.Advance(2100);
        Interaction3D::GetInstance()->CallRawHandlers(event, vr::TrackedDevicePose_t{});
        PrimaryControl3D::GetInstance()->SetHovered(nullptr, kRightHand);
        clock.Advance(10);
        // An event with nothing hovered ends the dwell, so that the next click, even on the same
        // button, starts counting from zero.
        Interaction3D::GetInstance()->CallRawHandlers(event, vr::TrackedDevicePose_t{});
    }

    ManualClock clock{7e8};
    std::shared_ptr<TextWindow3D> window;
};

bool Near(const glm::vec4& a, const glm::vec4& b) { return glm::distance(a, b) < 1e-5f; }

}  // namespace

TEST_F(TextWindowTest, BuildPlacesTwoButtonsThePageAndTheScrollBarByTheWindowsHeight) {
    const auto children = window->CopyChildren();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0], window->GetBackButton());
    EXPECT_EQ(children[1], window->GetForwardButton());
    EXPECT_EQ(children[2], window->GetPage());
    EXPECT_EQ(children[3], window->GetScroller());
    const float xs[] = {-0.6f, -0.35f};
    for (std::size_t k = 0; k < 2; ++k) {
        const auto button = std::dynamic_pointer_cast<PictureButton3D>(children[k]);
        ASSERT_TRUE(button);
        // Half the height, 0.875, less 0.15 gives the buttons' 0.725. Their lower edge at 0.625 is
        // 0.05 above the page, whose 1.4 m round -0.125 reach from -0.825 to 0.575.
        EXPECT_TRUE(Near(button->GetOwnLocalMatrix()[3], glm::vec4(xs[k], 0.725f, 0.001f, 1.0f))) << k;
        EXPECT_EQ(button->Color, glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_EQ(button->Size, glm::vec2(0.2f, 0.2f));
        EXPECT_EQ(button->PictureScale, 0.9f);
    }
    const auto page = window->GetPage();
    EXPECT_TRUE(Near(page->GetOwnLocalMatrix()[3], glm::vec4(-0.025f, -0.125f, 0.001f, 1.0f)));
    EXPECT_NEAR(page->Size.x, 1.35f, 1e-6f);
    EXPECT_NEAR(page->Size.y, 1.4f, 1e-6f);
    EXPECT_EQ(page->Color, glm::vec4(0.1f, 0.1f, 0.1f, 1.0f));
    EXPECT_EQ(page->TextColor, glm::vec4(1.0f));
    ASSERT_NE(page->TextFont, nullptr);
    EXPECT_EQ(page->TextFont->GetSize(), 32);
    const auto scroller = window->GetScroller();
    // The page spans -0.7 to 0.65 across and the bar, 0.05 wide, continues it to 0.7.
    EXPECT_TRUE(Near(scroller->GetOwnLocalMatrix()[3], glm::vec4(0.675f, -0.125f, 0.001f, 1.0f)));
    EXPECT_NEAR(scroller->Size.x, 0.05f, 1e-6f);
    EXPECT_NEAR(scroller->Size.y, 1.4f, 1e-6f);
}

TEST_F(TextWindowTest, TheHistoryKeepsTheLastTenPagesAndDropsThePagesAhead) {
    // Each step: a page name to show, '<' for Back or '>' for Forward.
    struct Case {
        const char* name;
        std::vector<String> steps;
        std::vector<String> history;
        std::int32_t index;
    };
    std::vector<String> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(String("page ") + std::to_string(i));
    // Twelve pages against a limit of ten: pages 0 and 1 fall out at the front, and the current
    // index ends at 9.
    const std::vector<String> lastTen(twelve.begin() + 2, twelve.end());
    // In the first case two steps back from C reach A at index 0; D then drops B and C and becomes
    // index 1. An empty history has index -1.
    const Case cases[] = {
        {"back twice then a new page", {"A", "B", "C", "<", "<", "D"}, {"A", "D"}, 1},
        {"twelve pages", twelve, lastTen, 9},
        {"the same page twice", {"A", "A"}, {"A"}, 0},
        {"back at the first page", {"A", "B", "<", "<", "<"}, {"A", "B"}, 0},
        {"forward at the last page", {"A", "B", "<", ">", ">"}, {"A", "B"}, 1},
        {"back and forward on nothing", {"<", ">"}, {}, -1},
        {"the page ahead again after going back", {"A", "B", "<", "B"}, {"A", "B"}, 1},
    };
    for (const Case& c : cases) {
        window = Control3D::Make<TextWindow3D>(nullptr, glm::mat4(1.0f));
        window->Size = glm::vec2(1.5f, 1.75f);
        window->Build();
        for (const String& step : c.steps) {
            if (step == "<")
                window->Back();
            else if (step == ">")
                window->Forward();
            else
                window->ShowPage(step);
        }
        EXPECT_EQ(window->GetHistory(), c.history) << c.name;
        EXPECT_EQ(window->GetCurrentIndex(), c.index) << c.name;
        // Index -1 has no entry to compare with, and as a std::size_t it would lie far outside the
        // history.
        if (c.index >= 0) {
            EXPECT_EQ(Shown(), c.history[std::size_t(c.index)]) << c.name;
        }
    }
}

TEST_F(TextWindowTest, ANewPageShowsTheWindowAndTheSamePageAgainLeavesItHidden) {
    window->SetHidden(true);
    window->ShowPage("first");
    EXPECT_FALSE(window->IsHidden());
    window->SetHidden(true);
    // The text is compared with the current page, and a match leaves the hidden flag as it is; a
    // different page clears it.
    window->ShowPage("first");
    EXPECT_TRUE(window->IsHidden()) << "the page it shows already";
    window->ShowPage("second");
    EXPECT_FALSE(window->IsHidden());
}

TEST_F(TextWindowTest, APageGivenBeforeBuildIsRecordedAndShownByTheButtons) {
    auto early = Control3D::Make<TextWindow3D>(nullptr, glm::mat4(1.0f));
    early->Size = glm::vec2(1.5f, 1.75f);
    early->SetHidden(true);
    early->ShowPage("early");
    EXPECT_EQ(early->GetHistory(), std::vector<String>{"early"});
    EXPECT_FALSE(early->IsHidden());
    early->Build();
    window = early;
    EXPECT_EQ(Shown(), "") << "not handed to a page that did not exist";
    // Back at index 0 has no earlier page to go to but hands the current one to the page again,
    // which is how a text recorded before Build first appears.
    window->Back();
    EXPECT_EQ(Shown(), "early");
}

TEST_F(TextWindowTest, TheButtonsGoBackAndForward) {
    for (const char* page : {"A", "B", "C"}) window->ShowPage(page);
    // Three pages leave the index at 2; the clicks take it to 1, 0 and 1 again.
    Click(window->GetBackButton());
    EXPECT_EQ(window->GetCurrentIndex(), 1);
    EXPECT_EQ(Shown(), "B");
    Click(window->GetBackButton());
    EXPECT_EQ(Shown(), "A");
    Click(window->GetForwardButton());
    EXPECT_EQ(window->GetCurrentIndex(), 1);
    EXPECT_EQ(Shown(), "B");
}

TEST_F(TextWindowTest, BackOnTheFirstPageShowsItAgainFromTheTop) {
    String longPage;
    for (int i = 0; i < 80; ++i) longPage += "line\n";
    window->ShowPage(longPage);
    // The page is drawn once before the scroll is set and once after Back, so the 0 checked is the
    // fraction that still stands after a draw.
    static_cast<void>(Shown());
    window->GetScroller()->GetSetter()(0.6f, 0.6f);
    EXPECT_EQ(window->GetScrollFraction(), 0.6f);
    window->Back();
    static_cast<void>(Shown());
    EXPECT_EQ(window->GetScrollFraction(), 0.0f);
}

TEST_F(TextWindowTest, TheScrollBarStoresAnyFractionAndThePageClampsIt) {
    // Bar and page share one fraction. The bar's setter stores 1.4 as given; the page's setter
    // limits the same 1.4 to 1 and -0.3 to 0.
    window->GetScroller()->GetSetter()(1.4f, 0.4f);
    EXPECT_EQ(window->GetScrollFraction(), 1.4f);
    EXPECT_EQ(window->GetScroller()->GetFraction(), 1.4f);
    const BlockLabel3D::ScrollSetter pageSetter = window->GetPage()->GetScrollSetter();
    ASSERT_TRUE(pageSetter);
    pageSetter(1.4f);
    EXPECT_EQ(window->GetScrollFraction(), 1.0f);
    pageSetter(-0.3f);
    EXPECT_EQ(window->GetScrollFraction(), 0.0f);
    pageSetter(0.25f);
    EXPECT_EQ(window->GetScrollFraction(), 0.25f);
}

TEST_F(TextWindowTest, PagesAndButtonsFromTwoThreadsWhileThePageDrawsKeepTheHistoryWhole) {
    std::atomic<bool> done{false};
    std::thread pages([this, &done] {
        // The names repeat after fifteen, more than the history holds, and neighbours always
        // differ. The last i is 399, and 399 - 26 * 15 = 9.
        for (int i = 0; i < 400; ++i) window->ShowPage(String("page ") + std::to_string(i % 15));
        done = true;
    });
    std::thread buttons([this, &done] {
        while (!done) {
            window->Back();
            window->Forward();
        }
    });
    // Drawing stays on this thread, where the test window's context is current, while the other
    // two change history and index.
    PanelTarget target;
    while (!done) window->GetPage()->Draw(glm::mat4(1.0f));
    pages.join();
    buttons.join();
    const auto history = window->GetHistory();
    // Going back between two pages drops the pages ahead: the history may be shorter.
    EXPECT_GE(history.size(), 1u);
    EXPECT_LE(history.size(), TextWindow3D::kHistoryLength);
    // Back and Forward interleave with the pages in no fixed order, so only the index's range is
    // checked, not its value.
    EXPECT_GE(window->GetCurrentIndex(), 0);
    EXPECT_LT(window->GetCurrentIndex(), std::int32_t(history.size()));
    EXPECT_EQ(history.back(), "page 9") << "the last page given";
}

// Hot keys: which binding a key-down fires, with which count, and what
// happens to bindings registered again.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "gl/window/Keyboard.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"

namespace {

using Info = HotkeyManager::HotkeyInfo;
using namespace platform;

// The keys held in the key-state table; every other key released.
void Hold(std::initializer_list<int> keys) {
    // Init clears what an earlier call left, so each call replaces the set of held keys instead of
    // adding to it. The high bit, 0x80, marks a key as down.
    Keyboard::Init();
    for (int key : keys) Keyboard::KeyState[std::size_t(key)] = 0x80;
}

class HotkeyManagerTest : public ::testing::Test {
protected:
    // The key-state table is static and outlives the fixture, so keys still held here would leak
    // into the next test.
    void TearDown() override { Keyboard::Init(); }

    // Registers a handler that records each call's key and count.
    void Record(int key, bool alt, bool shift, bool ctrl) {
        // The expectations inside the handler tell bindings of the same key apart, since calls
        // keeps just the key and the count. Register takes alt, shift, ctrl in that order, which
        // differs from the field order of Info.
        manager->Register(key, alt, shift, ctrl, [this, alt, shift, ctrl](Info& info, unsigned int count) {
            EXPECT_EQ(info.alt, alt);
            EXPECT_EQ(info.shift, shift);
            EXPECT_EQ(info.ctrl, ctrl);
            calls.emplace_back(info.key, count);
        });
    }

    // A manager of its own for each test, not the process-wide Instance, so bindings and counts
    // start from nothing.
    std::shared_ptr<HotkeyManager> manager = std::make_shared<HotkeyManager>();
    std::vector<std::pair<int, unsigned int>> calls;
};

}  // namespace

TEST_F(HotkeyManagerTest, ABindingFiresOnlyWithExactlyItsModifiersHeld) {
    Record(VK_ESCAPE, false, true, false);  // Shift+Escape
    const struct {
        std::initializer_list<int> held;
        bool fires;
    } cases[] = {{{VK_ESCAPE}, false},
                 {{VK_ESCAPE, VK_SHIFT}, true},
                 {{VK_ESCAPE, VK_SHIFT, VK_CONTROL}, false},
                 {{VK_ESCAPE, VK_SHIFT, VK_MENU}, false},
                 {{VK_ESCAPE, VK_CONTROL}, false},
                 {{VK_SHIFT}, false}};  // Escape already released
    // Counts the expected fires of Shift+Escape. Plain Escape comes down in the row before it, yet
    // the first fire must report 1: a press with other modifiers does not raise this binding's
    // count.
    unsigned int fired = 0;
    for (const auto& c : cases) {
        calls.clear();
        Hold(c.held);
        manager->OnKeyDown(VK_ESCAPE);
        // An assertion that ends the test, because calls[0] is read next.
        ASSERT_EQ(calls.size(), c.fires ? 1u : 0u);
        if (c.fires) EXPECT_EQ(calls[0], std::make_pair(VK_ESCAPE, ++fired));
    }
}

TEST_F(HotkeyManagerTest, ABindingWithoutModifiersDoesNotFireWhileShiftIsHeld) {
    // Function key codes are consecutive, so VK_F1 + 4 is F5. The press with Shift held must leave
    // the plain binding's count alone, which is why the later fire reports 1.
    Record(VK_F1 + 4, false, false, false);
    Hold({VK_F1 + 4, VK_SHIFT});
    manager->OnKeyDown(VK_F1 + 4);
    EXPECT_TRUE(calls.empty());
    Hold({VK_F1 + 4});
    manager->OnKeyDown(VK_F1 + 4);
    EXPECT_EQ(calls, (std::vector<std::pair<int, unsigned int>>{{VK_F1 + 4, 1}}));
}

TEST_F(HotkeyManagerTest, CountsRiseWithEachFireAndRegisteringAgainStartsThemAgain) {
    int firstHandlerCalls = 0;
    manager->Register(VK_LEFT, false, false, false, [&](Info&, unsigned int) { ++firstHandlerCalls; });
    Hold({VK_LEFT});
    manager->OnKeyDown(VK_LEFT);
    manager->OnKeyDown(VK_LEFT);
    EXPECT_EQ(firstHandlerCalls, 2);
    Record(VK_LEFT, false, false, false);
    manager->OnKeyDown(VK_LEFT);
    manager->OnKeyDown(VK_LEFT);
    EXPECT_EQ(firstHandlerCalls, 2) << "the second registration replaces the first";
    EXPECT_EQ(calls, (std::vector<std::pair<int, unsigned int>>{{VK_LEFT, 1}, {VK_LEFT, 2}}));
}

TEST_F(HotkeyManagerTest, AnUnboundCombinationIsCountedUntilItIsRegistered) {
    Hold({VK_RIGHT, VK_CONTROL});
    manager->OnKeyDown(VK_RIGHT);
    manager->OnKeyDown(VK_RIGHT);
    // Info's fields run key, ctrl, alt, shift, so this asks for Ctrl+Right. Registering that
    // combination drops the two presses already counted, and its first fire reports 1, not 3.
    EXPECT_EQ(manager->Count(Info{VK_RIGHT, true, false, false}), 2u);
    Record(VK_RIGHT, false, false, true);
    EXPECT_EQ(manager->Count(Info{VK_RIGHT, true, false, false}), 0u);
    manager->OnKeyDown(VK_RIGHT);
    EXPECT_EQ(calls, (std::vector<std::pair<int, unsigned int>>{{VK_RIGHT, 1}}));
}

TEST_F(HotkeyManagerTest, FireHomeFiresWithoutHomeHeldUsingTheModifiersHeldNow) {
    // Two bindings of one key that differ in Alt stand side by side; neither replaces the other.
    Record(VK_HOME, false, false, false);
    Record(VK_HOME, true, false, false);
    Hold({});
    manager->OnKeyDown(VK_HOME);
    EXPECT_TRUE(calls.empty()) << "a key-down of a key no longer held is ignored";
    manager->FireHome();
    Hold({VK_MENU});
    manager->FireHome();
    ASSERT_EQ(calls.size(), 2u);
    // The count is 1 although a key-down came before FireHome, so an ignored key-down is not
    // counted either.
    EXPECT_EQ(calls[0], std::make_pair(VK_HOME, 1u));
    EXPECT_EQ(calls[1], std::make_pair(VK_HOME, 1u)) << "Alt+Home counts on its own";
}

TEST_F(HotkeyManagerTest, AHandlerMayRegisterBindingsIncludingItsOwn) {
    int replacementCalls = 0;
    manager->Register(VK_F1, false, false, false, [&](Info& info, unsigned int count) {
        // Replaces the running handler; the lock is taken again by the same thread.
        manager->Register(info.key, false, false, false, [&](Info&, unsigned int) { ++replacementCalls; });
        // Runs after this handler's own binding was replaced, so the manager must keep the running
        // closure and info alive until the call returns. The next key-down reaches the
        // replacement, and calls stays at one entry.
        calls.emplace_back(info.key, count);
    });
    Hold({VK_F1});
    manager->OnKeyDown(VK_F1);
    manager->OnKeyDown(VK_F1);
    EXPECT_EQ(calls, (std::vector<std::pair<int, unsigned int>>{{VK_F1, 1}}));
    EXPECT_EQ(replacementCalls, 1);
}

TEST_F(HotkeyManagerTest, AHandlerRunsWithoutTheManagersLock) {
    bool registeredMeanwhile = false;
    // Out here, so that a registration left waiting ends after the handler.
    std::future<void> other;
    manager->Register(VK_F1 + 1, false, false, false, [&](Info& info, unsigned int count) {
        // Another thread registers a key while the handler runs: it would
        // wait for the handler's end if the handler held the lock.
        other = std::async(std::launch::async, [&] {
            manager->Register(VK_F1 + 2, false, false, false, [](Info&, unsigned int) {});
        });
        // The limit turns a handler run under the lock into a failed expectation instead of a
        // hang: the wait times out, the handler returns and the waiting registration can finish.
        // The async policy matters, since a deferred task would never become ready here.
        registeredMeanwhile = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        calls.emplace_back(info.key, count);
    });
    Hold({VK_F1 + 1});
    manager->OnKeyDown(VK_F1 + 1);
    EXPECT_TRUE(registeredMeanwhile);
    EXPECT_EQ(calls, (std::vector<std::pair<int, unsigned int>>{{VK_F1 + 1, 1}}));
}

TEST(HotkeyManager, InstanceIsOneManagerForTheProcess) {
    EXPECT_NE(HotkeyManager::Instance(), nullptr);
    EXPECT_EQ(HotkeyManager::Instance(), HotkeyManager::Instance());
}

// In each pair the deciding field is smaller on the left while the lesser flags are set there:
// shift clear beats alt and ctrl set, then alt clear beats ctrl set. The last line checks that
// equal keys are not less than each other, as an ordered container needs.
TEST(HotkeyInfo, OrdersByKeyThenShiftThenAltThenCtrl) {
    EXPECT_LT((Info{1, true, true, true}), (Info{2, false, false, false}));
    EXPECT_LT((Info{5, true, true, false}), (Info{5, false, false, true}));
    EXPECT_LT((Info{5, true, false, true}), (Info{5, false, true, true}));
    EXPECT_LT((Info{5, false, true, true}), (Info{5, true, true, true}));
    EXPECT_FALSE((Info{5, true, true, true}) < (Info{5, true, true, true}));
}

// A click on a structure: raw mouse messages through the real mouse input
// thread reach a spot in the document that raises the element pressed or
// released signal, as the scene's views do, with the modifier keys the
// messages carry. The modifiers decide the action; a right click opens the
// structure menu unless another handler took the event. The window's own
// events show that a click keeps the modifiers of its moment.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/DocumentHooks.h"
#include "app/document/MouseInputScene.h"
#include "app/document/StructureMenus.h"
#include "app/shell/WindowProcedure.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/window/Keyboard.h"
#include "gui/colour/ColorForm.h"
#include "gui/support/TranslatedMouse.h"
#include "gui/widgets/ColorVariable.h"
#include "gui/widgets/Menu.h"
#include "platform/input/KeyboardState.h"
#include "platform/input/VirtualKeys.h"
#include "platform/window/WindowMessages.h"
#include "support/LogCapture.h"

namespace mm = MouseMessage;

namespace {

// Stands for a structure in a view: a click on it raises the element
// signals, after marking the event consumed when asked, as an earlier
// listener would.
class StructureSpot : public Control {
public:
    explicit StructureSpot(Element* structureValue) : Control("Spot", 0, 0, 400, 400), structure(structureValue) {}
    void OnLeftClick(MouseEventArgs& e) override {
        e.consumed = consumeFirst;
        Element::SignalPressed(structure, e);
        consumedAfter = e.consumed;
    }
    void OnRightClick(MouseEventArgs& e) override {
        e.consumed = consumeFirst;
        Element::SignalReleased(structure, e);
        consumedAfter = e.consumed;
    }
    Element* const structure;
    bool consumeFirst = false;
    bool consumedAfter = false;
};

class ObjectClick : public documenttest::MouseInputScene {
protected:
    void SetUp() override {
        MouseInputScene::SetUp();
        Keyboard::Init();
        Menu::CloseOpenMenu();
        structure = Element::FindOrCreate(5000701);
        Element::AttachObject(structure, std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {5, 5, 5}), false),
                              Element::KindReference);
        spot = std::make_shared<StructureSpot>(structure);
        document->AddChild(spot);
    }
    void TearDown() override {
        Keyboard::Init();
        Menu::CloseOpenMenu();
        ChangeDocumentHooks([](DocumentHooks& hooks) { hooks = DocumentHooks(); });
        TheColorForm.reset();
        MouseInputScene::TearDown();
    }

    // A left or right click at (100, 50) whose messages carry the keys as
    // held, handled by the input thread, which is then stopped. The key
    // table says the opposite of each, as it may by the time the thread
    // handles the click: only the messages count.
    void ClickWith(std::initializer_list<int> keys, bool right = false) {
        std::uint32_t held = 0;
        for (const int key : {platform::VK_SHIFT, platform::VK_CONTROL, platform::VK_MENU, platform::VK_CAPITAL})
            Keyboard::KeyState[std::size_t(key)] = 0x80;
        for (const int key : keys) {
            held |= ModifierBit(key);
            Keyboard::KeyState[std::size_t(key)] = 0;
        }
        const std::uint32_t down = right ? mm::RightDown : mm::LeftDown;
        const std::uint32_t up = right ? mm::RightUp : mm::LeftUp;
        const std::uint32_t button = right ? mm::RightButton : mm::LeftButton;
        Run({{mm::Move, held, 100, 50}, {down, button | held, 100, 50}, {up, held, 100, 50}});
        Keyboard::Init();
    }
    static std::uint32_t ModifierBit(int key) {
        switch (key) {
            case platform::VK_SHIFT: return mm::ShiftKey;
            case platform::VK_CONTROL: return mm::ControlKey;
            case platform::VK_MENU: return mm::AltKey;
            case platform::VK_CAPITAL: return mm::CapsLockKey;
            default: return 0;
        }
    }

    static bool HasLineStarting(const testsupport::LogCapture& log, const std::string& start) {
        for (const std::string& message : log.Messages())
            if (message.rfind(start, 0) == 0) return true;
        return false;
    }

    Element* structure = nullptr;
    std::shared_ptr<StructureSpot> spot;
};

}  // namespace

TEST_F(ObjectClick, ShiftTogglesBothSides) {
    Element::SetVisible(structure, {.left = true, .right = false});
    testsupport::LogCapture log;
    ClickWith({platform::VK_SHIFT});
    EXPECT_TRUE(structure->shownLeft && structure->shownRight) << "one side only counts as hidden";
    EXPECT_TRUE(spot->consumedAfter);
    EXPECT_TRUE(log.HasMessage("Object Clicked (x=100.000000, y=50.000000, UID=5000701, L=1, R=1)"))
        << "the flags as they are after the action";
    ClickWith({platform::VK_SHIFT});
    EXPECT_FALSE(structure->shownLeft || structure->shownRight);
}

TEST_F(ObjectClick, CtrlLogsTheUidAndSelects) {
    std::vector<std::int32_t> selected;
    const boost::signals2::scoped_connection recording =
        document->ElementSelected.connect([&](std::int32_t uid) { selected.push_back(uid); });
    testsupport::LogCapture log;
    ClickWith({platform::VK_CONTROL});
    EXPECT_TRUE(log.HasMessage("Object Clicked - URL=5000701"));
    EXPECT_EQ(selected, std::vector<std::int32_t>{5000701});
    EXPECT_TRUE(spot->consumedAfter);
}

TEST_F(ObjectClick, CapsLockHeldRevealsThroughTheHookAndItsLockStateAloneDoesNot) {
    std::vector<std::int32_t> revealed;
    ChangeDocumentHooks(
        [&](DocumentHooks& hooks) { hooks.revealInfoItem = [&](std::int32_t uid) { revealed.push_back(uid); }; });
    // Locked but not held: the key table's low bit, and no bit in the click.
    Keyboard::KeyState[platform::VK_CAPITAL] = 0x01;
    Run({{mm::Move, 0, 100, 50}, {mm::LeftDown, mm::LeftButton, 100, 50}, {mm::LeftUp, 0, 100, 50}});
    EXPECT_TRUE(revealed.empty());
    EXPECT_FALSE(spot->consumedAfter);
    ClickWith({platform::VK_CAPITAL});
    EXPECT_EQ(revealed, std::vector<std::int32_t>{5000701});
    EXPECT_TRUE(spot->consumedAfter);
}

TEST_F(ObjectClick, CapsLockWithoutTheInformationFormLeavesTheEventButStillLogs) {
    testsupport::LogCapture log;
    ClickWith({platform::VK_CAPITAL});
    EXPECT_FALSE(spot->consumedAfter);
    EXPECT_TRUE(HasLineStarting(log, "Object Clicked (x="));
}

TEST_F(ObjectClick, AltOpensTheColourFormOnTheStructuresColour) {
    TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
    structure->SetColor(Color(10, 200, 30, 255));
    ClickWith({platform::VK_MENU});
    ASSERT_NE(TheColorForm->GetVariable(), nullptr);
    EXPECT_EQ(LoadColor(TheColorForm->GetVariable()), Color(10, 200, 30, 255));
    EXPECT_FALSE(TheColorForm->IsHidden());
    EXPECT_TRUE(spot->consumedAfter);
}

TEST_F(ObjectClick, CtrlShiftDoesNothingLeavesTheEventAndLogsThePosition) {
    std::vector<std::int32_t> selected;
    const boost::signals2::scoped_connection recording =
        document->ElementSelected.connect([&](std::int32_t uid) { selected.push_back(uid); });
    testsupport::LogCapture log;
    ClickWith({platform::VK_CONTROL, platform::VK_SHIFT});
    EXPECT_FALSE(spot->consumedAfter);
    EXPECT_FALSE(structure->shownLeft || structure->shownRight);
    EXPECT_TRUE(selected.empty());
    EXPECT_FALSE(HasLineStarting(log, "Object Clicked - URL="));
    EXPECT_TRUE(log.HasMessage("Object Clicked (x=100.000000, y=50.000000, UID=5000701, L=0, R=0)"));
}

TEST_F(ObjectClick, APlainClickLogsNothingAndStaysUnconsumed) {
    testsupport::LogCapture log;
    ClickWith({});
    EXPECT_FALSE(spot->consumedAfter);
    EXPECT_FALSE(HasLineStarting(log, "Object Clicked"));
}

TEST_F(ObjectClick, AClickAnotherHandlerTookStillLogsButActsNot) {
    spot->consumeFirst = true;
    testsupport::LogCapture log;
    ClickWith({platform::VK_SHIFT});
    EXPECT_FALSE(structure->shownLeft || structure->shownRight);
    EXPECT_TRUE(HasLineStarting(log, "Object Clicked (x="));
}

TEST_F(ObjectClick, ARightClickOpensTheStructureMenuUnlessTheEventWasTaken) {
    spot->consumeFirst = true;
    ClickWith({}, true);
    EXPECT_FALSE(Menu::IsOpen()) << "a consumed right click opens no menu";

    spot->consumeFirst = false;
    ClickWith({}, true);
    EXPECT_TRUE(spot->consumedAfter);
    const std::shared_ptr<Menu> menu = Menu::GetOpenMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->items->GetFirst()->GetText(), "Structure Information: ");
}

TEST_F(ObjectClick, AHoverIsTaken) {
    MouseEventArgs e(1, 2, 0);
    Element::SignalHover(structure, e);
    EXPECT_TRUE(e.consumed);
}

namespace {

void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

void PushKey(bool down, SDL_Scancode scancode, Uint16 modifiers) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    Push(event);
}

void PushMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
}

}  // namespace

// A quick Ctrl+click reaches the program as one batch of window events. The
// main loop hands all of them to the window procedure before the mouse input
// thread gets to the click, so by then the key table has Ctrl up again: the
// click must bring its own Ctrl along.
TEST_F(ObjectClick, OneBatchOfCtrlDownClickAndCtrlUpSelectsWithTheCtrlOfTheClick) {
    std::vector<std::int32_t> selected;
    const boost::signals2::scoped_connection recording =
        document->ElementSelected.connect([&](std::int32_t uid) { selected.push_back(uid); });
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    platform::ReleaseAllKeys();
    Keyboard::Init();

    PushKey(true, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    PushMotion(100, 50);
    Push(guitest::ButtonEvent(true, SDL_BUTTON_LEFT, 100, 50, 1));
    Push(guitest::ButtonEvent(false, SDL_BUTTON_LEFT, 100, 50, 1));
    PushKey(false, SDL_SCANCODE_LCTRL, KMOD_NONE);
    const std::uint64_t target = TheMouseInput().Processed() + 3;
    testsupport::LogCapture log;
    platform::WindowMessage message;
    while (platform::PeekWindowMessage(message)) WndProc(message);
    EXPECT_FALSE(Keyboard::IsKeyHeld(platform::VK_CONTROL)) << "the release is handled before the click";

    MouseInputThread::Start();
    ASSERT_TRUE(TheMouseInput().WaitForProcessed(target, 5000)) << "the move, the press and the release";
    MouseInputThread::StopAndJoin();
    platform::ReleaseAllKeys();
    EXPECT_EQ(selected, std::vector<std::int32_t>{5000701});
    EXPECT_TRUE(log.HasMessage("Object Clicked - URL=5000701"));
    EXPECT_TRUE(spot->consumedAfter);
}

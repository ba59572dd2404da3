// A click on a structure: raw mouse messages through the real mouse input
// thread reach a spot in the document that raises the element pressed or
// released signal, as the scene's views do, with the modifier keys set in
// the key table. The modifiers decide the action; a right click opens the
// structure menu unless another handler took the event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/DocumentHooks.h"
#include "app/document/MouseInputScene.h"
#include "app/document/StructureMenus.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/window/Keyboard.h"
#include "gui/colour/ColorForm.h"
#include "gui/widgets/ColorVariable.h"
#include "gui/widgets/Menu.h"
#include "platform/input/VirtualKeys.h"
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

    // A left or right click at (100, 50) with the keys' bytes set to state
    // (held), handled by the input thread, which is then stopped.
    void ClickWith(std::initializer_list<int> keys, bool right = false, std::uint8_t state = 0x80) {
        Keyboard::Init();
        for (const int key : keys) Keyboard::KeyState[std::size_t(key)] = state;
        const std::uint32_t down = right ? mm::RightDown : mm::LeftDown;
        const std::uint32_t up = right ? mm::RightUp : mm::LeftUp;
        const std::uint32_t button = right ? mm::RightButton : mm::LeftButton;
        Run({{mm::Move, 0, 100, 50}, {down, button, 100, 50}, {up, 0, 100, 50}});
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
    // Locked but not held: the low bit only.
    ClickWith({platform::VK_CAPITAL}, false, 0x01);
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

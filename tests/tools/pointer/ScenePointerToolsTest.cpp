// The scene-pointer contract: which click tool takes an event (the click
// rule), the order in which the tools hear the scene's two pointer
// signals, connections that lapse with their forms, and the 3D view that
// sends nothing for a click on empty space.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/SceneMouseSteps.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "gui/frames/Form.h"
#include "gui/root/HeadControl.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/CheckBox.h"
#include "tools/pointer/ScenePointerClick.h"
#include "tools/pointer/ScenePointerTools.h"

namespace {

// 12.7 and -3.2 have no exact float form, so a path that narrowed the point to float would fail
// the exact comparison in ClickRule.
const glm::dvec4 Picked{12.7, -3.2, 0.5, 1.0};

// A tool form as the click tools have one: hidden or shown, a pick toggle,
// and the points its setter was given.
class RecordingToolForm : public Form {
public:
    // The form starts shown and armed, so a case has to spoil only the one condition it is about.
    RecordingToolForm(const char* name, bool needsLeftButton)
        : Form(name, 0, 0, 100, 100, false),
          pickToggle(std::make_shared<CheckBox>("PickToggle", 0, 0)),
          needsLeftButton_(needsLeftButton) {
        AddChild(pickToggle);
        // The argument is not the checked state: the toggle is on after this call, which the
        // accepting cases rely on.
        pickToggle->Check(false);
        SetHidden(false);
    }

    // The flag is noted before the click rule runs, because taking the click sets it. Noted
    // afterwards, a form's own click would look like one that an earlier tool had consumed.
    void Handle(MouseEventArgs& e, const glm::dvec4& point) {
        seenConsumed.push_back(e.consumed);
        TakeSceneClick({*this, *pickToggle, needsLeftButton_, [this](const glm::dvec4& p) { taken.push_back(p); }}, e,
                       point);
    }

    std::shared_ptr<CheckBox> pickToggle;
    std::vector<glm::dvec4> taken;
    // One entry for each event heard, taken or not, so the size counts the calls and the values
    // tell what state the event arrived in.
    std::vector<bool> seenConsumed;

private:
    bool needsLeftButton_;
};

// Holds one controller for each test, published as the current one because EmitPointerSignals is
// given only the event and the point. The handler registrations are not members of the fixture, so
// they are cleared on both sides of a test to keep one test's forms from being wired into the
// next.
class ScenePointerFixture : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        ClearScenePointerHandlers();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
    }
    void TearDown() override {
        ClearScenePointerHandlers();
        TheDataSynk.Set(nullptr);
        synk.reset();
        WidgetFixture::TearDown();
    }

    // A click tool form registered on its slot.
    std::shared_ptr<RecordingToolForm> ClickTool(ScenePointerSlot slot, const char* name) {
        // Only the proximity slot asks for the left button in its rule; both drill slots pass
        // false.
        auto form = std::make_shared<RecordingToolForm>(name, slot == ScenePointerSlot::Proximity);
        // The handler holds a raw pointer because a shared one would keep the form alive and its
        // connection would never lapse. The form passed beside it is what the connection's life is
        // tied to, so the caller must hold on to the returned pointer for as long as the tool
        // should hear events.
        SetScenePointerHandler(slot, form, [raw = form.get()](MouseEventArgs& e, const glm::dvec4& p) {
            raw->Handle(e, p);
        });
        return form;
    }

    std::shared_ptr<DataSynk> synk;
};

// Events as the mouse input thread builds them from two button states.
struct ButtonState {
    bool left = false, right = false;
};
// Both states share one position, so the event type comes from the buttons alone: left down before
// and nothing now gives LeftRelease, while nothing before and left down now gives Move.
MouseEventArgs Event(ButtonState before, ButtonState now) {
    MouseEventArgs previous(5.0, 6.0, 0.0), raw(5.0, 6.0, 0.0);
    previous.leftButton = before.left;
    previous.rightButton = before.right;
    raw.leftButton = now.left;
    raw.rightButton = now.right;
    return HeadControl::BuildMouseEvent(raw, previous);
}

// Only CleanRelease is accepted. Consumed, FormHidden and ToggleOff send that same clean release
// and spoil one thing around it.
enum class Condition { Press, CleanRelease, ReleaseWithRightHeld, Consumed, FormHidden, ToggleOff };

struct EventCase {
    const char* name;
    Condition condition;
    bool accepted;
};

struct HandlerCase {
    const char* name;
    ScenePointerSlot slot;
};

// googletest finds these by argument type and prints the name in a failure message instead of the
// raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

const EventCase Events[] = {
    {"PressOfTypeOne", Condition::Press, false},
    {"CleanRelease", Condition::CleanRelease, true},
    {"ReleaseWithRightHeld", Condition::ReleaseWithRightHeld, false},
    {"AlreadyConsumed", Condition::Consumed, false},
    {"FormHidden", Condition::FormHidden, false},
    {"ToggleOff", Condition::ToggleOff, false},
};
const HandlerCase Handlers[] = {
    {"DrillOrigin", ScenePointerSlot::DrillOrigin},
    {"DrillDestination", ScenePointerSlot::DrillDestination},
    {"Proximity", ScenePointerSlot::Proximity},
};

// Runs each of the six events against each of the three click slots, 18 cases in all.
class ClickRule : public ScenePointerFixture,
                  public testing::WithParamInterface<std::tuple<EventCase, HandlerCase>> {};

TEST_P(ClickRule, TakesOnlyACleanLeftReleaseOnAShownArmedForm) {
    const auto& [event, handler] = GetParam();
    const std::shared_ptr<RecordingToolForm> form = ClickTool(handler.slot, handler.name);
    // The wiring has to follow the registration, since a slot without a living form is not
    // connected.
    ConnectScenePointerTools(*synk);

    MouseEventArgs e;
    // The assertions on the type make sure that the built event really is the one the case names,
    // so that a refusal comes from the intended reason.
    switch (event.condition) {
    case Condition::Press:
        e = Event({}, {true, false});
        ASSERT_EQ(e.type, MouseEventType::Move);
        break;
    case Condition::ReleaseWithRightHeld:
        // The left button goes up while the right stays down, and that does not count as a left
        // release.
        e = Event({true, true}, {false, true});
        ASSERT_NE(e.type, MouseEventType::LeftRelease);
        break;
    default:
        e = Event({true, false}, {});
        ASSERT_EQ(e.type, MouseEventType::LeftRelease);
        break;
    }
    if (event.condition == Condition::Consumed) e.consumed = true;
    if (event.condition == Condition::FormHidden) form->SetHidden(true);
    if (event.condition == Condition::ToggleOff) form->pickToggle->Uncheck();

    scenemouse::EmitPointerSignals(e, Picked);

    // A refused event must still have reached the handler. Without this check a missing connection
    // would pass as a refusal.
    ASSERT_EQ(form->seenConsumed.size(), 1u) << "the handler hears every event once";
    if (event.accepted) {
        ASSERT_EQ(form->taken.size(), 1u);
        EXPECT_EQ(form->taken.front(), Picked) << "all four doubles";
        EXPECT_TRUE(e.consumed);
    } else {
        EXPECT_TRUE(form->taken.empty());
        // A refusal leaves the flag as it was found: true in the Consumed case, false in the
        // others, so that a later tool may still take the event.
        EXPECT_EQ(e.consumed, event.condition == Condition::Consumed);
    }
}

INSTANTIATE_TEST_SUITE_P(EventsByHandlers, ClickRule, testing::Combine(testing::ValuesIn(Events), testing::ValuesIn(Handlers)),
                         [](const testing::TestParamInfo<std::tuple<EventCase, HandlerCase>>& info) {
                             // Puts the handler first, as in Proximity_CleanRelease. Test names
                             // may hold only letters, digits and underscores.
                             return std::string(std::get<1>(info.param).name) + "_" + std::get<0>(info.param).name;
                         });

TEST_F(ScenePointerFixture, WithProximityAndADrillArmedOnlyProximityTakesTheClick) {
    // Made in the other order: the slot order decides, not the making.
    const auto drill = ClickTool(ScenePointerSlot::DrillOrigin, "DrillForm");
    const auto proximity = ClickTool(ScenePointerSlot::Proximity, "ProximityForm");
    ConnectScenePointerTools(*synk);

    MouseEventArgs e = Event({true, false}, {});
    scenemouse::EmitPointerSignals(e, Picked);
    EXPECT_EQ(proximity->taken, std::vector<glm::dvec4>{Picked});
    EXPECT_TRUE(drill->taken.empty());
    // Consuming does not stop the signal: the drill form still hears the event, finds it consumed
    // and refuses it.
    EXPECT_EQ(drill->seenConsumed, std::vector<bool>{true});
}

class SignalOrder : public ScenePointerFixture {
protected:
    // A plain form on every slot, each handler writing its name and the
    // event's address.
    void RegisterAll() {
        // Listed in exactly the reverse of the expected order, so handlers called in order of
        // registration would be noticed.
        const std::vector<std::pair<ScenePointerSlot, const char*>> slots = {
            {ScenePointerSlot::TextureMaskLate, "mask late"}, {ScenePointerSlot::Smudge, "smudge"},
            {ScenePointerSlot::TextureMask, "mask"},         {ScenePointerSlot::DrillDestination, "drill destination"},
            {ScenePointerSlot::DrillOrigin, "drill origin"}, {ScenePointerSlot::Displacement, "deform"},
            {ScenePointerSlot::Proximity, "proximity"}};
        for (const auto& [slot, name] : slots) {
            auto form = std::make_shared<Form>(name, 0, 0, 10, 10, false);
            forms[name] = form;
            // Captures the name and the fixture but not the form, so that the map stays the form's
            // only owner.
            SetScenePointerHandler(slot, form, [this, name = std::string(name)](MouseEventArgs& e, const glm::dvec4&) {
                heard.push_back(name);
                events.push_back(&e);
            });
        }
    }

    // The only strong references to the forms: erasing an entry destroys its form at once.
    std::map<std::string, std::shared_ptr<Form>> forms;
    std::vector<std::string> heard;
    std::vector<const MouseEventArgs*> events;
};

TEST_F(SignalOrder, BothSignalsFireFirstThenSecondWithTheOneEvent) {
    RegisterAll();
    ConnectScenePointerTools(*synk);
    MouseEventArgs e = Event({true, false}, {});
    scenemouse::EmitPointerSignals(e, Picked);
    // The first signal carries the five names up to "mask", the second carries "smudge" and "mask
    // late".
    EXPECT_EQ(heard, (std::vector<std::string>{"proximity", "deform", "drill origin", "drill destination", "mask",
                                               "smudge", "mask late"}));
    // The handlers must share one object, not copies, or a tool's consumed mark would not reach
    // the tools after it.
    for (const MouseEventArgs* seen : events) EXPECT_EQ(seen, &e);
}

TEST_F(SignalOrder, ADestroyedFormsConnectionLapsesAndTheOthersKeepTheirOrder) {
    RegisterAll();
    ConnectScenePointerTools(*synk);
    // Erased after the wiring, so the live connections themselves have to lapse, one on each
    // signal.
    forms.erase("drill origin");
    forms.erase("smudge");
    MouseEventArgs e = Event({true, false}, {});
    scenemouse::EmitPointerSignals(e, Picked);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"proximity", "deform", "drill destination", "mask", "mask late"}));
}

TEST_F(SignalOrder, AFormNotMadeIsNotConnectedAndASecondWiringConnectsNothing) {
    RegisterAll();
    // Erased before the wiring, so this slot is registered but has no form left to connect.
    forms.erase("deform");
    ConnectScenePointerTools(*synk);
    ConnectScenePointerTools(*synk);
    // Five slots on the first signal less the destroyed form make 4. A second wiring that
    // connected again would give 8.
    EXPECT_EQ(synk->PointerEvent.num_slots(), 4u);
    EXPECT_EQ(synk->PointerEventLate.num_slots(), 2u);
    MouseEventArgs e = Event({true, false}, {});
    scenemouse::EmitPointerSignals(e, Picked);
    EXPECT_EQ(heard, (std::vector<std::string>{"proximity", "drill origin", "drill destination", "mask", "smudge",
                                               "mask late"}));

    // A new controller is wired afresh.
    const auto next = std::make_shared<DataSynk>();
    // Being wired belongs to the controller and not to the process: the earlier calls for the
    // other controller do not stop this one.
    ConnectScenePointerTools(*next);
    EXPECT_EQ(next->PointerEvent.num_slots(), 4u);
}

class ScenePointerViews : public ScenePointerFixture {
protected:
    void SetUp() override {
        // The base must run first, as it clears the handlers and makes the controller that is
        // wired below.
        ScenePointerFixture::SetUp();
        area = BodyArea::Make();
        area->ResetClickPosition();
        proximity = ClickTool(ScenePointerSlot::Proximity, "ProximityForm");
        ConnectScenePointerTools(*synk);
    }

    std::shared_ptr<BodyArea> area;
    std::shared_ptr<RecordingToolForm> proximity;
};

TEST_F(ScenePointerViews, AClickInThe3DViewOnEmptySpaceReachesNoHandler) {
    MouseEventArgs e = Event({true, false}, {});
    area->OnLeftClick3D(e, true);
    // Empty here means that the signal was never sent; a click that was heard and refused would
    // have left an entry.
    EXPECT_TRUE(proximity->seenConsumed.empty());
    EXPECT_TRUE(proximity->taken.empty());

    // The same click in a 2D view reaches it, with the world point.
    MouseEventArgs e2 = Event({true, false}, {});
    area->OnLeftClick2D(nullptr, e2, glm::dvec4(0.0, 0.0, 1.0, 0.0), true);
    // Shows that the wiring was live, so the silence above comes from the 3D view and not from a
    // missing connection.
    ASSERT_EQ(proximity->taken.size(), 1u);
}

}  // namespace

// The body area's mouse handlers with synthetic events on the tiny
// phantom's head, the brain shown: what a consumed event leaves alone, the
// 2D pick, the outline of an area of interest, the wheel's rotation, zoom
// and slice steps, the right drag's slice steps, the 3D pick through the
// last 3D render, and the scene controller's routing of one event through
// both views. A recording slot sits on every signal the handlers emit.
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaScene.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/window/Keyboard.h"
#include "platform/input/VirtualKeys.h"
#include "volume/elements/ElementSignals.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace bodyareascene {
namespace {

using Connection = boost::signals2::scoped_connection;

// What the handlers emitted, in order: "pointer", "late", "pressed:<uid>",
// "released:<uid>", "hover:<uid>", "highlight".
struct Recorder {
    std::vector<std::string> events;
    // Scoped connections cut their slots when they are destroyed. Members die in reverse order, so
    // the slots are gone before the events vector they write to.
    std::vector<Connection> connections;

    // The slots capture this, so a Recorder must stay where it is once attached. The element
    // signals are reached through free functions and not through the synk, so resetting the synk
    // does not end those connections.
    void Attach(DataSynk& synk) {
        connections.emplace_back(
            synk.PointerEvent.connect([this](MouseEventArgs&, const glm::dvec4&) { events.push_back("pointer"); }));
        connections.emplace_back(
            synk.PointerEventLate.connect([this](MouseEventArgs&, const glm::dvec4&) { events.push_back("late"); }));
        // Builds the slot for one element signal. It keeps only the pointer to the label, which
        // holds because the labels are string literals. A signal without an element is recorded
        // with uid 0.
        const auto element = [this](const char* what) {
            return [this, what](MouseEventArgs&, Element* e) {
                events.push_back(std::string(what) + ":" + std::to_string(e ? e->GetUid() : 0));
            };
        };
        connections.emplace_back(ElementPressed().connect(element("pressed")));
        connections.emplace_back(ElementReleased().connect(element("released")));
        connections.emplace_back(ElementHover().connect(element("hover")));
        connections.emplace_back(ElementHighlightChanged().connect([this] { events.push_back("highlight"); }));
    }
    std::size_t Count(const std::string& what) const { return std::size_t(std::count(events.begin(), events.end(), what)); }
};

class BodyAreaMouse : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        Keyboard::Init();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        brain = Structure(BrainUid);
        // World is template less the extent's centre, as after a frame.
        area->UpdateCentreOffset();
        Element::ClearHighlights(false);
        // Attached last, so that nothing the setup itself emits counts as an event of the handler
        // under test.
        recorder.Attach(*synk);
    }
    void TearDown() override {
        // Cleared first, so the clean-up below is not recorded and the slots are gone before the
        // synk is.
        recorder.connections.clear();
        Keyboard::Init();
        Element::ClearHighlights(false);
        area->ClearAreasOfInterest();
        area->SetAreaOfInterestStroke(false);
        TheDataSynk.Set(nullptr);
        synk.reset();
        BodyAreaScene::TearDown();
    }
    // Writes the key table directly, with the high bit set for a held key, as Windows does in its
    // key state arrays.
    static void Hold(int key, bool held) { Keyboard::KeyState[std::size_t(key)] = held ? 0x80 : 0; }
    static void Set(const std::function<void(CurrentDrawSettings&)>& change) { CurrentSettings.Update(change); }
    // A copy, so values taken before a handler runs stay as they were and can be compared with
    // later ones.
    static CurrentDrawSettings Settings() { return CurrentSettings.Copy(); }

    // A world point on the current slice, in the brain (its centre) or
    // outside the head.
    static MouseEventArgs At(double x, double y, double z = 8.0) { return MouseEventArgs(x, y, z); }
    // The world origin is the extent's centre once SetUp has updated the centre offset, and the
    // brain covers it on this slice.
    static MouseEventArgs InBrain() { return At(0.0, 0.0); }
    static MouseEventArgs Outside() { return At(200.0, 200.0); }

    std::shared_ptr<DataSynk> synk;
    Element* brain = nullptr;
    Recorder recorder;
};

// ---------------------------------------------------------------------------
// A consumed event

struct ConsumedCase {
    const char* name;
    bool setsClick;  // the 2D clicks set the click position before the test
    bool setsHover;  // every 2D handler but the middle ones sets the hover position
    // Wraps one handler behind a common signature, as the handlers differ in the normal, matrix
    // and flags they take.
    std::function<void(BodyArea&, MouseEventArgs&)> call;
};

void PrintTo(const ConsumedCase& c, std::ostream* out) { *out << c.name; }

class ConsumedEvent : public BodyAreaMouse, public ::testing::WithParamInterface<ConsumedCase> {};

TEST_P(ConsumedEvent, ChangesOnlyTheHoverAndForTwoDClicksTheClickPosition) {
    // Sets the scene so that a handler overlooking the consumed flag would leave a trace: areas of
    // interest on, an outline running, a pressed button, a drag of 5 and a wheel step. With mouse
    // scroll off the wheel would zoom, which the settings compared below would show.
    Set([](CurrentDrawSettings& s) {
        s.EnableMouseScroll = false;
        s.EnabledAOI = true;
    });
    area->SetAreaOfInterestStroke(true);
    const CurrentDrawSettings before = Settings();
    const glm::dvec4 click = BodyArea::GetClickPosition();
    MouseEventArgs e = At(3.0, -2.0, 8.0);
    e.consumed = true;
    e.leftButton = e.leftChanged = true;
    e.dx = e.dy = 5.0;
    e.wheel = 1.0;
    GetParam().call(*area, e);
    EXPECT_TRUE(e.consumed);
    // The streamed front() is evaluated only when the check fails, and then the list has at least
    // one entry.
    EXPECT_TRUE(recorder.events.empty()) << recorder.events.front();
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_TRUE(area->IsAreaOfInterestStroke());
    EXPECT_TRUE(area->GetAreaOfInterestDrawing().GetStrokes().empty());
    const CurrentDrawSettings after = Settings();
    EXPECT_EQ(after.Translate2D, before.Translate2D);
    EXPECT_EQ(after.Rotate2DDegrees, before.Rotate2DDegrees);
    EXPECT_EQ(after.Zoom2D, before.Zoom2D);
    EXPECT_EQ(after.Translate3D, before.Translate3D);
    // The event's (3, -2, 8) becomes a point with w = 1. A handler that sets no click must leave
    // the position read before the call.
    const glm::dvec4 expectedClick = GetParam().setsClick ? glm::dvec4(3.0, -2.0, 8.0, 1.0) : click;
    EXPECT_EQ(BodyArea::GetClickPosition(), expectedClick);
    // For the other handlers the hover position is not checked at all, so a false here does not
    // promise that they keep it.
    if (GetParam().setsHover) {
        EXPECT_EQ(BodyArea::GetHoverPosition(), glm::dvec4(3.0, -2.0, 8.0, 1.0));
    }
}

// A direction, hence w = 0. Its length is the slice step as well: the scroll test passes (0, 0, 2,
// 0) to move two slices.
const glm::dvec4 SliceNormal{0.0, 0.0, 1.0, 0.0};

// Of these handlers only the two 2D clicks set the click position, and the middle drag is the one
// 2D handler that sets no hover. A new handler needs a row of its own to be held to the same rule.
INSTANTIATE_TEST_SUITE_P(
    EveryHandler, ConsumedEvent,
    ::testing::Values(
        ConsumedCase{"Move2D", false, true, [](BodyArea& a, MouseEventArgs& e) { a.OnMouseMove2D(nullptr, e, SliceNormal, true); }},
        ConsumedCase{"LeftClick2D", true, true,
                     [](BodyArea& a, MouseEventArgs& e) { a.OnLeftClick2D(nullptr, e, SliceNormal, true); }},
        ConsumedCase{"RightClick2D", true, true, [](BodyArea& a, MouseEventArgs& e) { a.OnRightClick2D(nullptr, e, true); }},
        ConsumedCase{"LeftDrag2D", false, true,
                     [](BodyArea& a, MouseEventArgs& e) { a.OnLeftDrag2D(nullptr, e, glm::dmat4(1.0), true); }},
        ConsumedCase{"RightDrag2D", false, true, [](BodyArea& a, MouseEventArgs& e) { a.OnRightDrag2D(nullptr, e, SliceNormal); }},
        ConsumedCase{"MiddleDrag2D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnMiddleDrag2D(nullptr, e); }},
        ConsumedCase{"Wheel2D", false, true,
                     [](BodyArea& a, MouseEventArgs& e) { a.OnMouseWheel2D(nullptr, e, SliceNormal, true); }},
        ConsumedCase{"Move3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnMouseMove3D(e, true); }},
        ConsumedCase{"LeftClick3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnLeftClick3D(e, true); }},
        ConsumedCase{"RightClick3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnRightClick3D(e, true); }},
        ConsumedCase{"LeftDrag3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnLeftDrag3D(e, true); }},
        ConsumedCase{"RightDrag3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnRightDrag3D(e); }},
        ConsumedCase{"Wheel3D", false, false, [](BodyArea& a, MouseEventArgs& e) { a.OnMouseWheel3D(e); }}),
    [](const ::testing::TestParamInfo<ConsumedCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The 2D pick and outlines

TEST_F(BodyAreaMouse, ALeftClickOnTheBrainPressesItOnceAndLeavesNothingHighlighted) {
    MouseEventArgs e = InBrain();
    // leftChanged without leftButton is the state of a button that has just come up, so this click
    // is handled at the release.
    e.leftChanged = true;
    area->OnLeftClick2D(nullptr, e, SliceNormal, true);
    EXPECT_EQ(recorder.Count("pressed:" + std::to_string(brain->GetUid())), 1u);
    EXPECT_EQ(recorder.Count("pointer"), 1u);
    // ASSERT, because the lines below index the vector. With the first two places taken by pointer
    // and late, the press of the element can only come after them.
    ASSERT_GE(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0], "pointer");
    EXPECT_EQ(recorder.events[1], "late");
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_FALSE(brain->highlighted);
    EXPECT_EQ(BodyArea::GetClickPosition(), glm::dvec4(0.0, 0.0, 8.0, 1.0));

    recorder.events.clear();
    MouseEventArgs outside = Outside();
    area->OnLeftClick2D(nullptr, outside, SliceNormal, true);
    EXPECT_EQ(recorder.Count("pressed:" + std::to_string(brain->GetUid())), 0u) << "nothing there";
}

TEST_F(BodyAreaMouse, HoveringTheBrainHighlightsItOnceAndSignalsHover) {
    MouseEventArgs e = InBrain();
    area->OnMouseMove2D(nullptr, e, SliceNormal, true);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_EQ(Element::GetHighlightList().front(), brain);
    EXPECT_EQ(Element::GetHighlightText(), brain->GetName());
    EXPECT_EQ(recorder.Count("hover:" + std::to_string(brain->GetUid())), 1u);
    MouseEventArgs away = Outside();
    area->OnMouseMove2D(nullptr, away, SliceNormal, true);
    EXPECT_TRUE(Element::GetHighlightList().empty()) << "moving off clears it";
}

TEST_F(BodyAreaMouse, WithAreasOfInterestOnShiftClickPicksAndAPlainClickStartsAnOutline) {
    Set([](CurrentDrawSettings& s) { s.EnabledAOI = true; });
    MouseEventArgs shifted = InBrain();
    shifted.leftButton = true;
    shifted.shiftKey = true;
    area->OnLeftClick2D(nullptr, shifted, SliceNormal, true);
    EXPECT_EQ(recorder.Count("pressed:" + std::to_string(brain->GetUid())), 1u);
    EXPECT_FALSE(area->IsAreaOfInterestStroke());
    EXPECT_TRUE(area->GetAreaOfInterestDrawing().GetStrokes().empty());

    // Shift pressed only after the click, while it waits to be handled.
    Hold(platform::VK_SHIFT, true);
    recorder.events.clear();
    MouseEventArgs plain = InBrain();
    plain.leftButton = true;
    area->OnLeftClick2D(nullptr, plain, SliceNormal, true);
    EXPECT_EQ(recorder.Count("pressed:" + std::to_string(brain->GetUid())), 0u);
    EXPECT_TRUE(area->IsAreaOfInterestStroke());
    EXPECT_FALSE(area->GetAreaOfInterestDrawing().GetStrokes().empty());
    EXPECT_TRUE(plain.consumed);
}

TEST_F(BodyAreaMouse, ALeftDragWithAreasOfInterestOutlinesIntoBAndTheReleaseMakesAnArea) {
    Set([](CurrentDrawSettings& s) { s.EnabledAOI = true; });
    const std::size_t customBefore = area->GetCustomObjects().GetElementCount();
    // A square of 20 by 20 around the world's origin, its last corner equal to its first so that
    // the outline closes.
    const double corners[][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}, {-10, -10}};
    for (const auto& c : corners) {
        MouseEventArgs e = At(c[0], c[1]);
        e.leftButton = true;
        area->OnLeftDrag2D(nullptr, e, glm::dmat4(1.0), true);
        EXPECT_TRUE(e.consumed);
    }
    EXPECT_TRUE(area->IsAreaOfInterestStroke());
    // Copied before the release, which empties the area of interest's drawing.
    const DrawMode outline = area->GetAreaOfInterestDrawing();
    ASSERT_FALSE(outline.GetStrokes().empty());
    EXPECT_GE(outline.GetStrokes().back().size(), 5u) << "every corner, the gaps filled";
    // Button up with leftChanged set, sent to the drag handler: this ends the stroke. The outline
    // becomes one area of interest and one custom object, and the drawing is left empty for the
    // next outline.
    MouseEventArgs release = At(-10, -10);
    release.leftChanged = true;
    area->OnLeftDrag2D(nullptr, release, glm::dmat4(1.0), true);
    EXPECT_FALSE(area->IsAreaOfInterestStroke());
    EXPECT_EQ(area->GetAreasOfInterest().GetElements().size(), 1u);
    EXPECT_EQ(area->GetCustomObjects().GetElementCount(), customBefore + 1);
    EXPECT_TRUE(area->GetAreaOfInterestDrawing().GetStrokes().empty());
}

TEST_F(BodyAreaMouse, ALeftDragOnTheSceneItselfPansAndOverAFormDoesNot) {
    Set([](CurrentDrawSettings& s) { s.Enabled2D = true; });
    auto document = std::make_shared<Control>("Document", 0, 0, 256, 256);
    // The mouse is on the scene itself when the control under it is the locked document. Both are
    // the same control here; further down only the control under the mouse changes, so the form
    // alone makes the difference.
    SetLockedDocument(document);
    SetMouseOverControl(document);
    const glm::dvec2 before = Settings().Translate2D;
    MouseEventArgs e = Outside();
    e.leftButton = true;
    e.dx = 7.0;
    e.dy = -3.0;
    area->OnLeftDrag2D(nullptr, e, glm::dmat4(1.0), true);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(Settings().Translate2D, before + glm::dvec2(7.0, -3.0));

    auto form = std::make_shared<Control>("Form", 0, 0, 10, 10);
    SetMouseOverControl(form);
    MouseEventArgs overForm = Outside();
    overForm.leftButton = true;
    overForm.dx = 7.0;
    area->OnLeftDrag2D(nullptr, overForm, glm::dmat4(1.0), true);
    // Still the sum after the first drag: (7, -3) was added unscaled once, and the drag over the
    // form adds nothing.
    EXPECT_EQ(Settings().Translate2D, before + glm::dvec2(7.0, -3.0));
    EXPECT_EQ(BodyArea::GetClickPosition(), glm::dvec4(200.0, 200.0, 8.0, 1.0)) << "an unconsumed drag places the click";
    // Set by this test and not by the fixture, so undone here. The checks above are EXPECT, so a
    // failing one still gets this far.
    SetMouseOverControl(nullptr);
    SetLockedDocument(nullptr);
}

// ---------------------------------------------------------------------------
// The wheel

struct WheelCase {
    const char* name;
    // control and shift go into the event, scroll into EnableMouseScroll. Rotation and zoom are
    // both compared after the step, so a case also shows that the other value stayed put.
    bool control, shift, scroll;
    double rotationBefore;
    float zoomBefore;
    double wheel;
    double rotationAfter;
    float zoomAfter;
};

void PrintTo(const WheelCase& c, std::ostream* out) { *out << c.name; }

class Wheel2D : public BodyAreaMouse, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(Wheel2D, RotatesOrZoomsWithinItsLimits) {
    const WheelCase& c = GetParam();
    Set([&](CurrentDrawSettings& s) {
        s.Enabled2D = true;
        s.EnableMouseScroll = c.scroll;
        s.Rotate2DDegrees = c.rotationBefore;
        s.Zoom2D.z = c.zoomBefore;
    });
    MouseEventArgs e = InBrain();
    e.wheel = c.wheel;
    e.controlKey = c.control;
    e.shiftKey = c.shift;
    area->OnMouseWheel2D(nullptr, e, SliceNormal, true);
    EXPECT_TRUE(e.consumed);
    EXPECT_DOUBLE_EQ(Settings().Rotate2DDegrees, c.rotationAfter);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.z, c.zoomAfter);
    // One highlight signal for a wheel step, also where a limit cuts the step short.
    EXPECT_EQ(recorder.Count("highlight"), 1u);
}

// With control a step is 1 degree, with shift as well 5, held between -90 and 90: 88 + 5 = 93
// gives 90, and -87 - 5 = -92 gives -90. Without control a step up multiplies the zoom by 1.2, or
// by 1.04 with shift, and the zoom is held between 0.5 and 32: 31 * 1.2 = 37.2 gives 32.
INSTANTIATE_TEST_SUITE_P(
    Steps, Wheel2D,
    ::testing::Values(WheelCase{"CtrlUpOneDegree", true, false, false, 10.0, 1.0f, 1.0, 11.0, 1.0f},
                      WheelCase{"CtrlDownOneDegree", true, false, false, 10.0, 1.0f, -1.0, 9.0, 1.0f},
                      WheelCase{"CtrlShiftFiveDegrees", true, true, false, 10.0, 1.0f, 1.0, 15.0, 1.0f},
                      WheelCase{"CtrlShiftStopsAtPlus90", true, true, false, 88.0, 1.0f, 1.0, 90.0, 1.0f},
                      WheelCase{"CtrlShiftStopsAtMinus90", true, true, false, -87.0, 1.0f, -1.0, -90.0, 1.0f},
                      WheelCase{"CtrlBeatsScrolling", true, false, true, 0.0, 1.0f, 1.0, 1.0, 1.0f},
                      WheelCase{"ZoomInAFifth", false, false, false, 0.0, 1.0f, 1.0, 0.0, 1.2f},
                      WheelCase{"ShiftZoomsInATwentyFifth", false, true, false, 0.0, 1.0f, 1.0, 0.0, 1.04f},
                      WheelCase{"ZoomStopsAt32Not37", false, false, false, 0.0, 31.0f, 1.0, 0.0, 32.0f},
                      WheelCase{"ZoomStopsAtHalf", false, false, false, 0.0, 0.55f, -1.0, 0.0, 0.5f}),
    [](const ::testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

TEST_F(BodyAreaMouse, WithMouseScrollTheWheelJumpsScanSlicesAndATwoSliceStepMovesTwo) {
    LoadScan();
    Set([](CurrentDrawSettings& s) { s.EnableMouseScroll = true; });
    const std::set<std::int32_t> scanSlices = area->GetScanSlices();
    // The head's scans lie on the odd slice indices; start on index 12.
    area->SetClickPosition(glm::dvec4(0.0, 0.0, 13.0, 1.0));
    ASSERT_EQ(area->GetCurrentSliceIndex(), 12);
    ASSERT_EQ(scanSlices.count(12), 0u);
    // Sends one wheel event and returns the slice index it leads to. Each call starts where the
    // last one ended, so the three checks below have to stay in this order.
    const auto wheel = [&](double w, const glm::dvec4& step) {
        MouseEventArgs e = InBrain();
        e.wheel = w;
        area->OnMouseWheel2D(nullptr, e, step, true);
        EXPECT_TRUE(e.consumed);
        return area->GetCurrentSliceIndex();
    };
    // 12 + 2 = 14 although 13 holds a scan: a step longer than one slice is taken as it is. With
    // the unit step the wheel goes from scan to scan, 14 to 13 and then 13 to 11.
    EXPECT_EQ(wheel(1.0, glm::dvec4(0.0, 0.0, 2.0, 0.0)), 14) << "two slices, past the scan on 13";
    EXPECT_EQ(wheel(-1.0, SliceNormal), 13) << "back to the scan below";
    EXPECT_EQ(wheel(-1.0, SliceNormal), 11) << "a jump over the empty slice 12";
}

TEST_F(BodyAreaMouse, ARightDragStepsSlicesOnlyWithAVerticalMoveAndNeverWithThreeDOn) {
    const std::int32_t start = area->GetCurrentSlice();
    MouseEventArgs flat = InBrain();
    // Sideways only. Without a vertical part there is no step, and the event has to stay
    // unconsumed.
    flat.dx = 9.0;
    area->OnRightDrag2D(nullptr, flat, SliceNormal);
    EXPECT_FALSE(flat.consumed);
    EXPECT_EQ(area->GetCurrentSlice(), start);

    MouseEventArgs down = InBrain();
    // A vertical move of 3 steps one slice, not three.
    down.dy = 3.0;
    area->OnRightDrag2D(nullptr, down, SliceNormal);
    EXPECT_TRUE(down.consumed);
    EXPECT_EQ(area->GetCurrentSlice(), start + 1);

    // With the 3D view on, the handler leaves the drag unconsumed; the routing tests show the same
    // drag turning the camera instead.
    Set([](CurrentDrawSettings& s) { s.Enabled3D = true; });
    MouseEventArgs with3D = InBrain();
    with3D.dy = 3.0;
    area->OnRightDrag2D(nullptr, with3D, SliceNormal);
    EXPECT_FALSE(with3D.consumed);
    EXPECT_EQ(area->GetCurrentSlice(), start + 1);
}

// ---------------------------------------------------------------------------
// Freehand strokes

// The events of a press at a, dragged to b in `steps` equal moves and
// released there, as the input thread hands them on: the press as a move
// with the button just down, the drags, the release as a drag with the
// button up, then the synthetic move. Drags before `firstDelivered` are
// left out, as the input thread drops moves queued behind each other when
// the machine is loaded.
void PressDragRelease(BodyArea& area, const glm::dvec2& a, const glm::dvec2& b, int steps, int firstDelivered = 1) {
    MouseEventArgs press(a.x, a.y, 8.0);
    press.type = MouseEventType::Move;
    press.leftButton = press.leftChanged = true;
    // The stroke has to begin here, in the move handler. Begun with the first drag it would start
    // wherever that drag was delivered, and the part before it would be lost.
    area.OnMouseMove2D(nullptr, press, SliceNormal, true);
    EXPECT_TRUE(press.consumed) << "the press belongs to the stroke";
    glm::dvec2 last = a;
    for (int i = firstDelivered; i <= steps; ++i) {
        // For a = (-50, -30), b = (40, 20) and 8 steps, one step is (11.25, 6.25) and drag 6 lies
        // at (17.5, 7.5). The cast keeps i / steps from being an integer division.
        const glm::dvec2 p = a + (b - a) * (double(i) / steps);
        MouseEventArgs drag(p.x, p.y, 8.0);
        drag.type = MouseEventType::LeftDrag;
        drag.leftButton = true;
        // Measured from the last point handed on, not from the last step: with drags 1 to 5 left
        // out, drag 6 carries the whole (67.5, 37.5) since the press.
        drag.dx = p.x - last.x;
        drag.dy = p.y - last.y;
        drag.dragStart = i == firstDelivered;
        area.OnLeftDrag2D(nullptr, drag, glm::dmat4(1.0), true);
        last = p;
    }
    MouseEventArgs release(b.x, b.y, 8.0);
    release.type = MouseEventType::LeftRelease;
    release.leftChanged = true;
    release.wasDrag = true;
    area.OnLeftDrag2D(nullptr, release, glm::dmat4(1.0), true);
    // No button is down any more, so this move must not start another stroke; the tests that count
    // strokes would show it.
    MouseEventArgs after(b.x, b.y, 8.0);
    after.wasDrag = true;
    area.OnMouseMove2D(nullptr, after, SliceNormal, true);
}

// The non-empty strokes of the drawing.
std::vector<DrawMode::Stroke> DrawnStrokes(const BodyArea& area) {
    std::vector<DrawMode::Stroke> strokes;
    for (const DrawMode::Stroke& stroke : area.GetDrawing().GetStrokes())
        if (!stroke.empty()) strokes.push_back(stroke);
    return strokes;
}

// Strokes hold template positions, so a world point on the slice plane z = 8 is converted before
// it is compared with them.
glm::dvec3 TemplateOf(const BodyArea& area, const glm::dvec2& world) {
    return glm::dvec3(area.WorldToTemplate(glm::dvec4(world, 8.0, 1.0)));
}

struct StrokeCase {
    const char* name;
    int firstDelivered;  // of 8 drag events
};

void PrintTo(const StrokeCase& c, std::ostream* out) { *out << c.name; }

// Serves TEST_P and TEST_F tests alike. Those of TEST_F have no parameter, so SetUp and TearDown
// must not call GetParam.
class StrokeStart : public BodyAreaMouse, public ::testing::WithParamInterface<StrokeCase> {
protected:
    void SetUp() override {
        BodyAreaMouse::SetUp();
        // Areas of interest are switched off because they would take the press before draw mode
        // sees it, as the last test of this fixture checks.
        Set([](CurrentDrawSettings& s) {
            s.EnabledDrawMode = true;
            s.EnabledAOI = false;
        });
        area->ClearDrawing();
    }
    void TearDown() override {
        // Undone before the base class takes the scene down, while the area can still be cleared.
        Set([](CurrentDrawSettings& s) { s.EnabledDrawMode = false; });
        area->ClearDrawing();
        BodyAreaMouse::TearDown();
    }
};

TEST_P(StrokeStart, TheStrokeBeginsAtThePressAndFollowsTheDragInOrderToItsEnd) {
    const glm::dvec2 a(-50.0, -30.0), b(40.0, 20.0);
    PressDragRelease(*area, a, b, 8, GetParam().firstDelivered);
    const std::vector<DrawMode::Stroke> strokes = DrawnStrokes(*area);
    ASSERT_EQ(strokes.size(), 1u);
    const DrawMode::Stroke& stroke = strokes.front();
    const glm::dvec3 start = TemplateOf(*area, a), end = TemplateOf(*area, b);
    EXPECT_LT(glm::distance(glm::dvec3(stroke.front().position), start), 1e-3) << "the press is the first point";
    EXPECT_LT(glm::distance(glm::dvec3(stroke.back().position), end), 1e-3);
    // Every point on the segment, in order along it.
    const glm::dvec3 along = glm::normalize(end - start);
    // s is how far a point lies along the drag from its start, and reached is the furthest so far.
    // A point that falls back by more than 1e-3 breaks the order; equal points pass, so the
    // release may repeat the place of the last drag.
    double reached = -1e-3;
    for (const DrawMode::Point& point : stroke) {
        const glm::dvec3 p(point.position);
        const double s = glm::dot(p - start, along);
        EXPECT_GE(s, reached - 1e-3);
        EXPECT_LT(glm::length(p - start - s * along), 1e-3) << "off the drag's line";
        reached = std::max(reached, s);
    }
}

TEST_P(StrokeStart, ASecondPressStartsAStrokeOfItsOwnEvenWithoutTheFirstsRelease) {
    MouseEventArgs press(-20.0, 0.0, 8.0);
    // leftChanged marks a button that has just gone down. In the second press that alone has to
    // open a new stroke, as no release comes to close this one.
    press.leftButton = press.leftChanged = true;
    area->OnMouseMove2D(nullptr, press, SliceNormal, true);
    MouseEventArgs drag(-10.0, 0.0, 8.0);
    drag.type = MouseEventType::LeftDrag;
    drag.leftButton = true;
    area->OnLeftDrag2D(nullptr, drag, glm::dmat4(1.0), true);
    // The release was lost; the next press is a new stroke.
    PressDragRelease(*area, {10.0, 10.0}, {30.0, 10.0}, 8, GetParam().firstDelivered);
    const std::vector<DrawMode::Stroke> strokes = DrawnStrokes(*area);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_LT(glm::distance(glm::dvec3(strokes[1].front().position), TemplateOf(*area, {10.0, 10.0})), 1e-3);
    EXPECT_LT(glm::distance(glm::dvec3(strokes[0].back().position), TemplateOf(*area, {-10.0, 0.0})), 1e-3);
}

// 1 hands on all eight drags, 6 only drags 6 to 8, and 8 only the last, where the press and a
// single drag have to carry the whole line.
INSTANTIATE_TEST_SUITE_P(Delivery, StrokeStart,
                         ::testing::Values(StrokeCase{"EveryDrag", 1}, StrokeCase{"LoadedFromTheSixth", 6},
                                           StrokeCase{"OnlyTheLast", 8}),
                         [](const ::testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });

// Drawn, the stroke of a press at A dragged to B reaches back to A: its
// colour lies within 7 px of A + 0.1 (B - A) even when the machine dropped
// the first five of the eight drag events, which only the press can cover.
TEST_F(StrokeStart, TheDrawnStrokeShowsItsColourNearItsStart) {
    LoadScan();
    BodyArea::SetPresentationFormShown(true);
    const Color yellow(255, 255, 0, 255);
    area->SetDrawColor(yellow);
    const glm::dvec2 a(-50.0, -30.0), b(40.0, 20.0);
    PressDragRelease(*area, a, b, 8, 6);
    // The mouse tests run with the 2D picture off; it is drawn here.
    Set([](CurrentDrawSettings& s) { s.Enabled2D = true; });
    const Picture picture = Frame("stroke-start");
    // World (x, y) at one pixel a unit: the extent's centre on pixel 128.
    const auto pixel = [](double world) { return int(std::lround(128.0 + world)); };
    // a + 0.1 * (90, 50) = (-41, -25), which is pixel (87, 103). The first drag handed on is at
    // (17.5, 7.5), far beyond it, so colour here has to come from the line between the press and
    // that drag.
    const glm::dvec2 early = a + 0.1 * (b - a);
    int lit = 0;
    // Visits the 15 by 15 square around the pixel and keeps the disc of radius 7, 49 being 7
    // squared. Thresholds in place of the exact yellow let slightly blended pixels count as well.
    for (int y = pixel(early.y) - 7; y <= pixel(early.y) + 7; ++y)
        for (int x = pixel(early.x) - 7; x <= pixel(early.x) + 7; ++x) {
            const Color c = picture.At(x, y);
            if ((x - pixel(early.x)) * (x - pixel(early.x)) + (y - pixel(early.y)) * (y - pixel(early.y)) <= 49 &&
                c.r > 200 && c.g > 200 && c.b < 80)
                ++lit;
        }
    EXPECT_GT(lit, 0) << "the stroke's colour within 7 px of A + 0.1 (B - A)";
    // And along the drag's end, as a check that the picture shows strokes.
    int end = 0;
    // B is at pixel (168, 148), searched in a 9 by 9 square. If this check fails too, the picture
    // shows no stroke at all and the failure above says nothing about the press.
    for (int y = pixel(b.y) - 4; y <= pixel(b.y) + 4; ++y)
        for (int x = pixel(b.x) - 4; x <= pixel(b.x) + 4; ++x) {
            const Color c = picture.At(x, y);
            if (c.r > 200 && c.g > 200 && c.b < 80) ++end;
        }
    EXPECT_GT(end, 0) << "the stroke's colour at B";
}

TEST_F(StrokeStart, WithAreasOfInterestOnThePressStartsNoStroke) {
    // Draw mode is on from SetUp, so the press could go either way; areas of interest come first
    // and drawing A stays empty.
    Set([](CurrentDrawSettings& s) { s.EnabledAOI = true; });
    MouseEventArgs press(-20.0, 0.0, 8.0);
    press.leftButton = press.leftChanged = true;
    area->OnMouseMove2D(nullptr, press, SliceNormal, true);
    EXPECT_TRUE(DrawnStrokes(*area).empty());
}

// ---------------------------------------------------------------------------
// The 3D pick

class BodyAreaPick3D : public BodyAreaMouse {
protected:
    void SetUp() override {
        BodyAreaMouse::SetUp();
        const std::shared_ptr<Camera> camera = LookDownAtTheHead();
        rayCaster = std::make_shared<VolumeDepthPeel>();
        area->SetRayCaster(rayCaster);
        // Only the main camera is given. These tests call the 3D handlers directly, without the
        // controller, so the 2D camera can stay null.
        area->SetSceneCameras(camera, nullptr);
    }
    void TearDown() override {
        // The area lets go of the cameras and the caster before the fixture drops its own
        // reference and the scene is taken down.
        area->SetSceneCameras(nullptr, nullptr);
        area->SetRayCaster(nullptr);
        rayCaster.reset();
        BodyAreaMouse::TearDown();
    }
    std::shared_ptr<VolumeDepthPeel> rayCaster;
};

TEST_F(BodyAreaPick3D, WithoutAThreeDRenderNoPickHits) {
    // The pick works on what the last 3D frame left behind, and this test draws none. Even points
    // across the middle of the window must then return no element and leave the event unconsumed.
    for (double x : {64.0, 128.0, 192.0}) {
        MouseEventArgs e(x, 128.0, 0.0);
        glm::dvec4 hit(0.0);
        EXPECT_EQ(area->PickElement3D(e, hit), nullptr) << x;
        area->OnMouseMove3D(e, true);
        EXPECT_FALSE(e.consumed);
    }
    EXPECT_TRUE(Element::GetHighlightList().empty());
}

TEST_F(BodyAreaPick3D, APickAtTheBrainsProjectedCentreHitsItOnItsSurface) {
    // The frame has to come first, as it provides the pick view. The ASSERT after it stops the
    // test there, since without a valid view the later checks would fail for a reason of their
    // own.
    Frame("mouse-3d-pick");
    ASSERT_TRUE(area->GetPickView().valid);
    MouseEventArgs e(Side / 2.0, Side / 2.0, 0.0);
    area->OnMouseMove3D(e, true);
    EXPECT_TRUE(e.consumed);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_EQ(Element::GetHighlightList().front(), brain);
    // The hover point lies on the brain's surface: its template point is
    // within a voxel of the closest point of the brain's mesh.
    const glm::dvec4 t = area->WorldToTemplate(BodyArea::GetHoverPosition());
    // Starts at -1, which no squared distance can be, so the check for at least 0 shows that
    // FindClosestPoint wrote a result. A limit of 1 on the square is a limit of 1 on the distance
    // too.
    double squared = -1.0;
    brain->FindClosestPoint(glm::dvec3(t), squared);
    EXPECT_GE(squared, 0.0);
    EXPECT_LE(squared, 1.0) << t.x << ", " << t.y << ", " << t.z;

    MouseEventArgs corner(2.0, 2.0, 0.0);
    glm::dvec4 hit(0.0);
    EXPECT_EQ(area->PickElement3D(corner, hit), nullptr) << "nothing at the window's corner";
}

TEST_F(BodyAreaPick3D, InDrawModeAPressOnAStructureIsTheStrokesFirstPoint) {
    Frame("mouse-3d-stroke");
    ASSERT_TRUE(area->GetPickView().valid);
    Set([](CurrentDrawSettings& s) {
        s.EnabledDrawMode = true;
        s.EnabledAOI = false;
    });
    area->ClearDrawing();
    MouseEventArgs press(Side / 2.0, Side / 2.0, 0.0);
    press.leftButton = press.leftChanged = true;
    glm::dvec4 hit(0.0);
    // Picked beforehand at the same window point, so hit is the surface point the stroke has to
    // begin with; the last check converts it to template space to compare.
    ASSERT_EQ(area->PickElement3D(press, hit), brain);
    area->OnMouseMove3D(press, true);
    EXPECT_TRUE(press.consumed);
    MouseEventArgs drag(Side / 2.0 + 6.0, Side / 2.0, 0.0);
    drag.type = MouseEventType::LeftDrag;
    drag.leftButton = true;
    drag.dx = 6.0;
    area->OnLeftDrag3D(drag, true);
    // Copied first, then mode and drawing are reset before the ASSERT, so a failing check leaves
    // neither of them behind. This fixture's TearDown does not clear the drawing.
    const std::vector<DrawMode::Stroke> strokes = DrawnStrokes(*area);
    Set([](CurrentDrawSettings& s) { s.EnabledDrawMode = false; });
    area->ClearDrawing();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_GE(strokes.front().size(), 2u);
    EXPECT_LT(glm::distance(glm::dvec3(strokes.front().front().position), glm::dvec3(area->WorldToTemplate(hit))),
              1e-3);
}

TEST_F(BodyAreaPick3D, AClickOnAStructureClearsTheSceneLabelAndAClickOnNothingKeepsIt) {
    Frame("mouse-3d-label");
    ASSERT_TRUE(area->GetPickView().valid);
    // Stands for the name left by an earlier pick. The first click is in the corner where no
    // structure is hit, the second on the brain, and only the second may clear it.
    area->SetSceneLabel("Heart");
    MouseEventArgs nothing(2.0, 2.0, 0.0);
    nothing.type = MouseEventType::LeftRelease;
    area->OnLeftClick3D(nothing, true);
    EXPECT_EQ(area->GetSceneLabel(), "Heart") << "no structure under the mouse";
    MouseEventArgs onBrain(Side / 2.0, Side / 2.0, 0.0);
    onBrain.type = MouseEventType::LeftRelease;
    area->OnLeftClick3D(onBrain, true);
    EXPECT_TRUE(onBrain.consumed);
    EXPECT_EQ(area->GetSceneLabel(), "") << "a new pick; the proximity tool names its own";
}

TEST_F(BodyAreaPick3D, TheWheelAndTheRightDragMoveTheMainCamera) {
    const CurrentDrawSettings before = Settings();
    MouseEventArgs wheel(10.0, 10.0, 0.0);
    wheel.wheel = 1.0;
    area->OnMouseWheel3D(wheel);
    EXPECT_TRUE(wheel.consumed);
    // Asks only that the value changes, not which way or how far; the same goes for the rotation
    // below, whose rate the routing tests fix.
    EXPECT_NE(Settings().Translate3D.z, before.Translate3D.z);
    MouseEventArgs drag(10.0, 10.0, 0.0);
    drag.dx = 10.0;
    area->OnRightDrag3D(drag);
    EXPECT_TRUE(drag.consumed);
    EXPECT_NE(Settings().Rotate3D.x, before.Rotate3D.x);
}

// ---------------------------------------------------------------------------
// The scene controller's routing

class SceneRouting : public BodyAreaMouse {
protected:
    void SetUp() override {
        BodyAreaMouse::SetUp();
        // The slice view's framebuffer, as the 2D pass makes it.
        ASSERT_FALSE(FrameBufferObject::Get("BodyArea2D", 1, Side, Side).expired());
        camera = std::make_shared<Camera>();
        camera2D = std::make_shared<Camera>();
        synk->GetBodyArea()->SetSceneCameras(camera, camera2D);
    }
    void TearDown() override {
        synk->GetBodyArea()->SetSceneCameras(nullptr, nullptr);
        BodyAreaMouse::TearDown();
    }
    static void Views(bool view2D, bool view3D) {
        Set([&](CurrentDrawSettings& s) {
            s.Enabled2D = view2D;
            s.Enabled3D = view3D;
        });
    }
    std::shared_ptr<Camera> camera, camera2D;
};

TEST_F(SceneRouting, ATwoDConsumptionReachesThreeDAsConsumed) {
    Views(true, true);
    const CurrentDrawSettings before = Settings();
    MouseEventArgs e(10.0, 10.0, 0.0);
    e.wheel = 1.0;
    // One event object passes through both views, 2D first. The 2D handler zooms by 1.2 and sets
    // consumed; the 3D handler then sees the flag and leaves the camera where it is.
    synk->OnMouseWheel(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_FLOAT_EQ(Settings().Zoom2D.z, before.Zoom2D.z * 1.2f) << "the 2D view zoomed";
    EXPECT_EQ(Settings().Translate3D.z, before.Translate3D.z) << "the 3D view saw it consumed";
}

TEST_F(SceneRouting, WithoutTheTwoDViewOnlyThreeDGetsTheEvent) {
    Views(false, true);
    const CurrentDrawSettings before = Settings();
    MouseEventArgs e(10.0, 10.0, 0.0);
    e.wheel = 1.0;
    // The same event as in the test before, but with the 2D view off it reaches the 3D handler
    // unconsumed and moves the camera, while the 2D zoom stays as it was.
    synk->OnMouseWheel(e);
    EXPECT_TRUE(e.consumed);
    EXPECT_EQ(Settings().Zoom2D.z, before.Zoom2D.z);
    EXPECT_NE(Settings().Translate3D.z, before.Translate3D.z);
}

TEST_F(SceneRouting, AMoveReachesTwoDOnTheSlicePlaneThenThreeD) {
    Views(true, true);
    glm::dvec4 seen(-1.0);
    // Declared after seen, so it disconnects before the variable its slot writes to is gone. As
    // seen starts at -1 in all four parts, a signal that fails to come fails the comparison.
    Connection watch = synk->PointerEvent.connect([&](MouseEventArgs&, const glm::dvec4& p) { seen = p; });
    const glm::dvec4 click = BodyArea::GetClickPosition();
    MouseEventArgs e(12.0, -4.0, 0.0);
    synk->OnMouseMove(e);
    // The 2D mouse matrix is the identity before the first update: the
    // position on the plane through the click.
    EXPECT_EQ(seen, glm::dvec4(12.0, -4.0, click.z, 1.0));
    // One pointer signal for the move, although both views are on.
    EXPECT_EQ(recorder.Count("pointer"), 1u);
    // A right drag: the 2D view steps no slice while 3D is on; the 3D view
    // turns the camera.
    const CurrentDrawSettings before = Settings();
    // dy = 4 would step a slice with 3D off, so the unchanged click position shows that none was
    // stepped. dx = 8 adds 4 to the rotation, half the mouse distance.
    MouseEventArgs drag(12.0, -4.0, 0.0);
    drag.dx = 8.0;
    drag.dy = 4.0;
    synk->OnRightDrag(drag);
    EXPECT_TRUE(drag.consumed);
    EXPECT_EQ(BodyArea::GetClickPosition(), click);
    EXPECT_DOUBLE_EQ(Settings().Rotate3D.x, before.Rotate3D.x + 4.0);
}

TEST_F(SceneRouting, TheMiddleSlotsPanTheTwoDCameraReversedAndDoNothingInThreeD) {
    Views(true, true);
    const CurrentDrawSettings before = Settings();
    MouseEventArgs drag(0.0, 0.0, 0.0);
    // Half the distance as with the right drag, 10 / 2 = 5, but subtracted. The middle click
    // afterwards must stay unconsumed, and neither of the two may emit a signal.
    drag.dx = 10.0;
    synk->OnMiddleDrag(drag);
    EXPECT_DOUBLE_EQ(Settings().Rotate3D.x, before.Rotate3D.x - 5.0) << "the 2D camera, the drag reversed";
    MouseEventArgs click(0.0, 0.0, 0.0);
    synk->OnMiddleClick(click);
    EXPECT_FALSE(click.consumed);
    EXPECT_TRUE(recorder.events.empty());
}

}  // namespace
}  // namespace bodyareascene

// The billboard view's gestures: the five handles as a table (resizing keeps
// a mirror and grows the magnitude, a scale of 0 stays, the rotation adds
// pi/180 of a degree per unit and turns the other way in a flipped view),
// the view's drags, right drags, wheel steps and right click, and that every
// gesture reaches the element whole.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gui/widgets/PictureButtons.h"
#include "tools/billboards/BillboardAlignView.h"
#include "tools/support/ChestToolFixture.h"
#include "volume/elements/Element.h"

namespace {

using tooltest::ChestToolFixture;

enum class Plane { Axial, Coronal, Sagittal };

// The cases below show what the flags do: the two views that pass true first take a downward drag
// as a move along minus z and turn the other way, and the sagittal view, which passes true second,
// also steps against its normal.
std::shared_ptr<BillboardAlignView> MakeView(Plane plane) {
    switch (plane) {
        case Plane::Axial:
            return std::make_shared<BillboardAlignView>("ViewAlign", AxialPlaneMatrix, false, false);
        case Plane::Coronal:
            return std::make_shared<BillboardAlignView>("ViewAlign", CoronalPlaneMatrix, true, false);
        default:
            return std::make_shared<BillboardAlignView>("ViewAlign", SagittalPlaneMatrix, true, true);
    }
}

// A billboard element with the placement; its picture is none, so nothing
// is saved, but the placement is kept.
Element* ElementWith(const BillboardPlacement& p) {
    Element* element = Element::CreateCustom("Billboard view case");
    ApplyPlacement(element, p);
    return element;
}

// Three different offset components make a mixed-up axis visible, and a rotation of 5 rather than
// 0 tells a turn that adds to the start value from one that replaces it. Orientation and tilt keep
// the defaults of BillboardPlacement.
BillboardPlacement WithScale(double x, double y) {
    BillboardPlacement p;
    p.scale = {x, y};
    p.offset = {10.0, 20.0, 30.0};
    p.rotation = 5.0;
    return p;
}

enum class Press { Drag, RightClick };

// One row of the handle table. dx and dy are the mouse movement put into the event and stay 0 for
// the right clicks; scale and rotation are the final values expected, not the change from start.
struct HandleCase {
    std::string name;
    Plane plane;
    BillboardPlacement start;
    BillboardHandle handle;
    Press press;
    double dx, dy;
    glm::dvec2 scale;
    double rotation;
};
// googletest finds this overload by argument-dependent lookup and prints the case's name in a
// failure; without it the struct would be printed as raw bytes.
void PrintTo(const HandleCase& c, std::ostream* os) { *os << c.name; }

std::shared_ptr<DragButton> HandleOf(BillboardAlignView& view, BillboardHandle handle) {
    switch (handle) {
        case BillboardHandle::RotateRight:
            return view.rotateRight;
        case BillboardHandle::ResizeLeft:
            return view.resizeLeft;
        case BillboardHandle::ResizeRight:
            return view.resizeRight;
        case BillboardHandle::ResizeTop:
            return view.resizeTop;
        default:
            return view.resizeBottom;
    }
}

// 100 units of drag at pi/180 of a degree each.
constexpr double HundredUnitTurn = 100.0 * 3.14159265358979323846 / 180.0;

// A resize changes the magnitude by drag / 300: 0.25 with 300 units gives 1.25 on the right handle
// and 0.25 - 1 = -0.75 on the left one, where crossing zero mirrors the picture. The sign goes on
// afterwards, so -0.5 grows to -1.5, and 0 has no sign and stays 0. A right click sets the
// magnitude to 1 and keeps the sign, or sets the rotation to 0. Rotation sums dx and dy: 60 + 40
// turns 5 to about 3.2547.
const std::vector<HandleCase> HandleCases = {
    {"ResizeRightGrowsAQuarterToOneAndAQuarter", Plane::Axial, WithScale(0.25, 0.25), BillboardHandle::ResizeRight,
     Press::Drag, 300, 0, {1.25, 0.25}, 5.0},
    {"ResizeLeftMirrorsAQuarter", Plane::Axial, WithScale(0.25, 0.25), BillboardHandle::ResizeLeft, Press::Drag, 300,
     0, {-0.75, 0.25}, 5.0},
    {"RightClickOnAHorizontalHandleKeepsTheMirror", Plane::Axial, WithScale(-0.75, 0.25), BillboardHandle::ResizeRight,
     Press::RightClick, 0, 0, {-1.0, 0.25}, 5.0},
    {"RightClickOnTheLeftHandleToo", Plane::Axial, WithScale(-0.75, 0.25), BillboardHandle::ResizeLeft,
     Press::RightClick, 0, 0, {-1.0, 0.25}, 5.0},
    {"AFlippedPictureGrowsItsMagnitude", Plane::Axial, WithScale(-0.5, 0.25), BillboardHandle::ResizeRight,
     Press::Drag, 300, 0, {-1.5, 0.25}, 5.0},
    {"AZeroScaleStaysZeroAcross", Plane::Axial, WithScale(0.0, 0.25), BillboardHandle::ResizeRight, Press::Drag, 300,
     0, {0.0, 0.25}, 5.0},
    {"AZeroScaleStaysZeroUpAndDown", Plane::Axial, WithScale(0.5, 0.0), BillboardHandle::ResizeBottom, Press::Drag, 0,
     300, {0.5, 0.0}, 5.0},
    {"AZeroScaleRightClickedStaysZero", Plane::Axial, WithScale(0.0, 0.25), BillboardHandle::ResizeLeft,
     Press::RightClick, 0, 0, {0.0, 0.25}, 5.0},
    {"ResizeBottomGrowsDownwards", Plane::Axial, WithScale(0.5, 0.5), BillboardHandle::ResizeBottom, Press::Drag, 0,
     150, {0.5, 1.0}, 5.0},
    {"ResizeTopShrinksDownwards", Plane::Axial, WithScale(0.5, 0.5), BillboardHandle::ResizeTop, Press::Drag, 0, 30,
     {0.5, 0.4}, 5.0},
    {"ResizeTopIsNotFlippedInAFlippedView", Plane::Coronal, WithScale(0.5, 0.5), BillboardHandle::ResizeTop,
     Press::Drag, 0, 30, {0.5, 0.4}, 5.0},
    {"ResizeRightIgnoresDy", Plane::Axial, WithScale(0.5, 0.5), BillboardHandle::ResizeRight, Press::Drag, 0, 300,
     {0.5, 0.5}, 5.0},
    {"RotateHundredUnitsAcross", Plane::Axial, WithScale(1, 1), BillboardHandle::RotateRight, Press::Drag, 100, 0,
     {1, 1}, 5.0 - HundredUnitTurn},
    {"RotateHundredUnitsAcrossAndDownAddUp", Plane::Axial, WithScale(1, 1), BillboardHandle::RotateRight, Press::Drag,
     60, 40, {1, 1}, 5.0 - HundredUnitTurn},
    {"RotateTurnsTheOtherWayInACoronalView", Plane::Coronal, WithScale(1, 1), BillboardHandle::RotateRight,
     Press::Drag, 100, 0, {1, 1}, 5.0 + HundredUnitTurn},
    {"RotateTurnsTheOtherWayInASagittalView", Plane::Sagittal, WithScale(1, 1), BillboardHandle::RotateRight,
     Press::Drag, 0, 100, {1, 1}, 5.0 + HundredUnitTurn},
    {"RotateRightClickTurnsBackToZero", Plane::Sagittal, WithScale(1, 1), BillboardHandle::RotateRight,
     Press::RightClick, 0, 0, {1, 1}, 0.0},
};

class BillboardViewScene : public ChestToolFixture {
protected:
    // The hovered control is static state shared between tests, so it is cleared before the base
    // class takes the scene down; otherwise the next test could start with a handle of this test's
    // view under the mouse.
    void TearDown() override {
        Control::SetMouseOver(nullptr);
        ChestToolFixture::TearDown();
    }
    // The view and the element must hold the very same numbers, so there is no tolerance here,
    // unlike the checks against computed values. Comparing all five parts also catches a gesture
    // that writes the part it changed and loses another.
    static void ExpectSamePlacement(const BillboardPlacement& a, const BillboardPlacement& b) {
        EXPECT_EQ(a.orientation, b.orientation);
        EXPECT_EQ(a.offset, b.offset);
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.tilt, b.tilt);
        EXPECT_EQ(a.rotation, b.rotation);
    }
};

class BillboardHandleTable : public BillboardViewScene, public ::testing::WithParamInterface<HandleCase> {};

TEST_P(BillboardHandleTable, ChangesTheScaleOrRotationAndTheElementFollows) {
    const HandleCase& c = GetParam();
    const std::shared_ptr<BillboardAlignView> view = MakeView(c.plane);
    Element* element = ElementWith(c.start);
    view->SetElement(element);
    const std::shared_ptr<DragButton> handle = HandleOf(*view, c.handle);
    // A handle ignores a drag unless it is the control under the mouse, so the test has to put it
    // there first.
    Control::SetMouseOver(handle);
    MouseEventArgs e;
    e.dx = c.dx;
    e.dy = c.dy;
    c.press == Press::Drag ? handle->OnLeftDrag(e) : handle->OnRightClick(e);
    EXPECT_TRUE(e.consumed);

    const BillboardPlacement p = view->GetPlacement();
    // The tolerance takes up the rounding of the division: 0.5 - 30 / 300 need not be the same
    // double as 0.4. Rotation sums such as 5 - 1.7453 need it too.
    EXPECT_NEAR(p.scale.x, c.scale.x, 1e-12);
    EXPECT_NEAR(p.scale.y, c.scale.y, 1e-12);
    EXPECT_NEAR(p.rotation, c.rotation, 1e-12);
    EXPECT_EQ(p.offset, c.start.offset) << "handles never move the picture";
    ExpectSamePlacement(ReadPlacement(element), p);
}

// The case name becomes the last part of the test's name, so googletest needs it unique within the
// table and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Handles, BillboardHandleTable, ::testing::ValuesIn(HandleCases),
                         [](const ::testing::TestParamInfo<HandleCase>& info) { return info.param.name; });

TEST_F(BillboardViewScene, AHandleAwayFromTheMouseDoesNothing) {
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    Element* element = ElementWith(WithScale(0.25, 0.25));
    view->SetElement(element);
    Control::SetMouseOver(view->resizeLeft);
    MouseEventArgs e;
    e.dx = 300;
    view->resizeRight->OnLeftDrag(e);
    EXPECT_FALSE(e.consumed);
    EXPECT_EQ(ReadPlacement(element).scale, glm::dvec2(0.25, 0.25));
}

TEST_F(BillboardViewScene, HandlesSitAtTheirPlacesForTheViewsSize) {
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    view->SetBounds(0, 0, 401, 301);
    view->OnUpdate();
    struct Place {
        std::shared_ptr<DragButton> handle;
        int top, left;
    };
    // The handles are 32 wide and sit 32 in from the edges: 401 - 64 = 337 at the right and 301 -
    // 64 = 237 at the bottom. The middle ones are centred with truncation, (401 - 32) / 2 = 184.5
    // to 184 and (301 - 32) / 2 = 134.5 to 134, which the odd view size makes visible.
    for (const Place& p : std::vector<Place>{{view->rotateRight, 32, 337},
                                             {view->resizeLeft, 134, 32},
                                             {view->resizeRight, 134, 337},
                                             {view->resizeTop, 32, 184},
                                             {view->resizeBottom, 237, 184}}) {
        EXPECT_EQ(p.handle->GetTop(), p.top) << p.handle->name;
        EXPECT_EQ(p.handle->GetLeft(), p.left) << p.handle->name;
        EXPECT_FALSE(p.handle->IsHidden()) << p.handle->name;
        EXPECT_EQ(p.handle->GetWidth(), 32);
    }
}

enum class Gesture { LeftDrag, RightDrag, Wheel };

// move is the change of the offset, which the test adds to the start offset, whereas HandleCase
// holds final values. dx, dy and wheel all go into the event, and the gesture decides which of
// them count.
struct ViewCase {
    std::string name;
    Plane plane;
    Gesture gesture;
    double dx, dy, wheel;
    glm::dvec3 move;
};
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

// A left drag moves the picture by a sixth of the mouse movement: 12 across and 6 down give 2 and
// 1. A right drag steps one unit along the view's normal whatever its length, 40 or 3: dy below 0
// steps forward and anything else back, so a sideways drag with dy = 0 goes back too. The sagittal
// normal is negated, so dragging up by 3 gives -1 along x.
const std::vector<ViewCase> ViewCases = {
    {"AxialDragMovesAlongRowsZeroAndOneBySix", Plane::Axial, Gesture::LeftDrag, 12, 6, 0, {2, 1, 0}},
    {"CoronalDragDownMovesAgainstRowOne", Plane::Coronal, Gesture::LeftDrag, 12, 6, 0, {2, 0, -1}},
    {"SagittalDragDownMovesAgainstRowOne", Plane::Sagittal, Gesture::LeftDrag, 6, 12, 0, {0, 1, -2}},
    {"RightDragUpStepsAlongTheNormal", Plane::Axial, Gesture::RightDrag, 0, -40, 0, {0, 0, 1}},
    {"RightDragDownStepsBack", Plane::Axial, Gesture::RightDrag, 0, 40, 0, {0, 0, -1}},
    {"ASidewaysRightDragStepsBack", Plane::Coronal, Gesture::RightDrag, 50, 0, 0, {0, -1, 0}},
    {"ANegatedNormalStepsTheOtherWay", Plane::Sagittal, Gesture::RightDrag, 0, -3, 0, {-1, 0, 0}},
    {"AWheelStepForwardStepsAlongTheNormal", Plane::Coronal, Gesture::Wheel, 0, 0, 1, {0, 1, 0}},
    {"AWheelStepBackStepsBack", Plane::Axial, Gesture::Wheel, 0, 0, -1, {0, 0, -1}},
};

class BillboardViewGestures : public BillboardViewScene, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(BillboardViewGestures, MoveThePictureAndTheElementFollows) {
    const ViewCase& c = GetParam();
    const std::shared_ptr<BillboardAlignView> view = MakeView(c.plane);
    const BillboardPlacement start = WithScale(0.5, 0.5);
    Element* element = ElementWith(start);
    view->SetElement(element);
    MouseEventArgs e;
    e.dx = c.dx;
    e.dy = c.dy;
    e.wheel = c.wheel;
    switch (c.gesture) {
        case Gesture::LeftDrag:
            view->OnLeftDrag(e);
            break;
        case Gesture::RightDrag:
            view->OnRightDrag(e);
            break;
        case Gesture::Wheel:
            view->OnMouseWheel(e);
            break;
    }
    const glm::dvec3 offset = view->GetPlacement().offset;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(offset[i], start.offset[i] + c.move[i], 1e-12) << "component " << i;
    ExpectSamePlacement(ReadPlacement(element), view->GetPlacement());
}

INSTANTIATE_TEST_SUITE_P(Gestures, BillboardViewGestures, ::testing::ValuesIn(ViewCases),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

TEST_F(BillboardViewScene, ARightClickPutsThePictureAtTheTemplatePointOfTheWorldOrigin) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    // The (7, -3, 2) in the transform keeps the world origin away from the template's origin. With
    // both at the same place, a right click that just wrote (0, 0, 0) would pass.
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(7.0, -3.0, 2.0, 1.0), glm::dvec4(1.0));
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    Element* element = ElementWith(WithScale(0.5, 0.5));
    view->SetElement(element);
    MouseEventArgs e;
    view->OnRightClick(e);
    const glm::dvec3 expected(area->WorldToTemplate(glm::dvec4(0, 0, 0, 1)));
    EXPECT_EQ(view->GetPlacement().offset, expected);
    EXPECT_EQ(ReadPlacement(element).offset, expected);
    EXPECT_NE(expected, glm::dvec3(0.0)) << "the template is moved, so the origin is not the template's";
}

TEST_F(BillboardViewScene, WithoutABodyAreaARightClickLeavesThePicture) {
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    view->SetElement(ElementWith(WithScale(0.5, 0.5)));
    MouseEventArgs e;
    view->OnRightClick(e);
    EXPECT_EQ(view->GetPlacement().offset, glm::dvec3(10, 20, 30));
    // With no area there is no world to convert into, and the focus is four zeros. w = 0 tells
    // this from a real point, which carries w = 1 in the other tests.
    EXPECT_EQ(view->GetFocusPoint(), glm::dvec4(0.0));
}

TEST_F(BillboardViewScene, TheFocusIsThePicturesCentreInTheWorld) {
    const std::shared_ptr<BodyArea> area = PutChest(false);
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    view->SetElement(ElementWith(WithScale(0.5, 0.5)));
    EXPECT_EQ(view->GetFocusPoint(), area->TemplateToWorld(glm::dvec4(10, 20, 30, 1)));
}

TEST_F(BillboardViewScene, WithoutAnElementOnlyTheWorkingCopyChanges) {
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    Element* element = ElementWith(WithScale(0.5, 0.5));
    view->SetElement(element);
    // Detaching keeps the working placement, so the drag goes on from x = 10 and 60 / 6 brings it
    // to 20. The element keeps the 10 it had when it was detached.
    view->SetElement(nullptr);
    MouseEventArgs e;
    e.dx = 60;
    view->OnLeftDrag(e);
    EXPECT_EQ(view->GetPlacement().offset, glm::dvec3(20, 20, 30));
    EXPECT_EQ(ReadPlacement(element).offset, glm::dvec3(10, 20, 30));
}

TEST_F(BillboardViewScene, ALeftClickPicksNothing) {
    PutChest(false);
    const std::shared_ptr<BillboardAlignView> view = MakeView(Plane::Axial);
    MouseEventArgs e;
    view->OnLeftClick(e);
    EXPECT_FALSE(e.consumed);
}

}  // namespace

// The key-point alignment view's gestures: which transform each gesture
// edits under the mode flags, by how much, in each of the three planes; the
// handles' places; the template scale's floor; concurrent edits from two
// threads; and the saves and signals a drag leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/epsilon.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/views/PlaneMatrices.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gui/widgets/PictureButtons.h"
#include "support/GLTestWindow.h"
#include "tools/alignment/KeyAlignView.h"
#include "volume/set/VolumeTexture.h"

namespace {

// Opens ReplaceScene to the tests, which install their own scene and in one case a scene without
// images.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

enum class Plane { Axial, Coronal, Sagittal };

// The first flag is on for the coronal and sagittal views, the two planes in which the table
// expects the vertical part of a view drag to be negated. The matrix and both flags must stay
// matched to the plane.
std::shared_ptr<KeyAlignView> MakeView(Plane plane) {
    switch (plane) {
        case Plane::Axial:
            return std::make_shared<KeyAlignView>("KeyAxialAlign", AxialPlaneMatrix, false, false);
        case Plane::Coronal:
            return std::make_shared<KeyAlignView>("KeyCoronalAlign", CoronalPlaneMatrix, true, false);
        // Sagittal is handled as the default, so each path returns a view.
        default:
            return std::make_shared<KeyAlignView>("KeySagittalAlign", SagittalPlaneMatrix, true, true);
    }
}

// The mode flags a case sets.
enum Modes : unsigned { NoMode = 0, Images = 1, Template = 2, Pan = 4, Rotate = 8 };

// Writes each flag from its bit, so a call replaces the former modes instead of adding to them.
// Bits can be combined, which lets the table set two modes at once and see which one wins.
void SetModes(unsigned modes) {
    CurrentSettings.Update([modes](CurrentDrawSettings& s) {
        s.AlignTextureMode = (modes & Images) != 0;
        s.AlignMode = (modes & Template) != 0;
        s.PanMode = (modes & Pan) != 0;
        s.RotateMode = (modes & Rotate) != 0;
        s.RecenterMode = false;
    });
}

// The view's own gestures come first, then those sent through a handle. Perform maps each value to
// one event on one control.
enum class Gesture {
    ViewDrag,
    ViewRightClick,
    RotateDrag,
    RotateRightClick,
    ResizeLeftDrag,
    ResizeRightDrag,
    ResizeTopDrag,
    ResizeBottomDrag,
    ResizeTopRightClick,
    ResizeRightRightClick,
};

// Which transform a case expects changed; the others must keep their start.
enum class Changed { Images, Template, View, Nothing };

// Every transform starts turned, moved and scaled, so a reset or a kept
// component shows.
const glm::dmat4 StartRotation = glm::rotate(glm::dmat4(1.0), 0.5, glm::normalize(glm::dvec3(1.0, 2.0, 3.0)));
// The components differ from each other, so a move along the wrong axis or a reset of the wrong
// component cannot pass unnoticed.
const glm::dvec4 StartTranslation(3.0, 4.0, 5.0, 1.0);
const glm::dvec4 StartScale(2.0, 3.0, 4.0, 1.0);
constexpr double StartViewScale = 1.5;

// The new turn is multiplied on the left, so it is applied after the start rotation and about the
// fixed axis, not about an axis already turned. Swapping the factors would give another matrix.
glm::dmat4 Turn(double degrees, const glm::dvec3& axis) {
    return glm::rotate(glm::dmat4(1.0), glm::radians(degrees), axis) * StartRotation;
}

// A gesture with its modes and the one transform it should leave behind. Where changed is Nothing,
// the three transform fields are left empty and are not read.
struct GestureCase {
    std::string name;
    Plane plane;
    unsigned modes;
    Gesture gesture;
    double dx, dy;
    Changed changed;
    glm::dmat4 rotation;
    glm::dvec4 translation;
    glm::dvec4 scale;  // the view's uniform scale in x for the view
    // Separate from changed, because a drag on a handle without an align mode edits nothing and is
    // still consumed, while the same lack of a mode in the view lets the event pass.
    bool consumed;
};
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// The axes a positive turn goes about: z in the axial, y in the coronal and minus x in the
// sagittal plane.
const glm::dvec3 Z(0, 0, 1), Y(0, 1, 0), MinusX(-1, 0, 0);
// Fills all four components with 1.5, though only x is compared for the view.
const glm::dvec4 ViewScale(StartViewScale);

// Moves are a sixth of the drag: 12 and 6 in the axial plane take x from 3 to 5 and y from 4 to 5,
// while in the coronal plane the 6 takes z from 5 to 4. Turns take 18 units a degree, so 36 gives
// 2. Template resizing takes 300 units for a scale of 1, so 30 turns 3 into 3.1; under Images the
// same handle moves the set by 30 / 6 = 5. When flags are combined, images win over template,
// template over pan, and pan over rotate.
const std::vector<GestureCase> GestureCases = {
    // Left drags in the view: six units a unit, dy flipped in flipped views.
    {"AxialImagesDragMovesAlongBothAxes", Plane::Axial, Images, Gesture::ViewDrag, 12, 6, Changed::Images,
     StartRotation, {5, 5, 5, 1}, StartScale, true},
    {"CoronalImagesDragFlipsDy", Plane::Coronal, Images, Gesture::ViewDrag, 12, 6, Changed::Images, StartRotation,
     {5, 4, 4, 1}, StartScale, true},
    {"SagittalTemplateDragMovesAlongYAndFlippedZ", Plane::Sagittal, Template, Gesture::ViewDrag, 6, 12,
     Changed::Template, StartRotation, {3, 5, 3, 1}, StartScale, true},
    {"ImagesWinOverTemplate", Plane::Axial, Images | Template, Gesture::ViewDrag, 6, 0, Changed::Images,
     StartRotation, {4, 4, 5, 1}, StartScale, true},
    {"TemplateWinsOverPan", Plane::Axial, Template | Pan, Gesture::ViewDrag, 6, 0, Changed::Template, StartRotation,
     {4, 4, 5, 1}, StartScale, true},
    {"AxialPanDownMovesAlongV", Plane::Axial, Pan, Gesture::ViewDrag, 0, 6, Changed::View, StartRotation,
     {3, 5, 5, 1}, ViewScale, true},
    {"CoronalPanDownMovesAgainstV", Plane::Coronal, Pan, Gesture::ViewDrag, 0, 6, Changed::View, StartRotation,
     {3, 4, 4, 1}, ViewScale, true},
    {"PanWinsOverRotate", Plane::Axial, Pan | Rotate, Gesture::ViewDrag, 6, 0, Changed::View, StartRotation,
     {4, 4, 5, 1}, ViewScale, true},
    {"AxialRotateDragTurnsTwoDegrees", Plane::Axial, Rotate, Gesture::ViewDrag, 36, 0, Changed::View, Turn(2, Z),
     StartTranslation, ViewScale, true},
    {"SagittalRotateVerticalDragTurnsBack", Plane::Sagittal, Rotate, Gesture::ViewDrag, 0, 36, Changed::View,
     Turn(-2, MinusX), StartTranslation, ViewScale, true},
    {"NoModeDragFallsThrough", Plane::Axial, NoMode, Gesture::ViewDrag, 30, 30, Changed::Nothing, {}, {}, {}, false},
    // Right clicks in the view keep the depth part, w kept.
    {"AxialImagesRightClickKeepsZ", Plane::Axial, Images, Gesture::ViewRightClick, 0, 0, Changed::Images,
     StartRotation, {0, 0, 5, 1}, StartScale, true},
    {"CoronalTemplateRightClickKeepsY", Plane::Coronal, Template, Gesture::ViewRightClick, 0, 0, Changed::Template,
     StartRotation, {0, 4, 0, 1}, StartScale, true},
    {"SagittalPanRightClickKeepsXWithItsSign", Plane::Sagittal, Pan, Gesture::ViewRightClick, 0, 0, Changed::View,
     StartRotation, {3, 0, 0, 1}, ViewScale, true},
    {"AxialPanRightClickKeepsZ", Plane::Axial, Pan, Gesture::ViewRightClick, 0, 0, Changed::View, StartRotation,
     {0, 0, 5, 1}, ViewScale, true},
    {"RotateRightClickResetsViewRotation", Plane::Coronal, Rotate, Gesture::ViewRightClick, 0, 0, Changed::View,
     glm::dmat4(1.0), StartTranslation, ViewScale, true},
    // The rotate handle: dy never flipped.
    {"AxialRotateHandleTurnsImages", Plane::Axial, Images, Gesture::RotateDrag, 36, 0, Changed::Images, Turn(2, Z),
     StartTranslation, StartScale, true},
    {"SagittalRotateHandleTurnsTemplate", Plane::Sagittal, Template, Gesture::RotateDrag, 36, 0, Changed::Template,
     Turn(2, MinusX), StartTranslation, StartScale, true},
    {"CoronalRotateHandleVerticalTurnsUnflipped", Plane::Coronal, Template, Gesture::RotateDrag, 0, 36,
     Changed::Template, Turn(2, Y), StartTranslation, StartScale, true},
    {"RotateHandleWithoutAlignModeDoesNothing", Plane::Axial, Pan, Gesture::RotateDrag, 36, 0, Changed::Nothing, {},
     {}, {}, true},
    {"RotateHandleRightClickResetsImages", Plane::Axial, Images, Gesture::RotateRightClick, 0, 0, Changed::Images,
     glm::dmat4(1.0), StartTranslation, StartScale, true},
    {"RotateHandleRightClickResetsTemplate", Plane::Sagittal, Template, Gesture::RotateRightClick, 0, 0,
     Changed::Template, glm::dmat4(1.0), StartTranslation, StartScale, true},
    // The resize handles.
    {"SagittalResizeRightGrowsTemplateY", Plane::Sagittal, Template, Gesture::ResizeRightDrag, 30, 0,
     Changed::Template, StartRotation, StartTranslation, {2, 3.1, 4, 1}, true},
    {"SagittalResizeRightMovesImagesAlongY", Plane::Sagittal, Images, Gesture::ResizeRightDrag, 30, 0,
     Changed::Images, StartRotation, {3, 9, 5, 1}, StartScale, true},
    {"AxialResizeLeftShrinksTemplateX", Plane::Axial, Template, Gesture::ResizeLeftDrag, 30, 0, Changed::Template,
     StartRotation, StartTranslation, {1.9, 3, 4, 1}, true},
    {"CoronalResizeTopMovesImagesFlipped", Plane::Coronal, Images, Gesture::ResizeTopDrag, 0, 6, Changed::Images,
     StartRotation, {3, 4, 4, 1}, StartScale, true},
    {"CoronalResizeBottomGrowsTemplateZUnflipped", Plane::Coronal, Template, Gesture::ResizeBottomDrag, 0, 30,
     Changed::Template, StartRotation, StartTranslation, {2, 3, 4.1, 1}, true},
    {"ResizeWithoutAlignModeDoesNothing", Plane::Axial, Rotate, Gesture::ResizeRightDrag, 30, 0, Changed::Nothing, {},
     {}, {}, true},
    {"CoronalResizeTopRightClickResetsZ", Plane::Coronal, NoMode, Gesture::ResizeTopRightClick, 0, 0,
     Changed::Template, StartRotation, StartTranslation, {2, 3, 1, 1}, true},
    {"ResizeRightClickResetsTemplateEvenForImages", Plane::Sagittal, Images, Gesture::ResizeRightRightClick, 0, 0,
     Changed::Template, StartRotation, StartTranslation, {2, 1, 4, 1}, true},
};

// The first index of a glm matrix is the column. The tolerance covers rounding from the products
// of rotations.
void ExpectNear(const glm::dmat4& a, const glm::dmat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-12) << "column " << c << " row " << r;
}

// Compares w too, so a translation or scale whose fourth component drifts away from 1 fails.
void ExpectNear(const glm::dvec4& a, const glm::dvec4& b) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << "component " << i;
}

// Holds a scene in which images, template and view all start from the same turn and translation,
// so the tests can tell an edited transform from one left alone.
class KeyAlignViewScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Called for its effect only, before any part of the scene is built.
        testsupport::TestWindow();
        synk = std::make_shared<SceneSynk>();
        area = BodyArea::Make();
        volumes = std::make_shared<VolumeTexture>();
        area->SetTemplateTransform(StartRotation, StartTranslation, StartScale);
        area->SetViewTransform(StartRotation, StartTranslation, StartViewScale);
        volumes->SetGlobalTransform(StartRotation, StartTranslation, StartScale);
        synk->ReplaceScene(area, volumes);
        TheDataSynk.Set(synk);
        // Drains what the setup or an earlier test has queued. The fifty-event test counts waiting
        // tasks by name and would otherwise find saves that are not its own.
        RenderTaskQueue::RunAll();
        SetModes(NoMode);
    }
    // The settings, the control under the mouse, the scene holder and the queue are all shared
    // beyond one test, so each is put back here.
    void TearDown() override {
        SetModes(NoMode);
        // Perform leaves the last handle registered as the control under the mouse, and that
        // handle belongs to a view local to the test.
        Control::SetMouseOver(nullptr);
        // Emptied before the queue runs, so the remaining tasks find no scene through the holder.
        TheDataSynk.Set(nullptr);
        RenderTaskQueue::RunAll();
    }

    // The gesture as the mouse thread delivers it: the handles' through
    // the handle under the mouse.
    static MouseEventArgs Perform(KeyAlignView& view, Gesture gesture, double dx, double dy) {
        // The handlers set consumed on this object, and it is returned so that the caller can
        // check it.
        MouseEventArgs e;
        e.dx = dx;
        e.dy = dy;
        // Registers the handle as the control under the mouse before sending the event, so the two
        // agree as they would with a real mouse. The flag picks a left drag when true and a right
        // click when false.
        const auto onHandle = [&](const std::shared_ptr<DragButton>& handle, bool drag) {
            Control::SetMouseOver(handle);
            drag ? handle->OnLeftDrag(e) : handle->OnRightClick(e);
        };
        switch (gesture) {
            case Gesture::ViewDrag:
                view.OnLeftDrag(e);
                break;
            case Gesture::ViewRightClick:
                view.OnRightClick(e);
                break;
            case Gesture::RotateDrag:
                onHandle(view.rotateRight, true);
                break;
            case Gesture::RotateRightClick:
                onHandle(view.rotateRight, false);
                break;
            case Gesture::ResizeLeftDrag:
                onHandle(view.resizeLeft, true);
                break;
            case Gesture::ResizeRightDrag:
                onHandle(view.resizeRight, true);
                break;
            case Gesture::ResizeTopDrag:
                onHandle(view.resizeTop, true);
                break;
            case Gesture::ResizeBottomDrag:
                onHandle(view.resizeBottom, true);
                break;
            case Gesture::ResizeTopRightClick:
                onHandle(view.resizeTop, false);
                break;
            case Gesture::ResizeRightRightClick:
                onHandle(view.resizeRight, false);
                break;
        }
        return e;
    }

    // The three checks named AtStart prove that a gesture did not spill over into a transform it
    // should leave alone.
    void ExpectImagesAtStart() {
        const VolumeTexture::GlobalTransform g = volumes->GetGlobalTransform();
        ExpectNear(g.rotation, StartRotation);
        ExpectNear(g.translation, StartTranslation);
        ExpectNear(g.scale, StartScale);
    }
    void ExpectTemplateAtStart() {
        const BodyArea::TemplateTransform t = area->GetTemplateTransform();
        ExpectNear(t.rotation, StartRotation);
        ExpectNear(t.translation, StartTranslation);
        ExpectNear(t.scale, StartScale);
    }
    void ExpectViewAtStart() {
        const BodyArea::UniformTransform v = area->GetViewTransform();
        ExpectNear(v.rotation, StartRotation);
        ExpectNear(v.translation, StartTranslation);
        // Compared exactly, since an untouched scale has gone through no arithmetic.
        EXPECT_EQ(v.scale, StartViewScale);
    }

    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<BodyArea> area;
    std::shared_ptr<VolumeTexture> volumes;
};

class KeyAlignGestureTable : public KeyAlignViewScene, public ::testing::WithParamInterface<GestureCase> {};

// Looks at all three transforms for each case: the one named by changed must match the expected
// values, and the other two must still be at their start. With Nothing, all three are checked
// against the start.
TEST_P(KeyAlignGestureTable, EditsTheChosenTransformByTheGesture) {
    const GestureCase& c = GetParam();
    const std::shared_ptr<KeyAlignView> view = MakeView(c.plane);
    SetModes(c.modes);
    const MouseEventArgs e = Perform(*view, c.gesture, c.dx, c.dy);
    // Checked in every case, including those that edit nothing.
    EXPECT_EQ(e.consumed, c.consumed);
    if (c.changed == Changed::Images) {
        const VolumeTexture::GlobalTransform g = volumes->GetGlobalTransform();
        ExpectNear(g.rotation, c.rotation);
        ExpectNear(g.translation, c.translation);
        ExpectNear(g.scale, c.scale);
    } else {
        // Catches an edit that reached the images when the modes chose another target.
        ExpectImagesAtStart();
    }
    if (c.changed == Changed::Template) {
        const BodyArea::TemplateTransform t = area->GetTemplateTransform();
        ExpectNear(t.rotation, c.rotation);
        ExpectNear(t.translation, c.translation);
        ExpectNear(t.scale, c.scale);
    } else {
        ExpectTemplateAtStart();
    }
    if (c.changed == Changed::View) {
        const BodyArea::UniformTransform v = area->GetViewTransform();
        ExpectNear(v.rotation, c.rotation);
        ExpectNear(v.translation, c.translation);
        // The view has one uniform scale, which the case carries in x.
        EXPECT_EQ(v.scale, c.scale.x);
    } else {
        ExpectViewAtStart();
    }
}

// GoogleTest builds the test names from the case names, so these must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Planes, KeyAlignGestureTable, ::testing::ValuesIn(GestureCases),
                         [](const ::testing::TestParamInfo<GestureCase>& info) { return info.param.name; });

// The right click's translation reaches the alignment document as stored:
// depth kept with its sign and w = 1.
TEST_F(KeyAlignViewScene, SagittalRightClickStoresThePositiveDepthAndW) {
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Sagittal);
    SetModes(Pan);
    Perform(*view, Gesture::ViewRightClick, 0, 0);
    const glm::dvec4 t = area->GetViewTransform().translation;
    // Exact, unlike the table's tolerance: the kept depth has to be the stored 3 itself, not its
    // negative, with the other two at zero.
    EXPECT_EQ(t, glm::dvec4(3.0, 0.0, 0.0, 1.0));
}

TEST_F(KeyAlignViewScene, HandlesShowOnlyWithAnAlignModeAtTheirPlaces) {
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Axial);
    // Given before OnUpdate because the expected places below are worked out from 400 by 300.
    view->SetBounds(0, 0, 400, 300);
    struct Place {
        std::shared_ptr<DragButton> handle;
        int top, left;
    };
    // Each handle is 32 square and sits 32 in from its edge: the right ones at 400 - 32 - 32 =
    // 336, the bottom one at 300 - 32 - 32 = 236. Those centred on a side are at (300 - 32) / 2 =
    // 134 or (400 - 32) / 2 = 184.
    const std::vector<Place> places = {{view->rotateRight, 32, 336},
                                       {view->resizeLeft, 134, 32},
                                       {view->resizeRight, 134, 336},
                                       {view->resizeTop, 32, 184},
                                       {view->resizeBottom, 236, 184}};
    // Pan and rotate alone must not bring the handles up, since these edit the view and the
    // handles act on images or template.
    for (const unsigned modes : {unsigned(NoMode), unsigned(Pan | Rotate)}) {
        SetModes(modes);
        // SetModes only writes the settings; the handles take up the change in OnUpdate, so it has
        // to come before the checks.
        view->OnUpdate();
        for (const Place& p : places) EXPECT_TRUE(p.handle->IsHidden()) << p.handle->name << " modes " << modes;
    }
    // Either align mode is enough, and the places are the same for both.
    for (const unsigned modes : {unsigned(Images), unsigned(Template)}) {
        SetModes(modes);
        view->OnUpdate();
        for (const Place& p : places) {
            EXPECT_FALSE(p.handle->IsHidden()) << p.handle->name;
            EXPECT_EQ(p.handle->GetTop(), p.top) << p.handle->name;
            EXPECT_EQ(p.handle->GetLeft(), p.left) << p.handle->name;
            EXPECT_EQ(p.handle->GetWidth(), 32);
            EXPECT_EQ(p.handle->GetHeight(), 32);
        }
    }
}

// One-unit steps of the left handle drag the x scale down through zero: no
// stored component comes within 1e-3 of zero, the template mirrors, and
// every pick stays finite.
TEST_F(KeyAlignViewScene, ScaleDraggedThroughZeroNeverComesNearZero) {
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Axial);
    // One unit of drag takes 1/300 off the scale, so from 0.05 the fifteenth step would land on
    // zero, apart from rounding. That is the spot the test is after.
    area->SetTemplateTransform(glm::dmat4(1.0), StartTranslation, glm::dvec4(0.05, 1.0, 1.0, 1.0));
    SetModes(Template);
    for (int step = 0; step < 60; ++step) {
        Perform(*view, Gesture::ResizeLeftDrag, 1, 0);
        const double x = area->GetTemplateTransform().scale.x;
        // Takes the absolute value, as the scale is meant to go on into negative numbers and only
        // the band around zero is barred.
        ASSERT_GE(std::abs(x), 1e-3) << "step " << step;
        const glm::dvec4 p = area->WorldToTemplate(glm::dvec4(10.0, 20.0, 5.0, 1.0));
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(std::isfinite(p[i])) << "step " << step;
    }
    // Sixty steps take off 60 / 300 = 0.2, which leads from 0.05 to about -0.15. The limit of -0.1
    // leaves room for the jump across zero and still fails if the scale sticks at the floor.
    EXPECT_LT(area->GetTemplateTransform().scale.x, -0.1);
}

// Another view on a second thread drags the same template while the mouse
// thread drags it in this one: both threads' moves are kept.
TEST_F(KeyAlignViewScene, ConcurrentEditsAddUp) {
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Axial);
    // A coronal view also moves the template along x on a horizontal drag, so both threads write
    // the same component.
    const std::shared_ptr<KeyAlignView> other = MakeView(Plane::Coronal);
    SetModes(Template);
    // Many steps make it likely that the two threads overlap, so that a lost update would show in
    // the sum.
    constexpr int Steps = 50000;
    // Uses the view drag because that path in Perform does not set the shared control under the
    // mouse; the handle gestures would have both threads changing it.
    std::thread writer([&other] {
        for (int i = 0; i < Steps; ++i) Perform(*other, Gesture::ViewDrag, 6, 0);
    });
    for (int i = 0; i < Steps; ++i) Perform(*view, Gesture::ViewDrag, 6, 0);
    // The join must come before the translation is read, and before the view captured by reference
    // goes out of scope.
    writer.join();
    const glm::dvec4 t = area->GetTemplateTransform().translation;
    // Each drag of 6 adds 1, so x ends at 3 + 2 * 50000 = 100003. Whole numbers of this size are
    // exact in a double, so equality is right and one lost step fails the test.
    EXPECT_EQ(t.x, 3.0 + 2 * Steps);
    EXPECT_EQ(glm::dvec3(t.y, t.z, t.w), glm::dvec3(4.0, 5.0, 1.0));
    // Runs the queued saves while the scene is still installed, before TearDown empties the
    // holder.
    RenderTaskQueue::RunAll();
}

TEST_F(KeyAlignViewScene, ADragOfFiftyEventsLeavesOneSaveAndFiftySignals) {
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Coronal);
    int signals = 0;
    // The scoped connection is declared after the counter it captures, so it is cut before the
    // counter is gone and a later signal cannot reach a dead variable.
    const boost::signals2::scoped_connection counting = BodyArea::TransformChanged().connect([&] { ++signals; });
    SetModes(Template);
    for (int i = 0; i < 50; ++i) Perform(*view, Gesture::ViewDrag, 1, 1);
    // Checked before the queue is run, so the signals have to be sent during the drags themselves.
    EXPECT_EQ(signals, 50);
    int saves = 0;
    // Adds 1 for each waiting task of that name and passes over others. The queue is only
    // inspected and not run, so the fifty edits must already have come down to one waiting save.
    for (const String& name : RenderTaskQueue::WaitingNames()) saves += name == "DataSynk::SaveAlignmentInformation";
    EXPECT_EQ(saves, 1);
}

// Uses no fixture, so it empties the scene holder itself at the start and has to put the modes
// back at the end.
TEST(KeyAlignViewAlone, WithoutSceneHandlesShowAndNothingIsEmitted) {
    TheDataSynk.Set(nullptr);
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Axial);
    view->SetBounds(0, 0, 400, 300);
    int signals = 0;
    // Both signals feed the same counter, so one zero at the end covers edits of the body area and
    // of the images.
    const boost::signals2::scoped_connection a = BodyArea::TransformChanged().connect([&] { ++signals; });
    const boost::signals2::scoped_connection b = VolumeTexture::TransformChangedSignal().connect([&] { ++signals; });
    SetModes(Template);
    view->OnUpdate();
    // The handles depend on the mode flags and not on whether there is something to edit.
    EXPECT_FALSE(view->rotateRight->IsHidden());
    // Tries each target in turn with a drag, a right click and a rotation reset, since each of
    // these has to cope with a missing scene by itself.
    for (const unsigned modes : {unsigned(Images), unsigned(Template), unsigned(Pan), unsigned(Rotate)}) {
        SetModes(modes);
        MouseEventArgs drag;
        drag.dx = 6;
        view->OnLeftDrag(drag);
        // A fresh event, so a consumed mark from the drag cannot carry over to the click.
        MouseEventArgs click;
        view->OnRightClick(click);
        view->ResetRotation();
    }
    EXPECT_EQ(signals, 0);
    // There is no TearDown to do this, and the settings outlive the test.
    SetModes(NoMode);
}

TEST_F(KeyAlignViewScene, ImagesDragWithoutASetStaysUnconsumed) {
    // The body area stays and only the images are taken out, so the mode picks a target that is
    // not there.
    synk->ReplaceScene(area, nullptr);
    const std::shared_ptr<KeyAlignView> view = MakeView(Plane::Axial);
    SetModes(Images);
    MouseEventArgs e;
    e.dx = 6;
    view->OnLeftDrag(e);
    // With no set to move, the drag stays open to others. The checks after it show that it is not
    // turned into an edit of the template or the view instead.
    EXPECT_FALSE(e.consumed);
    ExpectTemplateAtStart();
    ExpectViewAtStart();
}

}  // namespace

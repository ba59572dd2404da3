// The body-area views on the tiny phantom's head, the scene controller's body
// area being the fixture's: the 2D view's bounds, that what a view shows is
// where its mouse goes, what it does without its framebuffer, without the
// scene controller and with a held volume that was deleted, the drag
// switches, and the 3D view's letterboxed picture with its mouse over the
// whole cell. Views are drawn into the window under the GUI's projection
// and read back.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaScene.h"
#include "anatomy/views/BodyArea2DView.h"
#include "anatomy/views/BodyArea3DView.h"
#include "anatomy/views/PlaneMatrices.h"
#include "gl/textures/FrameBufferObject.h"
#include "gl/view/Camera.h"
#include "gl/view/Viewport.h"
#include "gl/window/GLState.h"
#include "gui/controls/GuiColors.h"
#include "volume/bodyarea/BMPSet.h"
#include "volume/elements/Element.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace bodyareascene {
namespace {

constexpr std::int32_t LeftEyeUid = 2000202;
constexpr std::int32_t ThyroidUid = 2000205;
// Template to world: less the extent's centre.
const glm::dvec3 ExtentCentre{64.0, 64.0, 32.0};
const Color Background{40, 60, 80, 255};
const Color Cleared{200, 0, 200, 255};

// A controller whose scene is the fixture's body area.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

class BodyAreaViews : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        synk = std::make_shared<SceneSynk>();
        synk->ReplaceScene(area, synk->GetVolumeTexture());
        TheDataSynk.Set(synk);
        savedBackground = GL::BackgroundColor;
        GL::BackgroundColor = Background;
        // The GUI at one unit a pixel: a 256 x 256 cell.
        savedGuiScale = GL::GuiScalePercent;
        GL::GuiScalePercent = 100;
        GL::ResizeWindow(Side, Side);
        Element::ClearHighlights(false);
        area->UpdateCentreOffset();
    }
    void TearDown() override {
        Element::ClearHighlights(false);
        TheDataSynk.Set(nullptr);
        synk.reset();
        GL::BackgroundColor = savedBackground;
        GL::GuiScalePercent = savedGuiScale;
        BodyAreaScene::TearDown();
    }

    // The view's name, unique in the process, so no framebuffer of an
    // earlier test is found.
    static String Unique(const std::string& base) {
        static int count = 0;
        return String(base + std::to_string(++count));
    }

    // One GUI frame of the controls on a window cleared to `Cleared`: their
    // updates, then their draws under the pixel projection, y down.
    static Picture GuiFrame(const std::vector<std::shared_ptr<Control>>& controls, const std::string& name) {
        CurrentSettings.BeginFrame();
        for (const auto& control : controls) control->Update();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glViewport(0, 0, Side, Side);
        glClearColor(Cleared.r / 255.0f, Cleared.g / 255.0f, Cleared.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GL::SetProjection2D(Side, Side);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        for (const auto& control : controls) control->Draw();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "after the frame " << name;
        return Read(name);
    }

    static std::shared_ptr<BodyArea2DView> FullWindowView(const glm::dmat4& orientation, bool flip,
                                                          bool negate = false) {
        auto view = std::make_shared<BodyArea2DView>(Unique("SliceView"), orientation, flip, negate);
        view->SetBounds(0, 0, Side, Side);
        return view;
    }

    // Whether a structure's cross section was drawn: the pixels that differ
    // between the view with and without it, their centre in window pixels.
    struct Footprint {
        int count = 0;
        double x = 0.0;
        double y = 0.0;
    };
    static Footprint Difference(const Picture& with, const Picture& without) {
        Footprint f;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column) {
                if (Near(with.At(column, row), without.At(column, row), 8)) continue;
                ++f.count;
                f.x += column + 0.5;
                f.y += row + 0.5;
            }
        if (f.count > 0) {
            f.x /= f.count;
            f.y /= f.count;
        }
        return f;
    }

    static MouseEventArgs At(double x, double y) { return MouseEventArgs(x, y, 0.0); }

    // The border's left line at x = 1 lands on the first or second column.
    static ::testing::AssertionResult OnTheLeftEdge(const Picture& picture, const Color& colour) {
        for (const int column : {0, 1})
            if (Near(picture.At(column, Side / 2), colour)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << Describe(picture.At(0, Side / 2)) << " and "
                                             << Describe(picture.At(1, Side / 2)) << " instead of " << Describe(colour);
    }

    std::shared_ptr<SceneSynk> synk;
    Color savedBackground;
    std::int32_t savedGuiScale = 0;
};

// ---------------------------------------------------------------------------
// Bounds and view coordinates

struct BoundsCase {
    const char* name;
    int width, height;
    bool flip;
    BodyArea2DView::Bounds bounds;
    // The event at (left + dx, top + dy) in view coordinates.
    double dx, dy, viewX, viewY;
};

void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.name; }

class ViewBounds : public BodyAreaViews, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ViewBounds, FollowTheSizeAndTheFlipAndCentreTheViewCoordinates) {
    const BoundsCase& c = GetParam();
    BodyArea2DView view("Bounds", AxialPlaneMatrix, c.flip, false);
    view.SetBounds(20, 10, c.width, c.height);
    EXPECT_EQ(view.GetBounds(), (BodyArea2DView::Bounds{0.0, 1.0, 0.0, 1.0})) << "until the first update";
    view.OnUpdate();
    EXPECT_EQ(view.GetBounds(), c.bounds);
    const MouseEventArgs converted = view.ToViewCoordinates(At(10 + c.dx, 20 + c.dy));
    EXPECT_DOUBLE_EQ(converted.x, c.viewX);
    EXPECT_DOUBLE_EQ(converted.y, c.viewY);
}

INSTANTIATE_TEST_SUITE_P(
    Views, ViewBounds,
    ::testing::Values(BoundsCase{"Upright400x300", 400, 300, false, {-200, 200, 150, -150}, 230, 190, 30, 40},
                      BoundsCase{"Flipped400x300", 400, 300, true, {-200, 200, -150, 150}, 230, 190, 30, -40},
                      BoundsCase{"OddSizesHalve", 7, 5, false, {-3.5, 3.5, 2.5, -2.5}, 0, 0, -3.5, -2.5}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return std::string(info.param.name); });

TEST_F(BodyAreaViews, TheSliceOriginIsTheThirdRowNegatedOnRequest) {
    struct Case {
        const char* name;
        glm::dmat4 plane;
        bool negate;
        glm::dvec4 origin;
    };
    for (const Case& c : {Case{"axial", AxialPlaneMatrix, false, {0, 0, 1, 0}},
                          Case{"coronal", CoronalPlaneMatrix, false, {0, 1, 0, 0}},
                          Case{"sagittal", SagittalPlaneMatrix, SagittalNormalNegated, {-1, 0, 0, 0}}}) {
        const BodyArea2DView view("Origin", c.plane, false, c.negate);
        EXPECT_EQ(view.GetSliceOrigin(), c.origin) << c.name;
    }
}

// ---------------------------------------------------------------------------
// What the view shows is where its mouse goes

struct PlaneCase {
    const char* name;
    glm::dmat4 plane;
    bool flip;
    std::int32_t uid;
    glm::dvec3 centre;  // template
};

void PrintTo(const PlaneCase& c, std::ostream* out) { *out << c.name; }

class ShownWhereTheMouseGoes : public BodyAreaViews, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(ShownWhereTheMouseGoes, HoveringTheDrawnStructureHighlightsItAtItsPlace) {
    const PlaneCase& c = GetParam();
    Element* brain = Structure(BrainUid);
    Element* structure = Structure(c.uid);
    ASSERT_TRUE(brain && structure);
    const glm::dvec3 world = c.centre - ExtentCentre;
    area->SetClickPosition(glm::dvec4(world, 1.0));
    const auto view = FullWindowView(c.plane, c.flip);
    GuiFrame({view}, "views-first-" + std::string(c.name));
    EXPECT_TRUE(FrameBufferObject::Find(view->name).expired()) << "no update after a draw yet";
    const Picture with = GuiFrame({view}, "views-" + std::string(c.name));
    ASSERT_FALSE(FrameBufferObject::Find(view->name).expired()) << "the update after the first draw made it";
    Element::SetVisible(structure, {.left = false, .right = false});
    GuiFrame({view}, "views-without-" + std::string(c.name));
    const Picture without = GuiFrame({view}, "views-without-" + std::string(c.name));
    Element::SetVisible(structure, {.left = true, .right = true});
    const Footprint shown = Difference(with, without);
    ASSERT_GT(shown.count, 20) << "the structure was drawn";

    MouseEventArgs e = At(shown.x, shown.y);
    view->OnMouseMove(e);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_EQ(Element::GetHighlightList().front(), structure);
    // The hover point lies on the slice plane near the structure's centre
    // (its cross section is an ellipse about it).
    const glm::dvec4 hover = BodyArea::GetHoverPosition();
    EXPECT_LE(glm::length(glm::dvec3(hover) - world), 2.0)
        << hover.x << ", " << hover.y << ", " << hover.z << " for " << world.x << ", " << world.y << ", " << world.z;
}

INSTANTIATE_TEST_SUITE_P(
    Planes, ShownWhereTheMouseGoes,
    ::testing::Values(PlaneCase{"AxialUpright", AxialPlaneMatrix, false, LeftEyeUid, {84.0, 22.0, 30.0}},
                      PlaneCase{"AxialFlipped", AxialPlaneMatrix, true, LeftEyeUid, {84.0, 22.0, 30.0}},
                      PlaneCase{"Coronal", CoronalPlaneMatrix, CoronalPlaneFlipped, ThyroidUid, {64.0, 92.0, 8.0}}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Without its framebuffer, without the scene controller, a deleted volume

TEST_F(BodyAreaViews, WithoutItsFramebufferTheViewIgnoresTheMouseAndDrawsOnlyBackgroundAndBorder) {
    Element* brain = Structure(BrainUid);
    ASSERT_TRUE(brain);
    const auto view = FullWindowView(AxialPlaneMatrix, false);
    ASSERT_TRUE(FrameBufferObject::Find(view->name).expired());
    const glm::dvec4 hover = BodyArea::GetHoverPosition();
    const glm::dvec4 click = BodyArea::GetClickPosition();
    MouseEventArgs move = At(Side / 2.0, Side / 2.0);
    view->OnMouseMove(move);
    MouseEventArgs press = At(Side / 2.0, Side / 2.0);
    press.leftChanged = true;
    view->OnLeftClick(press);
    EXPECT_FALSE(move.consumed || press.consumed);
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
    EXPECT_EQ(BodyArea::GetClickPosition(), click);

    const Picture first = GuiFrame({view}, "views-no-framebuffer");
    EXPECT_TRUE(Near(first.At(Side / 2, Side / 2), Background)) << Describe(first.At(Side / 2, Side / 2));
    EXPECT_TRUE(OnTheLeftEdge(first, DefaultBorderColor));
    EXPECT_TRUE(view->IsRenderRequested());
    // The update that follows makes the framebuffer and the mouse then
    // reaches the brain.
    const Picture second = GuiFrame({view}, "views-framebuffer-made");
    EXPECT_FALSE(Near(second.At(Side / 2, Side / 2), Background)) << "the brain drawn";
    MouseEventArgs again = At(Side / 2.0, Side / 2.0);
    view->OnMouseMove(again);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_EQ(Element::GetHighlightList().front(), brain);
}

TEST_F(BodyAreaViews, WithoutTheSceneControllerTheSliceViewDrawsNothingAndTheThreeDViewItsFrame) {
    ASSERT_TRUE(Structure(BrainUid));
    const auto slice = FullWindowView(AxialPlaneMatrix, false);
    const auto scene = MakeBodyArea3DView(Unique("SceneView").c_str(), 0, 0, Side, Side, "BodyArea");
    // Both views had their framebuffers once, so only the missing
    // controller holds them back.
    GuiFrame({slice, scene}, "views-before");
    GuiFrame({slice, scene}, "views-before");
    ASSERT_FALSE(FrameBufferObject::Find(slice->name).expired());
    EXPECT_EQ(slice->GetFocusPoint(), BodyArea::GetClickPosition());
    TheDataSynk.Set(nullptr);
    EXPECT_EQ(slice->GetFocusPoint(), glm::dvec4(0.0)) << "no body area to focus on";

    // Inside its frame (the control's own border stays) the slice view
    // leaves the window as it was.
    const Picture sliceOnly = GuiFrame({slice}, "views-no-controller-slice");
    for (const auto& [column, row] : {std::pair{Side / 2, Side / 2}, std::pair{5, 5}, std::pair{Side - 6, Side - 6}})
        EXPECT_TRUE(Near(sliceOnly.At(column, row), Cleared)) << Describe(sliceOnly.At(column, row));
    const Picture sceneOnly = GuiFrame({scene}, "views-no-controller-scene");
    EXPECT_TRUE(Near(sceneOnly.At(Side / 2, Side / 2), Background)) << Describe(sceneOnly.At(Side / 2, Side / 2));
    EXPECT_TRUE(OnTheLeftEdge(sceneOnly, DefaultBorderColor));

    const glm::dvec4 hover = BodyArea::GetHoverPosition();
    for (const std::shared_ptr<Control>& view : {std::shared_ptr<Control>(slice), std::shared_ptr<Control>(scene)}) {
        MouseEventArgs e = At(Side / 2.0, Side / 2.0);
        view->OnMouseMove(e);
        EXPECT_FALSE(e.consumed) << view->name;
    }
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
}

TEST_F(BodyAreaViews, AHeldVolumeThatWasDeletedIsDrawnAsNone) {
    LoadScan();
    const auto view = FullWindowView(AxialPlaneMatrix, false);
    GuiFrame({view}, "views-volume-first");
    const Picture scan = GuiFrame({view}, "views-volume-none");
    // A volume outside the scan set: the slice shows it alone, so the
    // scan goes.
    auto other = std::make_shared<BMPSet>();
    view->SetTexture(other);
    const Picture alone = GuiFrame({view}, "views-volume-held");
    EXPECT_GT(Difference(scan, alone).count, 100) << "the held volume replaces the scan";
    other.reset();
    EXPECT_FALSE(view->GetTexture());
    const Picture deleted = GuiFrame({view}, "views-volume-deleted");
    EXPECT_EQ(Difference(scan, deleted).count, 0) << "as without a volume";
}

// ---------------------------------------------------------------------------
// The drag switches

TEST_F(BodyAreaViews, ALeftDragSeesTheTwoDSwitchOnAndARightDragTheThreeDSwitchOffBothRestored) {
    ASSERT_TRUE(Structure(BrainUid));
    const auto view = FullWindowView(AxialPlaneMatrix, false);
    GuiFrame({view}, "views-drag");
    GuiFrame({view}, "views-drag");
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = false;
        s.Enabled3D = true;
    });
    std::vector<bool> seen2D;
    const boost::signals2::scoped_connection recording = synk->PointerEvent.connect(
        [&](MouseEventArgs&, const glm::dvec4&) { seen2D.push_back(CurrentSettings.Copy().Enabled2D); });
    MouseEventArgs drag = At(Side / 2.0, Side / 2.0);
    drag.leftButton = true;
    drag.dx = 3.0;
    view->OnLeftDrag(drag);
    EXPECT_EQ(seen2D, std::vector<bool>{true});
    EXPECT_FALSE(CurrentSettings.Copy().Enabled2D) << "restored";

    // The body area steps the click position on a right drag only with 3D
    // off; in the view it steps.
    const glm::dvec4 click = BodyArea::GetClickPosition();
    MouseEventArgs right = At(Side / 2.0, Side / 2.0);
    right.rightButton = true;
    right.dy = 4.0;
    view->OnRightDrag(right);
    EXPECT_TRUE(right.consumed);
    EXPECT_NE(BodyArea::GetClickPosition().z, click.z);
    EXPECT_TRUE(CurrentSettings.Copy().Enabled3D) << "restored";
}

TEST_F(BodyAreaViews, AConsumedEventPassesThroughBothViews) {
    ASSERT_TRUE(Structure(BrainUid));
    const auto slice = FullWindowView(AxialPlaneMatrix, false);
    const auto scene = MakeBodyArea3DView(Unique("SceneView").c_str(), 0, 0, Side, Side, "BodyArea");
    GuiFrame({slice, scene}, "views-consumed");
    GuiFrame({slice, scene}, "views-consumed");
    const glm::dvec4 hover = BodyArea::GetHoverPosition();
    for (const std::shared_ptr<Control>& view : {std::shared_ptr<Control>(slice), std::shared_ptr<Control>(scene)}) {
        MouseEventArgs e = At(Side / 2.0, Side / 2.0);
        e.consumed = true;
        view->OnMouseMove(e);
        EXPECT_TRUE(e.consumed);
    }
    EXPECT_TRUE(Element::GetHighlightList().empty());
    EXPECT_EQ(BodyArea::GetHoverPosition(), hover);
}

// ---------------------------------------------------------------------------
// The 3D view

class SceneView : public BodyAreaViews {
protected:
    void SetUp() override {
        BodyAreaViews::SetUp();
        camera = LookDownAtTheHead();
        rayCaster = std::make_shared<VolumeDepthPeel>();
        area->SetRayCaster(rayCaster);
        area->SetSceneCameras(camera, nullptr);
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        area->SetSceneCameras(nullptr, nullptr);
        area->SetRayCaster(nullptr);
        rayCaster.reset();
        camera.reset();
        BodyAreaViews::TearDown();
    }
    std::shared_ptr<Camera> camera;
    std::shared_ptr<VolumeDepthPeel> rayCaster;
};

TEST_F(SceneView, ItsMouseCoversTheWholeCell) {
    const auto view = MakeBodyArea3DView("Scene", 30, 20, 200, 100, "BodyArea");
    EXPECT_EQ(view->framebufferName, "BodyArea");
    const double w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    ASSERT_EQ(w, Side);
    ASSERT_EQ(h, Side);
    struct Case {
        double x, y, cellX, cellY;
    };
    for (const Case& c : {Case{20, 30, 0, 0}, Case{220, 130, w, h}, Case{120, 80, w / 2, h / 2}, Case{70, 55, w / 4, h / 4}}) {
        const MouseEventArgs converted = view->ToViewportEvent(At(c.x, c.y));
        EXPECT_DOUBLE_EQ(converted.x, c.cellX) << c.x;
        EXPECT_DOUBLE_EQ(converted.y, c.cellY) << c.y;
    }
}

TEST_F(SceneView, ItsPictureIsLetterboxedAndAHoverAtItsCentrePicksTheBrain) {
    // The scan set as the ray caster's scene, as the controller hands it over.
    LoadScan();
    VolumeDepthPeel::SetScene({scans, glm::dvec3(0.0)});
    Element* brain = Structure(BrainUid);
    ASSERT_TRUE(brain);
    // The main scene's 3D pass publishes what the pick goes by.
    Frame("views-scene-main");
    ASSERT_TRUE(area->GetPickView().valid);
    const auto view = MakeBodyArea3DView(Unique("SceneView").c_str(), 30, 20, 200, 100, "BodyArea");
    GuiFrame({view}, "views-scene-first");
    const Picture picture = GuiFrame({view}, "views-scene");
    ASSERT_FALSE(FrameBufferObject::Find("BodyArea").expired());
    // The cell is square: a 100 x 100 picture in the middle of 200 x 100,
    // the background on either side.
    for (const int column : {25, 60, 180, 214})
        EXPECT_TRUE(Near(picture.At(column, 80), Background)) << column << " " << Describe(picture.At(column, 80));
    EXPECT_FALSE(Near(picture.At(120, 80), Background)) << "the brain in the middle";

    MouseEventArgs e = At(120.0, 80.0);
    view->OnMouseMove(e);
    EXPECT_TRUE(e.consumed);
    ASSERT_EQ(Element::GetHighlightList().size(), 1u);
    EXPECT_EQ(Element::GetHighlightList().front(), brain);
}

}  // namespace
}  // namespace bodyareascene

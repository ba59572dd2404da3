// The smudge tool against the GPU: the grid read back after drag steps
// equals the same steps accumulated here in half floats, at every voxel;
// the voxel under the pointer gains nothing and no channel ever holds a
// NaN; the pointer events by the rule; the grid's making and remaking;
// "Preview", "Reset" and "Imprint".
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <glm/gtc/packing.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/window/GLWindow.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/smudge/SmudgeForm.h"
#include "tools/smudge/SmudgeKernels.h"
#include "tools/support/BrushToolFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/set/VolumeTexture.h"

namespace {

const bodyareatest::Definition& Small = tooltest::GridTemplate;
// No size a multiple of the group size, and not whole.
const bodyareatest::Definition Odd{3, 1, 4, 4.0, {17.9, 13.2, 5.5}, {1, 2}};

using Field = std::vector<glm::vec4>;

using tooltest::ReadField;

std::size_t Index(const glm::ivec3& d, const glm::ivec3& p) { return (std::size_t(p.z) * d.y + p.y) * d.x + p.x; }

float Half(float v) { return glm::unpackHalf1x16(glm::packHalf1x16(v)); }

// The CPU oracle: one step added to every voxel and stored as half floats,
// as the grid does.
void AddStep(Field& field, const glm::ivec3& d, const smudge::Step& step) {
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                glm::vec4& v = field[Index(d, {x, y, z})];
                const glm::vec4 sum = v + smudge::StepAt({x, y, z}, step);
                v = {Half(sum.x), Half(sum.y), Half(sum.z), Half(sum.w)};
            }
}

// Within a few half-float steps of the value (11 significant bits): the
// card's exp and the order of its arithmetic differ in the last bits, and
// the grid accumulates them over the steps.
void ExpectFieldsMatch(const Field& got, const Field& expected, const glm::ivec3& d) {
    int wrong = 0;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                const std::size_t i = Index(d, {x, y, z});
                for (int c = 0; c < 4; ++c)
                    if (!(std::abs(got[i][c] - expected[i][c]) <= 4e-3f * std::abs(expected[i][c]) + 5e-4f) &&
                        ++wrong <= 5)
                        ADD_FAILURE() << "voxel (" << x << ", " << y << ", " << z << ") channel " << c << ": "
                                      << got[i][c] << " against " << expected[i][c];
            }
    EXPECT_EQ(wrong, 0);
}

bool HasNaN(const Field& field) {
    return std::any_of(field.begin(), field.end(), [](const glm::vec4& v) {
        return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z) || std::isnan(v.w);
    });
}

bool AllZero(const Field& field) {
    return std::all_of(field.begin(), field.end(), [](const glm::vec4& v) { return v == glm::vec4(0.0f); });
}

class SmudgeFormTest : public tooltest::BrushToolFixture<SmudgeForm> {
protected:
    void SetUp() override {
        BrushToolFixture::SetUp();
        AddForm(std::make_shared<SmudgeForm>("SmudgeForm", 400, 600, 400, 100));
    }

    // Both handles at the far end: amplitude 0.5, wavelength 0.5.
    void SlidersAtFull() {
        form->amplitude->SetPosition(1.0f, false);
        form->infiltration->SetPosition(1.0f, false);
    }
    // A left drag event to that template point, with the given deltas;
    // answers whether it was consumed.
    bool Drag(const glm::dvec3& templatePoint, double dx = 1.0, double dy = 0.0) {
        MouseEventArgs e;
        e.type = MouseEventType::LeftDrag;
        e.leftButton = true;
        e.dx = dx;
        e.dy = dy;
        form->OnSceneMouseEvent(e, area->TemplateToWorld(glm::dvec4(templatePoint, 1.0)));
        return e.consumed;
    }
    // The press that begins a drag, at that template point, as the input
    // thread hands it on: a move with the button just down.
    bool Press(const glm::dvec3& templatePoint) {
        MouseEventArgs e;
        e.type = MouseEventType::Move;
        e.leftButton = e.leftChanged = true;
        form->OnSceneMouseEvent(e, area->TemplateToWorld(glm::dvec4(templatePoint, 1.0)));
        return e.consumed;
    }
    // The step the next pass will add, from the form's positions.
    smudge::Step NextStep(const BasicVolumeTexture& grid) const {
        smudge::Step step;
        step.amplitude = 0.5f * form->amplitude->GetPosition();
        step.wavelength = 0.5f * form->infiltration->GetPosition();
        step.volumeSize = glm::vec3(grid.dimensions);
        step.currentPosition = glm::vec3(form->GetCurrentPosition());
        step.currentVector = glm::vec3(form->GetCurrentPosition() - form->GetPreviousPosition());
        return step;
    }

    void ImprintOnTheWorkerThread();
    // The worker's tasks as the OpenGL worker runs them: on a thread of
    // their own with the background context, which shares objects with the
    // render context but not its vertex arrays or its command stream.
    static std::vector<String> DrainWorkerOnBackgroundContext() {
        std::vector<String> names;
        bool current = false;
        std::thread([&] {
            current = testsupport::TestWindow().MakeBackgroundContextCurrent();
            if (current) names = DrainWorker();
            glFinish();
            platform::GLWindow::ReleaseCurrentContext();
        }).join();
        EXPECT_TRUE(current) << "the background context";
        return names;
    }
    std::shared_ptr<ComplexObject> AddBoxStructure(const glm::dvec3& lo, const glm::dvec3& hi) {
        return BrushToolFixture::AddBoxStructure("Smudged structure", lo, hi);
    }
};

TEST_F(SmudgeFormTest, HoldsItsControlsInTheirRowsWithTheDescriptionVerbatim) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Smudge Tool");
    EXPECT_TRUE(form->enableDisplacement->IsChecked());
    EXPECT_FALSE(form->toggleView->IsChecked());
    EXPECT_EQ(form->previousPositionLabel->GetWidth(), 150);
    EXPECT_EQ(form->currentPositionLabel->GetWidth(), 150);
    EXPECT_EQ(form->labelAmplitude->GetText(), "Mass Effect: ");
    EXPECT_EQ(form->labelSlopeEdge->GetText(), "Infiltration: ");
    EXPECT_EQ(form->labelAmplitude->alignment.load(), Label::AlignRight);
    EXPECT_FLOAT_EQ(form->amplitude->GetMaximum(), 1.0f);
    EXPECT_FLOAT_EQ(form->infiltration->GetMaximum(), 0.03125f);
    EXPECT_EQ(form->amplitude->GetPosition(), 0.0f);
    EXPECT_EQ(form->infiltration->GetPosition(), 0.0f);
    EXPECT_EQ(form->labelDescription->GetText(),
              "Smudge Tool is used to make fine-grained modifications to the registration of the template to the "
              "image.  The tool works by selecting severity (Amplitude) and strength (Infiltration) measures and "
              "then dragging the mouse to push the template in the desired direction.  Deformation depends on how "
              "fast the mouse is dragged and the setting of the sliders. It is important to note that in order for "
              "the mouse or other tools to work with the Smudge Tool, one must press \"Imprint\" first.  \n"
              "*The Smudge Tool and Deform Tool are not compatible and must be used independently!!!*");
    ExpectTheToolRowInOrder(form->previousPositionLabel);
    EXPECT_EQ(form->currentPositionLabel->GetLeft(), form->previousPositionLabel->GetLeft());
    EXPECT_GT(form->currentPositionLabel->GetTop(), form->previousPositionLabel->GetTop());
    ExpectTheSliderRowsBelow(*form->currentPositionLabel);
}

TEST_F(SmudgeFormTest, ADragStepAlongXPushesTheVoxelsAheadByTheStepAndLeavesThoseBehind) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    const glm::ivec3 d = grid->dimensions;
    SlidersAtFull();
    // The press places the pointer and smudges nothing.
    ASSERT_TRUE(Press({10.0, 12.0, 5.0}));
    EXPECT_EQ(Waiting("SmudgeForm::PerformSmudge"), 0u);
    RenderTaskQueue::RunAll();
    ASSERT_TRUE(AllZero(ReadField(*grid)));

    const double s = 3.0;
    ASSERT_TRUE(Drag({10.0 + s, 12.0, 5.0}));
    Field expected(std::size_t(d.x) * d.y * d.z, glm::vec4(0.0f));
    AddStep(expected, d, NextStep(*grid));
    RenderTaskQueue::RunAll();
    const Field field = ReadField(*grid);
    ExpectFieldsMatch(field, expected, d);

    const glm::vec4 ahead = field[Index(d, {14, 12, 5})];
    // T = 0.5 · exp(−(1/32) / 0.5) · s / 32.
    const float t = 0.5f * std::exp(-(1.0f / 32.0f) / 0.5f) * float(s) / 32.0f;
    EXPECT_NEAR(ahead.w, t, 1e-4f);
    EXPECT_NEAR(ahead.x, t, 1e-4f);
    EXPECT_EQ(ahead.y, 0.0f);
    EXPECT_EQ(ahead.z, 0.0f);
    for (const glm::ivec3 behind : {glm::ivec3(12, 12, 5), glm::ivec3(0, 12, 5), glm::ivec3(9, 3, 1)})
        EXPECT_EQ(field[Index(d, behind)], glm::vec4(0.0f)) << behind.x << ", " << behind.y << ", " << behind.z;
    EXPECT_EQ(field[Index(d, {13, 12, 5})], glm::vec4(0.0f)) << "the voxel at the pointer";
}

TEST_F(SmudgeFormTest, ManyStepsMatchTheOracleLeaveThePointersVoxelsAloneAndHoldNoNaN) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    const glm::ivec3 d = grid->dimensions;
    SlidersAtFull();
    Field expected(std::size_t(d.x) * d.y * d.z, glm::vec4(0.0f));
    // Whole voxel positions, so each step's pointer sits on a voxel centre,
    // and a few between voxels.
    const std::vector<glm::dvec3> path{{4, 4, 2},  {6, 5, 2},      {9, 7, 3},   {9, 11, 3}, {12.5, 13.25, 4},
                                       {15, 16, 6}, {20, 16, 8},   {20, 16, 8}, {18, 22, 10}, {25, 27, 12},
                                       {28, 29, 15}, {31, 31, 15}, {26, 20, 9}, {21, 18, 7},  {16, 12, 4}};
    for (const glm::dvec3& point : path) {
        const std::size_t at = Index(d, glm::ivec3(point));
        const glm::vec4 before = ReadField(*grid)[at];
        Drag(point);
        AddStep(expected, d, NextStep(*grid));
        RenderTaskQueue::RunAll();
        const Field field = ReadField(*grid);
        if (point == glm::floor(point)) {
            EXPECT_EQ(field[at], before) << "nothing at the pointer " << point.x;
        }
        ASSERT_FALSE(HasNaN(field)) << "after the step to " << point.x << ", " << point.y << ", " << point.z;
    }
    ExpectFieldsMatch(ReadField(*grid), expected, d);
}

TEST_F(SmudgeFormTest, EveryVoxelOfAGridOfNoGroupMultipleIsCovered) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid(Odd);
    ASSERT_TRUE(grid);
    const glm::ivec3 d = grid->dimensions;
    ASSERT_EQ(d, glm::ivec3(17, 13, 5));
    SlidersAtFull();
    Field expected(std::size_t(d.x) * d.y * d.z, glm::vec4(0.0f));
    // From beyond the first corner towards the grid: every voxel lies ahead.
    Drag({-2.0, -2.0, -2.0});
    RenderTaskQueue::RunAll();
    form->PerformClear(false);
    Drag({-1.0, -1.0, -1.0});
    AddStep(expected, d, NextStep(*grid));
    RenderTaskQueue::RunAll();
    Field field = ReadField(*grid);
    EXPECT_GT(field[Index(d, {16, 12, 4})].w, 0.0f) << "the far corner";
    EXPECT_GT(field[Index(d, {0, 0, 0})].w, 0.0f);
    ExpectFieldsMatch(field, expected, d);

    form->buttonReset->click(form->buttonReset);
    EXPECT_EQ(Waiting("SmudgeForm::PerformClear"), 1u);
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(AllZero(ReadField(*grid))) << "the clear covers every voxel too";
}

TEST_F(SmudgeFormTest, PointerEventsByTheRule) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    RenderTaskQueue::RunAll();
    struct Case {
        const char* name;
        std::int32_t type;
        bool leftButton, leftChanged, consumed, hidden, toggleOff;
        double dx, dy;
        bool takes;
    };
    for (const Case& c : {
             Case{"drag", MouseEventType::LeftDrag, true, false, false, false, false, 2.0, 1.0, true},
             Case{"vertical drag", MouseEventType::LeftDrag, true, false, false, false, false, 0.0, -3.0, true},
             Case{"closing release", MouseEventType::LeftRelease, false, true, false, false, false, 1.0, 0.0, true},
             Case{"both deltas 0", MouseEventType::LeftDrag, true, false, false, false, false, 0.0, 0.0, false},
             Case{"toggle off", MouseEventType::LeftDrag, true, false, false, false, true, 2.0, 1.0, false},
             Case{"hidden form", MouseEventType::LeftDrag, true, false, false, true, false, 2.0, 1.0, false},
             Case{"consumed", MouseEventType::LeftDrag, true, false, true, false, false, 2.0, 1.0, false},
             Case{"plain move", MouseEventType::Move, false, false, false, false, false, 2.0, 1.0, false},
         }) {
        SCOPED_TRACE(c.name);
        form->previousPositionLabel->SetText("");
        form->currentPositionLabel->SetText("");
        if (c.hidden) form->Hide();
        if (c.toggleOff) form->enableDisplacement->Uncheck();
        const glm::dvec4 before = form->GetCurrentPosition();
        MouseEventArgs e(640.0, 480.0, 0.0);
        e.type = c.type;
        e.leftButton = c.leftButton;
        e.leftChanged = c.leftChanged;
        e.consumed = c.consumed;
        e.dx = c.dx;
        e.dy = c.dy;
        const glm::dvec3 templatePoint(12.7, -3.2, 0.4);
        testsupport::LogCapture log;
        form->OnSceneMouseEvent(e, area->TemplateToWorld(glm::dvec4(templatePoint, 1.0)));
        if (c.takes) {
            EXPECT_TRUE(e.consumed);
            EXPECT_EQ(form->GetPreviousPosition(), before);
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(form->GetCurrentPosition()[i], templatePoint[i], 1e-9);
            EXPECT_EQ(form->currentPositionLabel->GetText(), "(12, -3, 0)");
            EXPECT_EQ(form->previousPositionLabel->GetText(),
                      FormatXYZ("(%x, %y, %z)", TruncatePoint(glm::dvec3(before))));
            EXPECT_TRUE(log.HasMessage("Smudge: " + Vec4ToString(form->GetCurrentPosition())));
            EXPECT_EQ(Waiting("SmudgeForm::PerformSmudge"), 1u);
        } else {
            EXPECT_EQ(e.consumed, c.consumed);
            EXPECT_EQ(form->GetCurrentPosition(), before);
            EXPECT_EQ(form->currentPositionLabel->GetText(), "");
            EXPECT_EQ(Waiting("SmudgeForm::PerformSmudge"), 0u);
        }
        RenderTaskQueue::RunAll();
        form->Show(true);
        RenderTaskQueue::RunAll();
        form->enableDisplacement->Check(false);
    }
}

TEST_F(SmudgeFormTest, EachEventQueuesItsOwnPassAndAmplitudeZeroLeavesTheGridButMovesThePositions) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    RenderTaskQueue::RunAll();
    // Infiltration alone: the passes run and add nothing.
    form->infiltration->SetPosition(1.0f, false);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Drag({4.0 + 3 * i, 5.0, 2.0}));
    EXPECT_EQ(Waiting("SmudgeForm::PerformSmudge"), 3u) << "one task per event";
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(AllZero(ReadField(*grid)));
    EXPECT_FALSE(form->HasChanges());
    testsupport::LogCapture log;
    ASSERT_TRUE(Drag({12.7, -3.2, 0.4}));
    EXPECT_EQ(form->currentPositionLabel->GetText(), "(12, -3, 0)");
    EXPECT_EQ(form->previousPositionLabel->GetText(), "(10, 5, 2)");
    EXPECT_TRUE(log.HasMessage("Smudge: " + Vec4ToString(form->GetCurrentPosition())));
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(AllZero(ReadField(*grid)));

    // Each queued pass adds the step of its own event: two events before
    // the frame give the two steps, not the last one twice.
    SlidersAtFull();
    const glm::ivec3 d = grid->dimensions;
    Field expected(std::size_t(d.x) * d.y * d.z, glm::vec4(0.0f));
    ASSERT_TRUE(Drag({10.0, 8.0, 4.0}));
    AddStep(expected, d, NextStep(*grid));
    ASSERT_TRUE(Drag({14.0, 8.0, 4.0}));
    AddStep(expected, d, NextStep(*grid));
    RenderTaskQueue::RunAll();
    ExpectFieldsMatch(ReadField(*grid), expected, d);
    EXPECT_TRUE(form->HasChanges());
}

TEST_F(SmudgeFormTest, APressPlacesBothPositionsAndQueuesNoPass) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    RenderTaskQueue::RunAll();
    ASSERT_TRUE(Drag({4.0, 5.0, 2.0}));
    RenderTaskQueue::RunAll();
    testsupport::LogCapture log;
    ASSERT_TRUE(Press({20.5, 9.0, 3.0}));
    EXPECT_EQ(form->GetPreviousPosition(), glm::dvec4(20.5, 9.0, 3.0, 1.0));
    EXPECT_EQ(form->GetCurrentPosition(), glm::dvec4(20.5, 9.0, 3.0, 1.0));
    EXPECT_EQ(form->previousPositionLabel->GetText(), "(20, 9, 3)");
    EXPECT_EQ(form->currentPositionLabel->GetText(), "(20, 9, 3)");
    EXPECT_TRUE(log.HasMessage("Smudge: " + Vec4ToString(form->GetCurrentPosition())));
    EXPECT_EQ(Waiting("SmudgeForm::PerformSmudge"), 0u);
}

// A drag ending at A, then a new drag pressed at B far from A that moves a
// little along +x: the grid is pushed along +x only, never along the jump
// from A to B; with the press unseen (the 3D view), the drag's first event
// takes its place. The release of the first drag either moved a little or
// (the usual case) not at all: either way it ends that drag.
TEST_F(SmudgeFormTest, EachDragStartsAtItsPressNotWhereTheLastDragEnded) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    SlidersAtFull();
    struct Case {
        bool pressSeen;
        double releaseMotion;
    };
    for (const Case c : {Case{true, 1.0}, Case{false, 1.0}, Case{true, 0.0}, Case{false, 0.0}}) {
        const bool pressSeen = c.pressSeen;
        SCOPED_TRACE(std::string(pressSeen ? "press seen" : "press unseen") + ", release moved by " +
                     std::to_string(c.releaseMotion));
        form->PerformClear(false);
        ASSERT_TRUE(Press({4.0, 26.0, 2.0}));
        ASSERT_TRUE(Drag({7.0, 26.0, 2.0}, 3.0, 0.0));
        MouseEventArgs release;
        release.type = MouseEventType::LeftRelease;
        release.leftChanged = true;
        release.dx = c.releaseMotion;
        form->OnSceneMouseEvent(release, area->TemplateToWorld(glm::dvec4(7.0, 26.0, 2.0, 1.0)));
        RenderTaskQueue::RunAll();
        form->PerformClear(false);
        ASSERT_TRUE(AllZero(ReadField(*grid)));

        // B is (24, 6, 10): far from A = (7, 26, 2) in every axis.
        if (pressSeen) ASSERT_TRUE(Press({24.0, 6.0, 10.0}));
        MouseEventArgs first;
        first.type = MouseEventType::LeftDrag;
        first.leftButton = true;
        first.dragStart = true;
        first.dx = 2.0;
        const glm::dvec3 firstAt = pressSeen ? glm::dvec3(26.0, 6.0, 10.0) : glm::dvec3(24.0, 6.0, 10.0);
        form->OnSceneMouseEvent(first, area->TemplateToWorld(glm::dvec4(firstAt, 1.0)));
        ASSERT_TRUE(first.consumed);
        if (!pressSeen) ASSERT_TRUE(Drag({26.0, 6.0, 10.0}, 2.0, 0.0));
        RenderTaskQueue::RunAll();
        const Field field = ReadField(*grid);
        // A step pushes the voxels ahead of the pointer outwards from it:
        // after a +x step every displaced voxel moves towards +x, where the
        // jump from A to B would push many the other way.
        int pushed = 0;
        for (const glm::vec4& v : field) {
            if (glm::vec3(v) == glm::vec3(0.0f)) continue;
            if (!(v.x > 0.0f)) {
                ADD_FAILURE() << "a displacement against +x: " << v.x << ", " << v.y << ", " << v.z;
                break;
            }
            ++pushed;
        }
        EXPECT_GT(pushed, 0) << "the small +x step pushed the voxels ahead";
        EXPECT_EQ(form->GetPreviousPosition(), glm::dvec4(24.0, 6.0, 10.0, 1.0));
    }
}

// The same drag at 60 frames a second (a frame after every event) and at
// 10 (a frame after every sixth): the passes are the same, so is the grid.
TEST_F(SmudgeFormTest, TheSameDragWritesTheSameGridWhateverTheFrameRate) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    SlidersAtFull();
    std::vector<Field> fields;
    for (const int eventsPerFrame : {1, 6}) {
        form->PerformClear(false);
        RenderTaskQueue::RunAll();
        ASSERT_TRUE(Press({6.0, 8.0, 4.0}));
        for (int i = 1; i <= 12; ++i) {
            ASSERT_TRUE(Drag({6.0 + 1.5 * i, 8.0 + 0.5 * i, 4.0 + 0.25 * i}, 1.5, 0.5));
            if (i % eventsPerFrame == 0) RenderTaskQueue::RunAll();
        }
        RenderTaskQueue::RunAll();
        fields.push_back(ReadField(*grid));
    }
    ASSERT_FALSE(AllZero(fields[0]));
    int differing = 0;
    for (std::size_t i = 0; i < fields[0].size(); ++i) differing += fields[0][i] != fields[1][i];
    EXPECT_EQ(differing, 0) << "voxels that differ between 60 and 10 frames a second";
}

TEST_F(SmudgeFormTest, TheGridIsMadeInTheGridSetHiddenUnlessPreviewAndRemadeForANewSizeAtTheNextFrame) {
    form->EnsureGrid();
    EXPECT_FALSE(form->GetGrid()) << "no body area";
    area = PutArea(Small);
    const std::shared_ptr<VolumeTexture> grids = synk->GetAuxiliaryVolumeTexture();
    auto other = std::make_shared<BasicVolumeTexture>("");
    grids->AddVolume(other);
    grids->ShowVolume(other);
    form->Show(true);
    const std::shared_ptr<BasicVolumeTexture> grid = form->GetGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->name, "Smudge Grid");
    EXPECT_EQ(grid->programIndex, 4);
    EXPECT_EQ(grid->internalFormat, std::uint32_t(GL_RGBA16F));
    EXPECT_EQ(grid->pixelType, std::uint32_t(GL_FLOAT));
    EXPECT_EQ(grid->pixelFormat, std::uint32_t(GL_RGBA));
    EXPECT_EQ(grid->dimensions, glm::ivec3(32, 32, 16));
    EXPECT_EQ(grid->spacing, glm::dvec3(1.0));
    EXPECT_NE(grid->GetTextureId(), 0u);
    EXPECT_TRUE(AllZero(ReadField(*grid))) << "starts at 0";
    EXPECT_TRUE(grids->Contains(grid));
    EXPECT_FALSE(volumes->Contains(grid));
    EXPECT_TRUE(grid->hidden) << "Preview off";
    EXPECT_TRUE(other->hidden) << "Show hides the other grids";
    EXPECT_EQ(area->GetLinkedObject(), grid);

    testsupport::LogCapture log;
    form->toggleView->Check(true);
    EXPECT_FALSE(grid->hidden);
    form->toggleView->Uncheck();
    form->OnPreviewToggled();
    EXPECT_TRUE(grid->hidden);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Showing Smudge Start", "Showing Smudge End", "Showing Smudge Start",
                                                        "Showing Smudge End"}));

    root->Update();
    EXPECT_EQ(form->GetGrid(), grid) << "the same size keeps the grid";
    area = PutArea(Odd);
    root->Update();
    std::shared_ptr<BasicVolumeTexture> remade;
    ASSERT_NO_FATAL_FAILURE(ExpectTheGridRemade(grid, glm::ivec3(17, 13, 5), *grids, remade));
    EXPECT_TRUE(remade->hidden);
}

// The imprint runs where the program runs it: on a thread of its own with
// the background context. This test program's window does not outlive that:
// a thread that merely makes the background context current and releases
// it (no task at all) leaves the render context so that the next test's
// set-up crashes inside the driver at glBindFramebuffer(GL_FRAMEBUFFER, 0).
// So the imprint runs in a child process (the test program started again
// for this one test), which ends with its checks' outcome.
TEST_F(SmudgeFormTest, ImprintMovesTheVerticesByTheGridAndASecondOneIsRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ImprintOnTheWorkerThread();
            std::fflush(nullptr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

void SmudgeFormTest::ImprintOnTheWorkerThread() {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    const auto mesh = AddBoxStructure({10.5, 10.5, 5.5}, {16.5, 14.5, 8.5});
    Element* member = made.back();
    SlidersAtFull();
    // The passes end with a fence and no finish; the imprint waits on it.
    for (const glm::dvec3& point : {glm::dvec3(6.0, 12.0, 7.0), glm::dvec3(9.0, 12.5, 7.0), glm::dvec3(11.0, 12.0, 7.5)}) {
        Drag(point);
        RenderTaskQueue::RunAll();
    }

    form->buttonStamp->click(form->buttonStamp);
    EXPECT_EQ(DrainWorkerOnBackgroundContext(), (std::vector<String>{"SmudgeForm::DoPerformStamp"}));
    ComplexObject::Pointer working;
    ASSERT_NO_FATAL_FAILURE(ExpectTheImprintDone(*member, mesh, working));
    const Field field = ReadField(*grid);
    const glm::ivec3 d = grid->dimensions;
    const float* before = mesh->GetPointData();
    const float* after = working->GetPointData();
    int moved = 0;
    for (std::int64_t i = 0; i < mesh->GetPointCount(); ++i) {
        const glm::vec3 p(before[3 * i], before[3 * i + 1], before[3 * i + 2]);
        const glm::vec3 expected = p + glm::vec3(field[Index(d, glm::ivec3(glm::floor(p)))]) * glm::vec3(d);
        for (int c = 0; c < 3; ++c) {
            ASSERT_FALSE(std::isnan(after[3 * i + c])) << "point " << i;
            EXPECT_NEAR(after[3 * i + c], expected[c], 3e-3f) << "point " << i << " axis " << c;
        }
        moved += glm::vec3(after[3 * i], after[3 * i + 1], after[3 * i + 2]) != p;
    }
    EXPECT_GT(moved, 0);
    EXPECT_FALSE(form->HasChanges());

    ExpectASecondImprintRefused("Smudge Tool Info", *member, working);
}

TEST_F(SmudgeFormTest, ResetThenImprintGivesMeshesEqualToTheStructuresOwn) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    const auto mesh = AddBoxStructure({2.5, 3.5, 4.5}, {12.5, 13.5, 14.5});
    Element* member = made.back();
    SlidersAtFull();
    Drag({5.0, 5.0, 5.0});
    Drag({9.0, 8.0, 6.0});
    RenderTaskQueue::RunAll();
    form->OnImprint();
    DrainWorker();
    ASSERT_NE(member->GetWorkingObject(), mesh);

    form->buttonReset->click(form->buttonReset);
    RenderTaskQueue::RunAll();
    EXPECT_EQ(member->GetWorkingObject(), mesh) << "Reset gives the own mesh back";
    EXPECT_TRUE(form->HasChanges()) << "Reset allows an imprint";
    form->OnImprint();
    EXPECT_EQ(DrainWorker(), (std::vector<String>{"SmudgeForm::DoPerformStamp"}));
    const ComplexObject::Pointer working = member->GetWorkingObject();
    ASSERT_TRUE(working);
    ASSERT_EQ(working->GetPointCount(), mesh->GetPointCount());
    for (std::int64_t i = 0; i < 3 * mesh->GetPointCount(); ++i)
        EXPECT_EQ(working->GetPointData()[i], mesh->GetPointData()[i]) << "coordinate " << i;
    EXPECT_FALSE(TheMessageBoxForm->IsShown());
}

}  // namespace

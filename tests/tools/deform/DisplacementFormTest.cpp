// The local deform tool against the GPU: the field read back from the grid
// after a pass equals the kernel evaluated here, at every voxel and the
// centre included; picks and what they set; the values a preset restores;
// the grid's making, remaking and return to an emptied tool set; "Show",
// "Reset" and "Imprint" with a vertex moved to the place computed here.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "anatomy/reference/ElementManager.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/text/VectorText.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/support/BrushToolFixture.h"
#include "tools/deform/DeformField.h"
#include "tools/deform/DisplacementForm.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"
#include "volume/elements/ElementProcessState.h"
#include "volume/set/VolumeTexture.h"

namespace {

const bodyareatest::Definition& Small = tooltest::GridTemplate;
// Its extent not whole: the grid takes the truncated one.
const bodyareatest::Definition Odd{3, 1, 4, 4.0, {20.9, 24.5, 12.2}, {1, 2}};
// 8 GiB of half floats: refused.
const bodyareatest::Definition Huge{4, 1, 4, 4.0, {1024.0, 1024.0, 1024.0}, {1, 2}};

// Writes the settings directly, past the sliders, as applying a preset does. The sliders follow at
// the form's next update, while a pass run by hand reads the new values at once.
void SetValues(float massEffect, float infiltration, const glm::dvec4& centre) {
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.DisplacementAmplitude = massEffect;
        s.DisplacementSlopeEdge = infiltration;
        s.DisplacementLocation = centre;
    });
}

glm::dvec4 Centre() {
    return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.DisplacementLocation; });
}

using tooltest::ReadField;

// Every voxel against the kernel evaluated here, within what four half
// floats hold (11 significant bits, subnormals below 2^-14).
void ExpectField(const BasicVolumeTexture& grid, float massEffect, float infiltration, const glm::vec3& centre) {
    const std::vector<glm::vec4> field = ReadField(grid);
    const glm::ivec3 d = grid.dimensions;
    const deform::Strengths s = deform::StrengthsFor(massEffect, infiltration);
    int wrong = 0;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x) {
                // Strengths that do not act call for zeros everywhere, w at the centre included,
                // so the kernel is not asked then.
                const glm::vec4 expected =
                    s.Acts() ? deform::FieldAt({x, y, z}, centre, glm::vec3(d), s) : glm::vec4(0.0f);
                // x runs fastest, then y, then z: with layers of 32 x 32, voxel (10, 12, 5) is at
                // (5 * 32 + 12) * 32 + 10 = 5514.
                const glm::vec4 got = field[(std::size_t(z) * d.y + y) * d.x + x];
                // The comparison is written as "not within" so that a NaN in the field counts as
                // wrong; "greater than" would let it pass. At an expected 0.5 the tolerance is
                // about 0.001. The first five mismatches are reported in full and the rest just
                // counted, because a broken pass over 32 x 32 x 16 voxels could report 65536
                // components.
                for (int c = 0; c < 4; ++c)
                    if (!(std::abs(got[c] - expected[c]) <= 2e-3f * std::abs(expected[c]) + 1e-6f) && ++wrong <= 5)
                        ADD_FAILURE() << "voxel (" << x << ", " << y << ", " << z << ") component " << c << ": "
                                      << got[c] << " against " << expected[c];
            }
    EXPECT_EQ(wrong, 0);
}

class DisplacementFormTest : public tooltest::BrushToolFixture<DisplacementForm> {
protected:
    // The settings are global, so they go back to the defaults before the form is made; its
    // controls could otherwise start from what an earlier test left.
    void SetUp() override {
        BrushToolFixture::SetUp();
        CurrentSettings.Set(CurrentDrawSettings());
        AddForm(std::make_shared<DisplacementForm>("DisplacementForm", 400, 100, 400, 100));
    }
    void TearDown() override {
        BrushToolFixture::TearDown();
        CurrentSettings.Set(CurrentDrawSettings());
    }

    // This two-argument form hides the base class's overload that takes a name, so a test that
    // wants its own structure name has to write BrushToolFixture::AddBoxStructure.
    std::shared_ptr<ComplexObject> AddBoxStructure(const glm::dvec3& lo, const glm::dvec3& hi) {
        return BrushToolFixture::AddBoxStructure("Imprinted structure", lo, hi);
    }
};

TEST_F(DisplacementFormTest, HoldsItsControlsInTheirRowsWithTheDescriptionInItsPieces) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(form->enableDisplacement->IsChecked());
    EXPECT_FALSE(form->toggleView->IsChecked());
    EXPECT_EQ(form->selectPositionLabel->GetWidth(), 150);
    EXPECT_EQ(form->selectPositionLabel->GetText(), "");
    EXPECT_EQ(form->labelAmplitude->GetText(), "Mass Effect: ");
    EXPECT_EQ(form->labelSlopeEdge->GetText(), "Infiltration: ");
    EXPECT_FLOAT_EQ(form->amplitude->GetMaximum(), 1.0f);
    // These maxima are the ranges StrengthsFor measures against. If a slider's range changed
    // without it, the full position would no longer mean a strength of 0.5.
    EXPECT_FLOAT_EQ(form->infiltration->GetMaximum(), 0.03125f);
    const String description = DisplacementForm::Description();
    // The searched text runs over the end of one paragraph into the start of the next, so the two
    // spaces, the line break and the star between them are checked as well.
    EXPECT_NE(description.find("one must press \"Imprint\" first.  \n*The Deform Tool and Smudge Tool"),
              std::string::npos);
    // The tool row, left to right, one top.
    ExpectTheToolRowInOrder(form->selectPositionLabel);
    ExpectTheSliderRowsBelow(*form->buttonStamp);
}

TEST_F(DisplacementFormTest, APassMatchesTheKernelEvaluatedHereAtEveryVoxelAndASecondPassGivesTheSame) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->dimensions, glm::ivec3(32, 32, 16));
    SetValues(1.0f, 0.03125f, {10.0, 12.0, 5.0, 1.0});
    form->PerformDeform();
    ExpectField(*grid, 1.0f, 0.03125f, {10.0f, 12.0f, 5.0f});
    const std::vector<glm::vec4> first = ReadField(*grid);
    EXPECT_EQ(first[(5 * 32 + 12) * 32 + 10], glm::vec4(0.0f, 0.0f, 0.0f, 0.5f)) << "the centre voxel";
    // A pass that added to the old field would leave 1.0 in the centre's w instead of 0.5.
    form->PerformDeform();
    EXPECT_EQ(ReadField(*grid), first) << "each pass starts from a cleared field";
    // A centre between voxels, off the grid's middle.
    SetValues(0.6f, 0.01f, {3.25, 30.5, 14.75, 1.0});
    form->PerformDeform();
    ExpectField(*grid, 0.6f, 0.01f, {3.25f, 30.5f, 14.75f});
}

TEST_F(DisplacementFormTest, EitherStrengthAtZeroLeavesTheFieldAllZeros) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    ASSERT_TRUE(grid);
    for (const auto& [m, f] : {std::pair{0.0f, 0.03125f}, {1.0f, 0.0f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "m " << m << " f " << f);
        // Each round first fills the field at full strengths, and the check on voxel 0 proves it,
        // so the zeros found later come from the second pass and not from an untouched grid.
        SetValues(1.0f, 0.03125f, {10.0, 12.0, 5.0, 1.0});
        form->PerformDeform();
        ASSERT_NE(ReadField(*grid)[0], glm::vec4(0.0f));
        SetValues(m, f, {10.0, 12.0, 5.0, 1.0});
        form->PerformDeform();
        const std::vector<glm::vec4> field = ReadField(*grid);
        EXPECT_TRUE(std::all_of(field.begin(), field.end(), [](const glm::vec4& v) { return v == glm::vec4(0.0f); }));
    }
}

TEST_F(DisplacementFormTest, PicksSetTheCentreShowTheTemplatePointAndAskForAPassByTheRule) {
    ShownWithGrid();
    // Empties the queue of whatever showing the form has posted, so the count of waiting passes
    // starts at 0.
    RenderTaskQueue::RunAll();
    const glm::dvec4 templatePoint(7.0, 9.5, 3.25, 1.0);
    const glm::dvec4 world = area->TemplateToWorld(templatePoint);
    struct Case {
        const char* name;
        std::int32_t type;
        bool leftButton, leftChanged, consumed, hidden, toggleOff;
        bool takes;
    };
    // A pick is taken when the left button is down or has just changed, which covers press, drag
    // and release, provided that the event is not consumed, the form is shown and the toggle is
    // on. The last four rows break one of these conditions each.
    for (const Case& c : {
             Case{"press", MouseEventType::Move, true, true, false, false, false, true},
             Case{"drag", MouseEventType::LeftDrag, true, false, false, false, false, true},
             Case{"release", MouseEventType::LeftRelease, false, true, false, false, false, true},
             Case{"consumed", MouseEventType::LeftRelease, false, true, true, false, false, false},
             Case{"hidden form", MouseEventType::LeftRelease, false, true, false, true, false, false},
             Case{"toggle off", MouseEventType::LeftRelease, false, true, false, false, true, false},
             Case{"no left flags", MouseEventType::Move, false, false, false, false, false, false},
         }) {
        SCOPED_TRACE(c.name);
        // The marker centre with w = 0 shows whether a pick wrote anything: a taken one ends with
        // w = 1, a refused one leaves all four values.
        SetValues(0.0f, 0.0f, {-1.0, -1.0, -1.0, 0.0});
        form->selectPositionLabel->SetText("");
        if (c.hidden) form->Hide();
        if (c.toggleOff) form->enableDisplacement->Uncheck();
        // A 3D view's event: the pointer's window position, not the point.
        MouseEventArgs e(640.0, 480.0, 0.0);
        e.type = c.type;
        e.leftButton = c.leftButton;
        e.leftChanged = c.leftChanged;
        e.consumed = c.consumed;
        testsupport::LogCapture log;
        form->OnPickLocation(e, world);
        if (c.takes) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(Centre()[i], templatePoint[i], 1e-9) << "axis " << i;
            EXPECT_EQ(Centre().w, 1.0);
            EXPECT_EQ(form->selectPositionLabel->GetText(), FormatXYZ("(%x, %y, %z)", TruncatePoint(world)));
            EXPECT_TRUE(log.HasMessage("Deform: " + Vec4ToString(Centre())));
            EXPECT_TRUE(e.consumed);
            EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 1u);
        } else {
            EXPECT_EQ(Centre(), glm::dvec4(-1.0, -1.0, -1.0, 0.0));
            EXPECT_EQ(form->selectPositionLabel->GetText(), "");
            EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 0u);
            EXPECT_EQ(e.consumed, c.consumed);
        }
        // Undoes what the row changed: the queue is emptied, the form shown and the toggle
        // checked. Otherwise the row after "hidden form" would be refused for the wrong reason.
        RenderTaskQueue::RunAll();
        form->Show(true);
        form->enableDisplacement->Check(false);
    }
}

TEST_F(DisplacementFormTest, ADragOfManyEventsQueuesOnePassThatFollowsTheLastCentre) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    RenderTaskQueue::RunAll();
    SetValues(1.0f, 0.03125f, {0.0, 0.0, 0.0, 1.0});
    for (int i = 0; i < 10; ++i) {
        MouseEventArgs e;
        e.type = MouseEventType::LeftDrag;
        e.leftButton = true;
        form->OnPickLocation(e, area->TemplateToWorld({double(i), 4.0, 2.0, 1.0}));
    }
    // A pass already waiting is not posted again. It reads the centre from the settings when it
    // runs, not when it was asked for, so the single pass uses the tenth event's centre, x = 9.
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 1u);
    RenderTaskQueue::RunAll();
    ExpectField(*grid, 1.0f, 0.03125f, {9.0f, 4.0f, 2.0f});
}

TEST_F(DisplacementFormTest, APresetWhileShownGivesOnePassNextFrameAndWhileHiddenItsOwnField) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    // Lets the form take note of the current values first, so that the pass counted below comes
    // from the preset alone.
    root->Update();
    RenderTaskQueue::RunAll();
    SetValues(0.5f, 0.01f, {4.0, 5.0, 6.0, 1.0});
    root->Update();
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 1u);
    RenderTaskQueue::RunAll();
    root->Update();
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 0u) << "no change, no pass";
    EXPECT_FLOAT_EQ(form->amplitude->GetPosition(), 0.5f);
    // A NaN centre differs from itself: a pass every frame, not one that
    // stops the comparison.
    SetValues(0.5f, 0.01f, {std::nan(""), 5.0, 6.0, 1.0});
    root->Update();
    RenderTaskQueue::RunAll();
    root->Update();
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 1u);
    RenderTaskQueue::RunAll();

    // Hidden: the frame update does not reach the form; the pass the preset
    // posts reads the preset's values.
    form->Hide();
    SetValues(1.0f, 0.03125f, {20.0, 8.0, 3.0, 1.0});
    root->Update();
    // The sliders still show the earlier 0.5 because the hidden form was not updated; a pass that
    // read them would give half the amplitude expected here.
    form->RequestDeform();
    RenderTaskQueue::RunAll();
    ExpectField(*grid, 1.0f, 0.03125f, {20.0f, 8.0f, 3.0f});
}

TEST_F(DisplacementFormTest, TheGridIsMadeInTheToolSetHiddenRemadeForANewSizeAndReturnedToAnEmptiedSet) {
    form->EnsureDeformVolume();
    EXPECT_FALSE(form->GetDeformVolume()) << "no body area";
    area = PutArea(Odd);
    form->EnsureDeformVolume();
    const std::shared_ptr<BasicVolumeTexture> grid = form->GetDeformVolume();
    ASSERT_TRUE(grid);
    const std::shared_ptr<VolumeTexture> tools = synk->GetAuxiliaryVolumeTexture();
    EXPECT_EQ(grid->name, "Deform Grid");
    EXPECT_EQ(grid->programIndex, 4);
    EXPECT_EQ(grid->internalFormat, std::uint32_t(GL_RGBA16F));
    EXPECT_EQ(grid->dimensions, glm::ivec3(20, 24, 12));
    EXPECT_EQ(grid->spacing, glm::dvec3(1.0));
    EXPECT_NE(grid->GetTextureId(), 0u);
    EXPECT_TRUE(tools->Contains(grid));
    EXPECT_FALSE(volumes->Contains(grid));
    EXPECT_TRUE(grid->hidden);
    form->EnsureDeformVolume();
    EXPECT_EQ(form->GetDeformVolume(), grid) << "the same size keeps the grid";

    // The helper fills this pointer. A fatal check inside the helper returns from the helper
    // alone, so the macro around the call is what stops this test before the pointer is used.
    std::shared_ptr<BasicVolumeTexture> remade;
    area = PutArea(Small);
    form->EnsureDeformVolume();
    ASSERT_NO_FATAL_FAILURE(ExpectTheGridRemade(grid, glm::ivec3(32, 32, 16), *tools, remade));

    // The form still holds its grid after the set is emptied. The next call has to put that same
    // grid back, hidden, and not make another one.
    tools->RemoveAll();
    form->EnsureDeformVolume();
    EXPECT_EQ(form->GetDeformVolume(), remade);
    EXPECT_TRUE(tools->Contains(remade));
    EXPECT_TRUE(remade->hidden);
}

TEST_F(DisplacementFormTest, AGridAboveTheBoundIsRefusedWithAMessageOnceAndALogLine) {
    area = PutArea(Huge);
    testsupport::LogCapture log;
    form->EnsureDeformVolume();
    EXPECT_FALSE(form->GetDeformVolume());
    EXPECT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_NE(TheMessageBoxForm->GetMessage().find("at most 512 MiB"), std::string::npos);
    const auto refusals = [&] {
        const std::vector<std::string> messages = log.Messages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const std::string& m) { return m.rfind("DisplacementForm: The template is too large", 0) == 0; });
    };
    EXPECT_EQ(refusals(), 1);
    form->EnsureDeformVolume();
    EXPECT_EQ(refusals(), 1) << "told once per size, not every frame";
    // Picks still show the point and post nothing.
    form->Show(true);
    RenderTaskQueue::RunAll();
    MouseEventArgs e;
    e.type = MouseEventType::LeftRelease;
    e.leftChanged = true;
    form->OnPickLocation(e, glm::dvec4(1.0, 2.0, 3.0, 1.0));
    EXPECT_EQ(form->selectPositionLabel->GetText(), "(1, 2, 3)");
    EXPECT_EQ(Waiting("DisplacementForm::PerformDeform"), 0u);
}

TEST_F(DisplacementFormTest, ShowHidesTheOtherToolVolumesShowsTheGridByPreviewAndLinksIt) {
    area = PutArea(Small);
    const std::shared_ptr<VolumeTexture> tools = synk->GetAuxiliaryVolumeTexture();
    auto other = std::make_shared<BasicVolumeTexture>("");
    tools->AddVolume(other);
    tools->ShowVolume(other);
    // Checked before Show, because showing the form decides the grid's visibility from this
    // toggle.
    form->toggleView->Check(false);
    form->Show(true);
    EXPECT_FALSE(form->IsHidden());
    const std::shared_ptr<BasicVolumeTexture> grid = form->GetDeformVolume();
    ASSERT_TRUE(grid);
    EXPECT_TRUE(other->hidden);
    EXPECT_FALSE(grid->hidden) << "Preview on";
    EXPECT_EQ(area->GetLinkedObject(), grid);
    // The capture starts after Show, so the exact list below holds the messages of the toggling
    // alone.
    testsupport::LogCapture log;
    form->toggleView->Uncheck();
    form->OnPreviewToggle();
    EXPECT_TRUE(grid->hidden);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Showing Deform Start", "Showing Deform End"}));
}

TEST_F(DisplacementFormTest, ShowFromThePanelsThreadLeavesTheGridToTheNextFrame) {
    area = PutArea(Small);
    // Show comes from a thread without a GL context, so the form becomes visible at once and the
    // rest is posted to the render queue. RunAll on the test's own thread, which has the context,
    // then makes the grid and links it.
    std::thread([&] { form->Show(true); }).join();
    EXPECT_FALSE(form->IsHidden());
    EXPECT_FALSE(form->GetDeformVolume()) << "no render context on the mouse input thread";
    EXPECT_EQ(Waiting("DisplacementForm::Show"), 1u);
    RenderTaskQueue::RunAll();
    ASSERT_TRUE(form->GetDeformVolume());
    EXPECT_EQ(area->GetLinkedObject(), form->GetDeformVolume());
}

TEST_F(DisplacementFormTest, ResetZeroesTheSlidersClearsTheFieldAndRestoresEveryWorkingMesh) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    BrushToolFixture::AddBoxStructure("Deformed structure", {2, 3, 4}, {12, 13, 14});
    Element* member = made.back();
    // A different mesh as the working object sets it apart from the original, so the pointer
    // comparison at the end proves a restore.
    Element::SetWorkingObject(member, ComplexObject::MakeSphere({5, 5, 5}, 2.0f, 8, 4));
    SetValues(1.0f, 0.03125f, {10.0, 12.0, 5.0, 1.0});
    form->Update();
    RenderTaskQueue::RunAll();
    ASSERT_NE(ReadField(*grid)[0], glm::vec4(0.0f));

    form->buttonReset->click(form->buttonReset);
    EXPECT_EQ(form->amplitude->GetPosition(), 0.0f);
    EXPECT_EQ(form->infiltration->GetPosition(), 0.0f);
    EXPECT_EQ(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.DisplacementAmplitude; }), 0.0f);
    EXPECT_EQ(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.DisplacementSlopeEdge; }), 0.0f);
    // The click sets the numbers at once but leaves the clearing of the texture to the render
    // queue, where the GL context is.
    EXPECT_EQ(Waiting("DisplacementForm::PerformClear"), 1u);
    RenderTaskQueue::RunAll();
    const std::vector<glm::vec4> field = ReadField(*grid);
    EXPECT_TRUE(std::all_of(field.begin(), field.end(), [](const glm::vec4& v) { return v == glm::vec4(0.0f); }));
    EXPECT_EQ(member->GetWorkingObject(), member->GetObject());
}

TEST_F(DisplacementFormTest, ImprintMovesAVertexToThePlaceComputedHereAndASecondOneIsRefused) {
    const std::shared_ptr<BasicVolumeTexture> grid = ShownWithGrid();
    // The corners lie at half voxels, so floor picks a voxel without doubt: 10.5 goes to 10 even
    // after a small rounding error.
    const auto mesh = AddBoxStructure({10.5, 12.5, 5.5}, {14.5, 16.5, 8.5});
    Element* member = made.back();
    SetValues(1.0f, 0.03125f, {12.0, 14.0, 7.0, 1.0});
    form->PerformDeform();

    form->buttonStamp->click(form->buttonStamp);
    EXPECT_EQ(DrainWorker(), (std::vector<String>{"DisplacementForm::DoPerformStamp"}));
    ComplexObject::Pointer working;
    ASSERT_NO_FATAL_FAILURE(ExpectTheImprintDone(*member, mesh, working));
    const float* before = mesh->GetPointData();
    const float* after = working->GetPointData();
    const glm::vec3 size(32.0f, 32.0f, 16.0f);
    const deform::Strengths s = deform::StrengthsFor(1.0f, 0.03125f);
    for (std::int64_t i = 0; i < mesh->GetPointCount(); ++i) {
        const glm::vec3 p(before[3 * i], before[3 * i + 1], before[3 * i + 2]);
        // The field's xyz is a fraction of the grid, so multiplying by size turns it into voxels.
        // The value is that of the voxel the point falls in, with no interpolation: the corner
        // (10.5, 12.5, 5.5) takes voxel (10, 12, 5), which lies below the centre (12, 14, 7) on
        // each axis, and so the corner is pushed further down on all three.
        const glm::vec3 expected = p + glm::vec3(deform::FieldAt(glm::ivec3(glm::floor(p)), {12, 14, 7}, size, s)) * size;
        // The field's xyz components are at most 0.05, where half floats are 2^-15 apart; times a
        // size of 32 that is about 0.001, which the tolerance has to cover.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(after[3 * i + c], expected[c], 3e-3f) << "point " << i << " axis " << c;
    }
    EXPECT_NE(after[0], before[0]) << "the vertex moved";

    ExpectASecondImprintRefused("Deform Tool Info", *member, working);
}

// Other threads (the mouse, a preset) must not pick or reset while the worker
// moves the meshes: the imprint is held at the mesh lock, and what the
// controls show at that moment is read from a second thread.
TEST_F(DisplacementFormTest, DuringAnImprintThePickToggleIsOffAndItAndResetAreDisabled) {
    ShownWithGrid();
    AddBoxStructure({10.5, 12.5, 5.5}, {14.5, 16.5, 8.5});
    SetValues(1.0f, 0.03125f, {12.0, 14.0, 7.0, 1.0});
    form->PerformDeform();
    // The toggle must be on at the start; otherwise finding it off during the imprint would prove
    // nothing.
    ASSERT_TRUE(form->enableDisplacement->IsChecked());

    // The defaults are the failing answers, so an observer that did not get as far as reading
    // makes the checks fail.
    struct Seen {
        bool reached = false, toggleChecked = true, toggleDisabled = false, resetDisabled = false;
    } seen;
    std::atomic<bool> holding{false};
    std::thread observer([&] {
        std::lock_guard meshes(ElementState().meshLock);
        // Set once the lock is taken. The main thread waits for this before it clicks, so the
        // imprint cannot reach the meshes ahead of the observer.
        holding = true;
        // The imprint turns the controls off before it reaches the meshes,
        // and cannot pass this lock until they were read.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The deadline frees the lock after 30 seconds even if Reset is not disabled, so the test
        // fails instead of hanging. The wait watches Reset alone; the toggle read after it counts
        // on the imprint having switched that off before Reset.
        while (!form->buttonReset->disabled && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen = {true, form->enableDisplacement->IsChecked(), form->enableDisplacement->disabled,
                form->buttonReset->disabled};
    });
    while (!holding) std::this_thread::yield();
    form->buttonStamp->click(form->buttonStamp);
    EXPECT_EQ(DrainWorker(), (std::vector<String>{"DisplacementForm::DoPerformStamp"}));
    // The join comes before seen is read, which makes the plain struct visible to this thread
    // without a lock.
    observer.join();

    ASSERT_TRUE(seen.reached);
    EXPECT_FALSE(seen.toggleChecked) << "no pick during the imprint";
    EXPECT_TRUE(seen.toggleDisabled);
    EXPECT_TRUE(seen.resetDisabled);
    EXPECT_TRUE(form->enableDisplacement->IsChecked()) << "given back afterwards";
    EXPECT_FALSE(form->enableDisplacement->disabled);
    EXPECT_FALSE(form->buttonReset->disabled);
}

}  // namespace

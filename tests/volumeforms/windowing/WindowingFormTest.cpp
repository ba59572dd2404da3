// The volume visualisation form over a scene: the slider ranges from the
// scene size, the captions, the clip plane in the template's frame, the
// next and previous volume, the volume list, the active volume's
// visibility, the pre-integration toggle's table rebuild, presets followed
// by the next frame, the clip box following the live setting, and Ctrl+F8.
// Clicks go through the real mouse input thread.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/input/VirtualKeys.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/windowing/WindowingForm.h"

namespace {

// Runs the visualisation form against a scene and checks both directions of its link to the live
// draw settings. User actions write the settings or the selected volume at once, while changes
// made elsewhere reach the controls only when the form updates, which Frame does. Changes to the
// volume set take a third way, through the render task queue, so the tests run the queue before
// looking at the volume box. Settings, clip direction, selected index and key states are shared by
// the whole program, so the fixture and the tests put them into a known state first.
constexpr double Epsilon = 1.1920929e-7;

// A copy taken at this moment. It does not follow later changes, so tests fetch it again after
// each action they check.
CurrentDrawSettings Settings() { return CurrentSettings.Copy(); }

class WindowingFormTest : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        CurrentSettings.Set(CurrentDrawSettings());
        // The last clip direction is kept by the class and not by a form, so a direction chosen in
        // an earlier test would still be there for the new form.
        WindowingForm::ForgetLastClipDirection();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        form = std::make_shared<WindowingForm>("WindowForm", 150, 150, 600, 500);
        ActiveWindowingForm.Set(form);
        doc->AddChild(form);
        form->SetHidden(false);
    }
    // The base fixture ends first, then the waiting render tasks run while form and scene still
    // exist. Only after that are the global slots emptied and the two members released.
    void TearDown() override {
        InputThreadFixture::TearDown();
        RenderTaskQueue::RunAll();
        ActiveWindowingForm.Set(nullptr);
        TheDataSynk.Set(nullptr);
        form.reset();
        synk.reset();
        // Clears the keys a test left pressed, such as Ctrl, which would otherwise count in the
        // next test's shortcuts.
        Keyboard::Init();
        CurrentSettings.Set(CurrentDrawSettings());
    }

    std::shared_ptr<BasicVolumeTexture> AddVolume(const char* name, glm::dvec3 size) {
        auto volume = std::make_shared<BasicVolumeTexture>(name);
        volume->name = name;
        volume->SetPhysicalSize(size);
        volume->dataMinimum = 0.0;
        volume->dataMaximum = 100.0;
        volume->internalFormat = GL_R32F;
        volume->pixelFormat = GL_RED;
        volume->histogram.assign(16 * 4, 0.5f);
        Set().AddVolume(volume);
        // The set's change reaches the form through the render task.
        RenderTaskQueue::RunAll();
        return volume;
    }
    VolumeTexture& Set() { return *synk->GetVolumeTexture(); }
    void Frame() { form->Update(); }

    // The window pixel at the middle of one of the form's controls.
    void ClickOn(const Control::ControlPtr& control) {
        // A control's place is relative to the form, so the form's own is added. A control at left
        // 10 and 20 wide in a form at 150 is clicked at x = 170.
        ClickAt(form->left + control->left + control->width / 2, form->top + control->top + control->height / 2);
    }

    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<WindowingForm> form;
};

// Counts the tasks of one name still in the queue, so a test can tell one queued rebuild from none
// or from two.
std::size_t Waiting(const char* name) {
    const std::vector<String> names = RenderTaskQueue::WaitingNames();
    return std::size_t(std::count(names.begin(), names.end(), String(name)));
}

}  // namespace

TEST_F(WindowingFormTest, TheSceneSizeSetsTheSliderRangesAndTheVolumeBox) {
    struct Case {
        const char* name;
        bool withVolume;
        double size;
        bool boxEnabled;
        int entries;
    };
    // The expected size is the diagonal of the scene: about 374.17 mm for the volume, and about
    // 1.732, the diagonal of a unit cube, when the set is empty. The box is disabled with a single
    // volume, where there is nothing to choose between.
    const Case cases[] = {
        {"one 100 x 200 x 300 mm volume", true, std::sqrt(100.0 * 100 + 200.0 * 200 + 300.0 * 300), false, 1},
        {"no volume", false, std::sqrt(3.0), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty set. Running the queue brings the removal to the form's
        // volume box before the count is checked.
        Set().RemoveAll();
        RenderTaskQueue::RunAll();
        if (c.withVolume) AddVolume("Chest", {100, 200, 300});
        Frame();
        EXPECT_NEAR(form->sliderConfocal->GetMaximum(), c.size, 1e-3);
        // The near plane reaches three times as far as the confocal distance, about 1122.5 mm for
        // the volume, and the tolerance is three times as wide to match.
        EXPECT_NEAR(form->sliderNearPlane->GetMaximum(), 3 * c.size, 3e-3);
        EXPECT_EQ(form->sliderConfocal->GetMinimum(), 0.0f);
        EXPECT_EQ(form->sliderNearPlane->GetMinimum(), 0.0f);
        EXPECT_EQ(!form->dropDownSelectVolume->disabled, c.boxEnabled);
        EXPECT_EQ(form->dropDownSelectVolume->GetCount(), c.entries);
    }
    // Checks the example's arithmetic by itself: 10000 + 40000 + 90000 = 140000, whose root is
    // about 374.166.
    EXPECT_NEAR(std::sqrt(100.0 * 100 + 200.0 * 200 + 300.0 * 300), 374.17, 0.005);
}

TEST_F(WindowingFormTest, TheCaptionsShowBothDistancesWithOneDecimalOnceThereIsAScene) {
    // Both values need rounding to one decimal: 12.345 becomes 12.3, and 7.96 goes up to 8.0, with
    // the zero kept.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Confocal = 12.345f;
        s.NearPlane = 7.96f;
    });
    // Without a scene controller the frame is skipped.
    TheDataSynk.Set(nullptr);
    Frame();
    EXPECT_EQ(form->labelConfocal->GetText(), "Confocal: ");
    EXPECT_EQ(form->labelNearPlane->GetText(), "Near Plane: ");
    // The same form with the scene back in its slot: one frame is enough to fill in both captions.
    TheDataSynk.Set(synk);
    Frame();
    EXPECT_EQ(form->labelConfocal->GetText(), "Confocal (12.3 mm): ");
    EXPECT_EQ(form->labelNearPlane->GetText(), "Near Plane (8.0 mm): ");
}

TEST_F(WindowingFormTest, AClipDirectionCutsAtTheAmountInTheTemplatesFrame) {
    AddVolume("Chest", {100, 200, 300});
    const double size = glm::length(glm::dvec3(100, 200, 300));
    // A template that is not the identity, so a position left in world
    // coordinates shows.
    const std::shared_ptr<BodyArea> bodyArea = synk->GetBodyArea();
    ASSERT_TRUE(bodyArea);
    bodyArea->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), 0.4, glm::dvec3(0, 0, 1)), {12, -7, 30, 1},
                                   {1.5, 0.8, 1.2, 1});
    // Switched off first, so that finding the lock on afterwards proves the direction change set
    // it.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneLock = false; });
    ASSERT_FLOAT_EQ(form->GetClipAmount(), 0.5f) << "the construction amount";

    form->clipDirection->SelectValue("Left", true);
    EXPECT_FLOAT_EQ(form->GetClipAmount(), 0.0f) << "a new direction starts at the middle";
    CurrentDrawSettings s = Settings();
    EXPECT_TRUE(s.ClipPlaneLock);
    EXPECT_EQ(s.ClipPlaneActive, 0);
    // Left is entry 0 and cuts along x. The normal is stored as it is, while the position goes
    // through the template.
    EXPECT_EQ(s.ClipPlaneNormal, glm::dvec4(1, 0, 0, 1));
    // At amount 0 the plane is not exactly at the origin but a tiny step off it, the size times
    // Epsilon on each axis: 374.17 times 1.19e-7, about 0.000045 mm.
    const double near = Epsilon * size;
    const glm::dvec4 expectedNear = bodyArea->WorldToTemplate({near, near, near, 1});
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.ClipPlanePosition[i], expectedNear[i], 1e-9) << i;
    // Were the position left in world coordinates, this distance would be almost 0 and the test
    // could not tell the two frames apart.
    EXPECT_GT(glm::length(glm::dvec3(s.ClipPlanePosition) - glm::dvec3(near)), 1.0) << "not the world point";

    // The amount slider at its right end: 0.75.
    form->clipAmount->SetPosition(1.0f, true);
    EXPECT_FLOAT_EQ(form->GetClipAmount(), 0.75f);
    s = Settings();
    // Taken back through the template, the stored position has to be 0.75 x 374.17, about 280.6
    // mm, on each axis.
    const glm::dvec4 world = bodyArea->TemplateToWorld(s.ClipPlanePosition);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(world[i], 0.75 * size, 1e-3) << i;
    EXPECT_EQ(s.ClipPlaneNormal, glm::dvec4(1, 0, 0, 1)) << "the normal stays untransformed";

    // None switches the plane off with -1, puts back the default normal and returns the amount to
    // 0.
    form->clipDirection->SelectValue("None", true);
    s = Settings();
    EXPECT_EQ(s.ClipPlaneActive, -1);
    EXPECT_EQ(s.ClipPlaneNormal, glm::dvec4(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(form->GetClipAmount(), 0.0f);
}

TEST_F(WindowingFormTest, AClipChangeWithoutAVolumeSetOnlyLocksTheClipPlane) {
    TheDataSynk.Set(nullptr);
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneLock = false; });
    // Without a scene there is no size to place a plane with, so the active plane and its normal
    // keep their defaults. The form still locks the plane, remembers entry 1 as the last direction
    // and sets the amount from 0.5 to 0.
    form->clipDirection->SelectValue("Right", true);
    const CurrentDrawSettings s = Settings();
    EXPECT_TRUE(s.ClipPlaneLock);
    EXPECT_EQ(s.ClipPlaneActive, -1);
    EXPECT_EQ(s.ClipPlaneNormal, glm::dvec4(0, 0, 1, 1));
    EXPECT_EQ(WindowingForm::GetLastClipDirection(), 1);
    EXPECT_FLOAT_EQ(form->GetClipAmount(), 0.0f);
}

TEST_F(WindowingFormTest, NextAndPreviousWrapAroundThreeVolumes) {
    for (const char* name : {"A", "B", "C"}) AddVolume(name, {10, 10, 10});
    Frame();
    struct Case {
        std::int64_t from;
        bool next;
        std::int64_t expected;
    };
    // Both ends wrap: previous from 0 gives 2 and next from 2 gives 0. From -1, nothing selected,
    // previous takes the last volume and next the first.
    const Case cases[] = {{0, false, 2}, {0, true, 1}, {2, true, 0}, {1, false, 0}, {-1, false, 2}, {-1, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
        // No frame runs between this and the click, because a frame would turn -1 into 0 and the
        // last two cases would start from the wrong place.
        Set().SetSelectedIndex(c.from);
        ClickOn(c.next ? Control::ControlPtr(form->buttonNext) : Control::ControlPtr(form->buttonPrev));
        EXPECT_EQ(VolumeTexture::GetSelectedIndex(), c.expected);
    }
}

TEST_F(WindowingFormTest, TheVolumeBoxListsTheVolumesAndSelects) {
    for (const char* name : {"Chest", "Dose", "Mask"}) AddVolume(name, {10, 10, 10});
    Set().SetSelectedIndex(1);
    // Queues the refill of the volume box; running the queue on the next line carries it out.
    VolumeTexture::TexturesModified();
    RenderTaskQueue::RunAll();
    const std::shared_ptr<DropDownBox> box = form->dropDownSelectVolume;
    ASSERT_EQ(box->GetCount(), 3);
    // The text counts from 1 for the reader while the value is the index from 0, so volume 1 reads
    // "2) Dose".
    EXPECT_EQ(box->GetSelectedText(), "2) Dose");
    EXPECT_EQ(box->GetSelectedValue(), "1");
    // False changes the box alone and leaves the selected index at 1, so the next frame sets the
    // box back to it.
    box->SelectValue("0", false);
    EXPECT_EQ(box->GetSelectedText(), "1) Chest");
    Frame();
    EXPECT_EQ(box->GetSelectedValue(), "1") << "the frame follows the selected index";
    EXPECT_FALSE(box->disabled);

    // A user's choice selects that volume.
    box->SelectValue("2", true);
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 2);
}

TEST_F(WindowingFormTest, VisibleShowsAndHidesTheSelectedVolume) {
    const auto first = AddVolume("Chest", {10, 10, 10});
    const auto second = AddVolume("Dose", {10, 10, 10});
    Set().SetSelectedIndex(1);
    // The toggle takes the volume's state in a frame, so one has to run before the first check and
    // again after the click.
    Frame();
    EXPECT_TRUE(form->toggleActiveVolumeVisible->IsChecked()) << "the frame shows the volume's state";
    ClickOn(form->toggleActiveVolumeVisible);
    EXPECT_TRUE(second->hidden);
    EXPECT_FALSE(first->hidden);
    Frame();
    EXPECT_FALSE(form->toggleActiveVolumeVisible->IsChecked());
    ClickOn(form->toggleActiveVolumeVisible);
    EXPECT_FALSE(second->hidden);

    // Without a selection the frame selects the first volume.
    Set().SetSelectedIndex(-1);
    // Hidden beforehand, so that an unchecked toggle shows that the one frame both selected this
    // volume and read its state.
    first->Hide();
    Frame();
    EXPECT_EQ(VolumeTexture::GetSelectedIndex(), 0);
    EXPECT_FALSE(form->toggleActiveVolumeVisible->IsChecked());
}

TEST_F(WindowingFormTest, IntegraRebuildsTheTablesAndAPointMoveTurnsItOff) {
    const auto volume = AddVolume("Chest", {10, 10, 10});
    Frame();
    // Adding the volume already ran the queue empty, so the one task counted after the click comes
    // from the click.
    ASSERT_EQ(Waiting("Update Transfer Function"), 0u);
    ClickOn(form->toggleUsePreInt);
    EXPECT_TRUE(Settings().VolumeUsePreInt);
    EXPECT_EQ(Waiting("Update Transfer Function"), 1u);
    RenderTaskQueue::RunAll();
    // Switching off needs new tables just as switching on does, so this click queues one rebuild
    // too.
    ClickOn(form->toggleUsePreInt);
    EXPECT_FALSE(Settings().VolumeUsePreInt);
    EXPECT_EQ(Waiting("Update Transfer Function"), 1u);
    // Switched on once more, because the drag below can only show that it turns the setting off if
    // it is on.
    ClickOn(form->toggleUsePreInt);
    ASSERT_TRUE(Settings().VolumeUsePreInt);

    // A point dragged in the form's editor.
    volume->transferFunction.AddPreset({0.5f, 0.5f, Color(10, 20, 30)});
    const std::shared_ptr<WindowHistogram> editor = form->editor;
    const int x = form->left + editor->left + editor->width / 2;
    const int y = form->top + editor->top + editor->height / 2;
    // A whole drag: move there, press, move 10 pixels right and 10 up with the button held,
    // release. Going right raises the location above 0.5.
    Send({{MouseMessage::Move, 0, x, y},
          {MouseMessage::LeftDown, MouseMessage::LeftButton, x, y},
          {MouseMessage::Move, MouseMessage::LeftButton, x + 10, y - 10},
          {MouseMessage::LeftUp, 0, x + 10, y - 10}});
    EXPECT_GT(volume->transferFunction.GetPresets().front().location, 0.5f) << "the point moved";
    EXPECT_FALSE(Settings().VolumeUsePreInt);
}

TEST_F(WindowingFormTest, APresetMovesTheSlidersAndTheClipBoxByTheNextFrame) {
    const auto volume = AddVolume("Chest", {100, 0, 0});
    Frame();
    // A preset of another scene size: the range follows the set, the
    // position the value.
    volume->SetPhysicalSize({200, 0, 0});
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Confocal = 50.0f;
        s.VolumeNormalGradientInfluence = 0.8f;
        s.ClipPlaneActive = 2;
    });
    Frame();
    EXPECT_FLOAT_EQ(form->sliderConfocal->GetMaximum(), 200.0f);
    EXPECT_FLOAT_EQ(form->sliderConfocal->GetPosition(), 0.25f);
    EXPECT_FLOAT_EQ(form->sliderNormalInfluence->GetPosition(), 0.8f);
    EXPECT_EQ(form->clipDirection->GetSelectedValue(), "Anterior");

    // The VR mode's wand has no entry: the box shows none.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.ClipPlaneActive = 6; });
    Frame();
    EXPECT_EQ(form->clipDirection->GetSelectedValue(), "");
    // A second frame with nothing selected in the box: the first one must not have left a state
    // that makes this one choose an entry or write the setting.
    Frame();
    EXPECT_EQ(form->clipDirection->GetSelectedValue(), "");
    EXPECT_EQ(Settings().ClipPlaneActive, 6) << "following the setting never writes it";
}

TEST_F(WindowingFormTest, TheTogglesAndSlidersWriteTheLiveSettings) {
    AddVolume("Chest", {100, 0, 0});
    Frame();
    // Stipple and the near plane start switched off and confocal starts on, so one click on each
    // gives true, true and false.
    ClickOn(form->toggleUseStipple);
    ClickOn(form->toggleNearPlane);
    ClickOn(form->toggleConfocal);
    const std::shared_ptr<Slider> slider = form->sliderConfocal;
    // Two pixels inside the slider's right edge already count as its end, so the value is the full
    // 100. The frame above has set the range from 0 to 100.
    ClickAt(form->left + slider->left + slider->width - 2, form->top + slider->top + slider->height / 2);
    const CurrentDrawSettings s = Settings();
    EXPECT_TRUE(s.VolumeUseStipple);
    EXPECT_TRUE(s.UseNearPlane);
    EXPECT_FALSE(s.UseConfocal);
    EXPECT_FLOAT_EQ(s.Confocal, 100.0f) << "the right end of 0 to L";
}

TEST_F(WindowingFormTest, CtrlF8TogglesTheFormAndBringsItToTheFront) {
    const auto other = std::make_shared<Form>("Other", 0, 0, 100, 100, false);
    doc->AddChild(other);
    other->SetHidden(false);
    form->SetHidden(true);
    // With another form in front, showing the hidden form is not enough; it also has to move to
    // the front of the document's children.
    other->BringToFront();
    ASSERT_NE(doc->CopyChildren().front(), form);

    Keyboard::Init();
    // The high bit, 0x80, marks a key as held down. VK_F1 + 7 is F8, and both keys are set before
    // the key-down call, since the shortcut depends on Ctrl being held.
    Keyboard::KeyState[platform::VK_CONTROL] = 0x80;
    Keyboard::KeyState[platform::VK_F1 + 7] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(platform::VK_F1 + 7);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(doc->CopyChildren().front(), form);
    // Ctrl is still marked as held, so the same key press now hides the form again.
    HotkeyManager::Instance()->OnKeyDown(platform::VK_F1 + 7);
    EXPECT_TRUE(form->IsHidden());

    // F8 alone is not the form's key.
    Keyboard::KeyState[platform::VK_CONTROL] = 0;
    HotkeyManager::Instance()->OnKeyDown(platform::VK_F1 + 7);
    EXPECT_TRUE(form->IsHidden());
}

TEST_F(WindowingFormTest, TheFormCarriesTheEditorBelowItsRows) {
    EXPECT_EQ(form->GetText(), "Volume Visualization");
    ASSERT_TRUE(form->editor);
    EXPECT_EQ(form->editor->name, "HistogramView");
    EXPECT_TRUE(form->HasChild(form->editor));
    // Below the last row and stretched to the form's content width and the
    // rest of its height.
    EXPECT_GT(form->editor->top, form->dropDownSelectVolume->top + form->dropDownSelectVolume->height);
    // SideMargins counts both sides together, so the full amount comes off the width, while the
    // bottom edge two lines below keeps half of it free.
    EXPECT_EQ(form->editor->width, form->width - Form::SideMargins);
    EXPECT_GE(form->editor->height, WindowingForm::EditorHeight);
    EXPECT_EQ(form->editor->top + form->editor->height, form->height - Form::SideMargins / 2);
    EXPECT_EQ(form->toggleUsePreInt->GetTooltip(),
              "Turn Volume Rendering using pre-integrated transfer functions On/Off.");
    EXPECT_EQ(form->labelConfocal->GetTooltip(), "Changes the sampling distance to start beyond the surface.");
}

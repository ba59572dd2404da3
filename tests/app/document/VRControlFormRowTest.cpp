// The VR control form's row of the start-up table: its maker gives the form
// and hands it the document's mirror, so "VR Mode" saves the visibility once
// however often it is pressed and Enter brings the desktop back (and does
// nothing outside the mirror); its lock toggle carries the clip plane into
// and out of the camera's frame of the current body area; and the tool
// bar's "VR" toggle starts in step with the form.
#include <gtest/gtest.h>

#include <memory>

#include "anatomy/scene/BodyArea.h"
#include "app/document/DocumentSceneFixture.h"
#include "app/document/FormMakers.h"
#include "app/document/VRControlFormRow.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/shared/ToolBarSlots.h"
#include "info/toolbar/SearchForm.h"
#include "platform/input/VirtualKeys.h"
#include "vr/form/VRControlForm.h"
#include "vr/form/VRFormHooks.h"
#include "vr/runtime/VRWrapper.h"

namespace {

using documenttest::DocumentScene;

// Stands in for a headset: set-up and frames succeed at once and draw nothing, so the VR form can
// run on a machine without the hardware.
class QuietWrapper : public VRWrapperBase {
public:
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override {}
    // Zero is the OpenGL name for no texture, so there is no eye image to show or release.
    unsigned GetEyeTexture(int) const override { return 0; }
    std::pair<int, int> GetRenderSize() const override { return {64, 32}; }
};

// Adds the VR form to a document scene. The row, the draw settings, the keyboard state and the
// wrapper are process-wide, so SetUp saves or resets them and TearDown undoes each change.
class VRControlFormRow : public DocumentScene {
protected:
    void SetUp() override {
        DocumentScene::SetUp();
        Keyboard::Init();
        savedRow_ = FindFormRow("VRControlForm");
        // The settings are copied whole, because the clip plane test changes several fields and
        // TearDown writes everything back in one update.
        savedSettings_ = CurrentSettings.Copy();
        RegisterFormRow("VRControlForm", {});
        InstallVRControlForm();
        // The quiet wrapper is in place before the form is made and shown, so nothing the form
        // does can look for a real headset.
        SetVRWrapper(std::make_shared<QuietWrapper>());
        const FormRowHooks row = FindFormRow("VRControlForm");
        ASSERT_TRUE(row.make);
        form = std::dynamic_pointer_cast<VRControlForm>(row.make("VRControlForm", 175, 500, 500, 400));
        ASSERT_TRUE(form);
        TheVRControlForm.Set(form);
        // The form has to be in the document's tree for VR mode to hide it and bring it back with
        // the other forms.
        document->AddChild(form);
        form->Show(true);
    }
    void TearDown() override {
        // A test that stops halfway can leave the mirror on. It is left first, while the forms
        // whose visibility was saved still exist. The document is checked because set-up may have
        // failed before making it.
        if (document && document->VRMirror) document->LeaveVRMode();
        TheVRControlForm.Set(nullptr);
        TheSearchForm.Set(nullptr);
        SetToolBarHooks({});
        SetVRFormHooks({});
        ReleaseVRWrapper();
        RegisterFormRow("VRControlForm", savedRow_);
        CurrentSettings.Update([this](CurrentDrawSettings& s) { s = savedSettings_; });
        Keyboard::Init();
        DocumentScene::TearDown();
    }

    // The key is marked down in the shared state just for the length of the call, then cleared, so
    // later steps do not find Enter still held.
    static void PressEnter() {
        Keyboard::KeyState[platform::VK_RETURN] = 0x80;
        HotkeyManager::Instance()->OnKeyDown(platform::VK_RETURN);
        Keyboard::KeyState[platform::VK_RETURN] = 0;
    }

    std::shared_ptr<VRControlForm> form;

private:
    FormRowHooks savedRow_;
    CurrentDrawSettings savedSettings_;
};

TEST_F(VRControlFormRow, VRModeTwiceSavesOnceAndEnterBringsTheDesktopBack) {
    const std::shared_ptr<Control> lighting = AddForm(TheLightingForm, "LightingForm", false);
    // The depth is compared with this starting value, so the test does not depend on what the
    // scene has already saved.
    const std::size_t depth = document->VisibilityDepth();
    PressEnter();
    EXPECT_EQ(document->VisibilityDepth(), depth) << "Enter outside the mirror does nothing";
    EXPECT_FALSE(document->VRMirror);

    // The handler is called directly, which still works the second time, when the form is already
    // hidden. A second save would store the all-hidden state, and one Enter would then bring back
    // nothing. The depth must go d, d + 1, d + 1 and, after Enter, d.
    form->buttonVRMode->click(form->buttonVRMode);
    form->buttonVRMode->click(form->buttonVRMode);
    EXPECT_TRUE(document->VRMirror);
    EXPECT_EQ(document->VisibilityDepth(), depth + 1) << "saved once";
    EXPECT_TRUE(lighting->hidden);
    EXPECT_TRUE(form->hidden) << "every desktop form goes, this one too";

    PressEnter();
    EXPECT_FALSE(document->VRMirror);
    EXPECT_EQ(document->VisibilityDepth(), depth);
    EXPECT_FALSE(lighting->hidden);
    EXPECT_FALSE(form->hidden);
    // With the mirror off there is nothing to restore, and another Enter must not take away a
    // saved state that belongs to someone else.
    PressEnter();
    EXPECT_EQ(document->VisibilityDepth(), depth);
    TheLightingForm.Set(nullptr);
}

TEST_F(VRControlFormRow, LockingAndUnlockingTheClipPlaneOfAMovedSceneGivesItBack) {
    AddSynk(true);
    const std::shared_ptr<BodyArea> area = CurrentBodyArea();
    ASSERT_TRUE(area);
    // glm takes columns: x goes to y and y to minus x, a quarter turn about z. With the shift and
    // the scale of 2 below, a missed or swapped step in the conversion changes the numbers.
    const glm::dmat4 turn = glm::dmat4(glm::dvec4(0, 1, 0, 0), glm::dvec4(-1, 0, 0, 0), glm::dvec4(0, 0, 1, 0),
                                       glm::dvec4(0, 0, 0, 1));
    area->SetSceneTransform(turn, glm::dvec4(30.0, -20.0, 10.0, 1.0), 2.0);
    const glm::dvec4 position(0.25, 0.5, 0.75, 1.0), normal(0.0, 0.0, 1.0, 1.0);
    CurrentSettings.Update([&](CurrentDrawSettings& s) {
        s.ClipPlaneLock = false;
        s.ClipPlanePosition = position;
        s.ClipPlaneNormal = normal;
    });
    // The matrix is read before the lock is pressed, so the expected position comes from the scene
    // as it stood at that moment.
    const glm::dmat4 scene = area->GetSceneMatrix();

    MouseEventArgs click(0, 0, 0);
    form->toggleLockClip->OnLeftClick(click);
    CurrentDrawSettings locked = CurrentSettings.Copy();
    EXPECT_TRUE(locked.ClipPlaneLock);
    // Locking multiplies the position by the inverse of the scene matrix. Unlocking applies the
    // matrix itself, which gives the first position back.
    const glm::dvec4 expected = glm::inverse(scene) * position;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(locked.ClipPlanePosition[i], expected[i], 1e-9) << i;
    // The fourth component of the normal must stay exactly 1. A plain matrix product would mix it
    // with the translation.
    EXPECT_EQ(locked.ClipPlaneNormal.w, 1.0);

    MouseEventArgs again(0, 0, 0);
    form->toggleLockClip->OnLeftClick(again);
    const CurrentDrawSettings unlocked = CurrentSettings.Copy();
    EXPECT_FALSE(unlocked.ClipPlaneLock);
    // Both vectors must survive the round trip. The small tolerance allows for rounding in the
    // inverse and the two products.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(unlocked.ClipPlanePosition[i], position[i], 1e-9) << i;
        EXPECT_NEAR(unlocked.ClipPlaneNormal[i], normal[i], 1e-9) << i;
    }

    // Reset puts the scene back where it started.
    form->buttonResetHMD->click(form->buttonResetHMD);
    EXPECT_EQ(area->GetSceneMatrix(), glm::dmat4(1.0));
}

TEST_F(VRControlFormRow, TheToolBarsVRToggleStartsInStepWithTheForm) {
    ToolBarHooks hooks;
    // The hook is set before the tool bar is made, and the assertion below requires the bar to
    // have its VR button under these conditions.
    hooks.isVRRunning = [] { return true; };
    SetToolBarHooks(hooks);
    const auto toolBar = std::make_shared<SearchForm>("SearchForm", 0, 0, 1280, 20);
    ASSERT_TRUE(toolBar->vrButton);
    TheSearchForm.Set(toolBar);
    // SetUp has already shown the form, yet a new toggle starts unchecked. The sync call closes
    // that gap.
    EXPECT_FALSE(toolBar->vrButton->IsChecked());
    SyncVRToolBarToggle();
    EXPECT_TRUE(toolBar->vrButton->IsChecked()) << "the form is shown at once";
    // Its first click now hides the form rather than "showing" it again.
    MouseEventArgs click(0, 0, 0);
    toolBar->vrButton->OnLeftClick(click);
    EXPECT_TRUE(form->IsHidden());
    // Syncing again reads the hidden form and leaves the toggle off, so it follows the form in
    // both directions.
    SyncVRToolBarToggle();
    EXPECT_FALSE(toolBar->vrButton->IsChecked());
}

}  // namespace

// The shortcuts start-up binds, pressed through the hot-key manager as the
// window passes key-downs to it.
#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/GLDocument.h"
#include "app/shell/StartupHotkeys.h"
#include "app/state/AppState.h"
#include "gl/window/Keyboard.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "support/ChildProcess.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "vr/runtime/VRWrapper.h"
#include "volume/set/VolumeTexture.h"

namespace {

using namespace platform;

// Presses `key` with exactly `modifiers` held, as the key-state table sees
// it when the key-down reaches the manager, and releases everything.
void Press(int key, std::initializer_list<int> modifiers = {}) {
    // The table is cleared first because a key left down by an earlier press would count as a held
    // modifier, and clearing it again at the end keeps this press out of the next one.
    Keyboard::Init();
    // 0x80 is the high bit, which marks a key as down. The modifiers must be in the table before
    // OnKeyDown, since the call itself passes only the key.
    for (int modifier : modifiers) Keyboard::KeyState[std::size_t(modifier)] = 0x80;
    Keyboard::KeyState[std::size_t(key)] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(key);
    Keyboard::Init();
}

// The variable is a plain float, so the store goes through an atomic_ref; other threads may touch
// it at the same time only if they use one too.
void SetEyeSeparation(float value) { std::atomic_ref<float>(GL::EyeSeparation).store(value); }

// Registering before each test also sets the function keys' toggles back, and the separation
// starts at zero, so the values a test expects don't depend on the tests run before it.
class StartupHotkeys : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStartupHotkeys();
        SetEyeSeparation(0.0f);
    }
    void TearDown() override {
        SetEyeSeparation(0.0f);
        Keyboard::Init();
    }
};

struct RecordingWrapper : VRWrapperBase {
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override { ++resets; }
    unsigned GetEyeTexture(int) const override { return 0; }
    std::pair<int, int> GetRenderSize() const override { return {0, 0}; }
    int resets = 0;
};

}  // namespace

// Left adds and Right subtracts: three steps up and one down give 0.03 - 0.01 = 0.02, and three
// more down give -0.01. The comparison allows for rounding, as a hundredth has no exact float
// value.
TEST_F(StartupHotkeys, LeftAndRightStepTheEyeSeparationByAHundredth) {
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_LEFT);
    Press(VK_RIGHT);
    EXPECT_FLOAT_EQ(GL::EyeSeparationNow(), 0.02f);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    Press(VK_RIGHT);
    EXPECT_FLOAT_EQ(GL::EyeSeparationNow(), -0.01f) << "no lower bound";
}

// The comparisons with zero are exact, because a refused press must not touch the value at all.
TEST_F(StartupHotkeys, LeftAndRightHeldTogetherChangeNothingAndModifiersDisableThem) {
    Press(VK_LEFT, {VK_RIGHT});
    EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
}

// VK_F1 is 112, so the offsets 4 and 11 give the logged 116 and 123. A toggle starts off, so a
// first press logs 1 and the second 0. The whole list is compared, so an extra line fails too.
TEST_F(StartupHotkeys, FunctionKeysLogTheirKeyAndAlternatingToggle) {
    testsupport::LogCapture log;
    Press(VK_F1 + 4);
    Press(VK_F1 + 4);
    Press(VK_F1 + 11);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Toggled Function Hotkey: 116, Toggled: 1",
                                                        "Toggled Function Hotkey: 116, Toggled: 0",
                                                        "Toggled Function Hotkey: 123, Toggled: 1"}));
}

// The first press leaves the toggle on; had it survived the second registration, the next press
// would log 0.
TEST_F(StartupHotkeys, RegisteringAgainStartsTheFunctionKeyToggleAgain) {
    Press(VK_F1);
    RegisterStartupHotkeys();
    testsupport::LogCapture log;
    Press(VK_F1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Toggled Function Hotkey: 112, Toggled: 1"}));
}

TEST_F(StartupHotkeys, ShiftEscapeDoesNothingBeforeTheMessageBoxExists) {
    // The child has globals of its own, so what is bound or changed in it doesn't reach the other
    // tests.
    testsupport::InChildProcess([] {
        RegisterStartupHotkeys();
        testsupport::LogCapture log;
        Press(VK_ESCAPE, {VK_SHIFT});
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_TRUE(AppRunning.load());
    });
}

TEST_F(StartupHotkeys, ShiftEscapeAsksToQuitAndTheAnswerDecides) {
    testsupport::InChildProcess([] {
        RegisterStartupHotkeys();
        PrimaryDocument = std::make_shared<GLDocument>();
        TheMessageBoxForm = std::make_shared<MessageBoxForm>();
        Press(VK_ESCAPE);
        EXPECT_FALSE(TheMessageBoxForm->IsShown()) << "Escape alone asks nothing";

        testsupport::LogCapture log;
        Press(VK_ESCAPE, {VK_SHIFT});
        ASSERT_TRUE(TheMessageBoxForm->IsShown());
        EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Quit?");
        EXPECT_EQ(TheMessageBoxForm->GetMessage(), "Are you sure you want to quit?");
        EXPECT_EQ(TheMessageBoxForm->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
        EXPECT_TRUE(log.HasMessage("CAPTION = Quit?"));

        // The key press only opens the question; quitting is decided here, when the answer
        // arrives. "No" comes first because "Yes" clears AppRunning for the rest of the child.
        TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerNo);
        EXPECT_TRUE(log.HasMessage("User Canceled Quitting"));
        EXPECT_TRUE(AppRunning.load());

        Press(VK_ESCAPE, {VK_SHIFT});
        TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerYes);
        EXPECT_TRUE(log.HasMessage("User Selected To Quit"));
        EXPECT_FALSE(AppRunning.load());
    });
}

TEST_F(StartupHotkeys, HomeRecentresVROnlyOnceRegistered) {
    testsupport::InChildProcess([] {
        auto wrapper = std::make_shared<RecordingWrapper>();
        SetVRWrapper(wrapper);
        RegisterStartupHotkeys();
        // The start-up bindings leave Home unbound, so the count stays at 0 until
        // RegisterHomeHotkey.
        Press(VK_HOME);
        EXPECT_EQ(wrapper->resets, 0);
        RegisterHomeHotkey();
        Press(VK_HOME);
        // Fires the Home action without a key; together with the press before it that makes two
        // resets.
        HotkeyManager::Instance()->FireHome();
        EXPECT_EQ(wrapper->resets, 2);
        ReleaseVRWrapper();
    });
}

namespace {

// The using-declaration makes ReplaceScene public, so the test can put a scene in directly.
class HomeSceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

}  // namespace

TEST_F(StartupHotkeys, HomeAfterATwoHandScalePutsTheSceneBack) {
    testsupport::InChildProcess([] {
        testsupport::TestWindow();
        auto wrapper = std::make_shared<RecordingWrapper>();
        SetVRWrapper(wrapper);
        auto synk = std::make_shared<HomeSceneSynk>();
        const std::shared_ptr<BodyArea> area = BodyArea::Make();
        synk->ReplaceScene(area, std::make_shared<VolumeTexture>());
        TheDataSynk.Set(synk);
        // As the hands left it: turned, moved and scaled.
        area->EditSceneTransform([](BodyArea::UniformTransform& scene) {
            // A quarter turn about z: the columns send x to y and y to -x. Rotation, translation
            // and scale all differ from their home values, so a reset that misses one of them
            // fails.
            scene.rotation = glm::dmat4(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
            scene.translation = glm::dvec4(3.0, -2.0, 1.0, 1.0);
            scene.scale = 7.5;
        });
        RegisterHomeHotkey();
        Press(VK_HOME);
        // One press does both jobs: it recentres the headset and resets the scene.
        EXPECT_EQ(wrapper->resets, 1);
        const BodyArea::UniformTransform scene = area->GetSceneTransform();
        // Exact equality holds only if the home values are assigned afresh; undoing the turn and
        // the scale by arithmetic could leave rounding behind.
        EXPECT_EQ(scene.rotation, glm::dmat4(1.0));
        EXPECT_EQ(scene.translation, glm::dvec4(0.0, 0.0, 0.0, 1.0));
        EXPECT_DOUBLE_EQ(scene.scale, 1.0);
        TheDataSynk.Set(nullptr);
        ReleaseVRWrapper();
    });
}

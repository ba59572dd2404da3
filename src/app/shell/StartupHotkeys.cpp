#include "app/shell/StartupHotkeys.h"

#include <atomic>
#include <memory>
#include <string>

#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "app/document/GLDocument.h"
#include "app/state/AppState.h"
#include "foundation/logging/Log.h"
#include "gl/window/Keyboard.h"
#include "gl/window/WindowState.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "vr/runtime/VRWrapper.h"

namespace {

using Info = HotkeyManager::HotkeyInfo;

// Left adds a hundredth, Right takes one away; both held change nothing.
// Stored whole: the tool bar's stereo controls read and write it on the
// mouse input thread.
void StepEyeSeparation(Info&, unsigned int) {
    const int step = (Keyboard::IsKeyHeld(platform::VK_LEFT) ? 1 : 0) - (Keyboard::IsKeyHeld(platform::VK_RIGHT) ? 1 : 0);
    const double separation = double(GL::EyeSeparationNow()) + step / 100.0;
    std::atomic_ref<float>(GL::EyeSeparation).store(float(separation));
}

// The message box exists only once the document has been initialised;
// before that the key does nothing.
void AskToQuit(Info&, unsigned int) {
    const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm;
    const std::shared_ptr<GLDocument> document = PrimaryDocument;
    if (!box || !document) return;
    box->Show("Quit?", "Are you sure you want to quit?", MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo,
              [document](int answer) { document->OnQuitAnswer(answer); });
}

void LogFunctionKey(Info& info, unsigned int count) {
    Log("Toggled Function Hotkey: " + std::to_string(info.key) + ", Toggled: " + std::to_string(count & 1));
}

// The seated pose, then the scene the hands turned, scaled and moved: one
// edit, so a gesture on the input thread at the same moment is not half
// undone.
void RecentreVR(Info&, unsigned int) {
    if (const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper()) wrapper->ResetSeatedPose();
    if (const std::shared_ptr<BodyArea> area = CurrentBodyArea())
        area->EditSceneTransform([](BodyArea::UniformTransform& scene) { scene = BodyArea::UniformTransform{}; });
}

}  // namespace

void RegisterStartupHotkeys() {
    const std::shared_ptr<HotkeyManager> hotkeys = HotkeyManager::Instance();
    hotkeys->Register(platform::VK_LEFT, false, false, false, StepEyeSeparation);
    hotkeys->Register(platform::VK_RIGHT, false, false, false, StepEyeSeparation);
    hotkeys->Register(platform::VK_ESCAPE, false, true, false, AskToQuit);
    for (int key = platform::VK_F1; key < platform::VK_F1 + 12; ++key)
        hotkeys->Register(key, false, false, false, LogFunctionKey);
}

void RegisterHomeHotkey() { HotkeyManager::Instance()->Register(platform::VK_HOME, false, false, false, RecentreVR); }

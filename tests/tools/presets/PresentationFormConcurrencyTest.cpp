// The presentation form driven from the threads that reach it in the
// program at once: create and delete (mouse input thread), function keys
// through the hot-key manager (main thread), review-list imports (OpenGL
// worker), re-shows that apply presets (game pad, VR), and render drains
// whose tasks re-show and save. The hot-key manager runs a key's handler
// under its own lock, and a post waits for a running drain: a form that
// registered keys, applied or posted under its own locks would hang here.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/DataSynkFixture.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/CurrentDrawSettings.h"
#include "gl/window/Keyboard.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "tools/presets/PresentationForm.h"
#include "volume/elements/Element.h"
#include "volume/presentation/PresentationSettingsList.h"

namespace {

using platform::VK_F1;

// Long enough for a slow sanitizer build, short enough that a hang fails
// the run instead of stalling it.
constexpr auto Deadline = std::chrono::minutes(3);
constexpr int Rounds = 150;

class PresentationFormConcurrency : public synktest::DataSynkFixture {
protected:
    void SetUp() override {
        DataSynkFixture::SetUp();
        NoSaveFiles = true;
        DataSynk::PresetSavingEnabled = true;
        Keyboard::Init();
        { const PresentationSettingsAccess list; list->clear(); }
        synk->LoadBodyArea(1, 0, -1);
        RunStructureLoad();
        RenderTaskQueue::RunAll();
        CurrentBodyAreaNumber = 1;
        form = std::make_shared<PresentationForm>("PresentationForm", 130, 0, 400, 100);
        document->AddChild(form);
    }
    void TearDown() override {
        document->ClearChildren();
        form.reset();
        RenderTaskQueue::RunAll();
        { const PresentationSettingsAccess list; list->clear(); }
        NoSaveFiles = false;
        DataSynk::PresetSavingEnabled = true;
        TransitionSeconds = 5.0f;
        Keyboard::Init();
        DataSynkFixture::TearDown();
    }

    std::shared_ptr<PresentationForm> form;
};

}  // namespace

TEST_F(PresentationFormConcurrency, FourThreadsAndTheDrainsNeitherHangNorBreakTheList) {
    const std::set<std::int32_t> uids = synktest::MeshedStructures(1);
    ASSERT_GE(uids.size(), 2u);
    const std::string reviewPath = (scope.Path() / "round.QA").string();
    std::ofstream(reviewPath) << "1 " << *uids.begin() << " 3\n1 " << *uids.rbegin() << " 4\n";
    const String review = WorkingDirectory + "\\round.QA";
    for (int key = VK_F1; key < VK_F1 + 12; ++key) Keyboard::KeyState[std::size_t(key)] = 0x80;
    // A first set of keys, so the key thread has handlers from the start.
    for (int i = 0; i < 4; ++i) form->CreatePreset();

    std::atomic<int> running{4};
    const auto worker = [&running](auto body) {
        return std::thread([&running, body] {
            for (int round = 0; round < Rounds; ++round) body(round);
            --running;
        });
    };
    std::vector<std::thread> threads;
    threads.push_back(worker([this](int round) {
        if (round % 3 == 2)
            form->DeletePreset();
        else
            form->CreatePreset();
    }));
    threads.push_back(worker([](int round) { HotkeyManager::Instance()->OnKeyDown(VK_F1 + round % 12); }));
    threads.push_back(worker([this, review](int round) {
        if (round % 10 == 0) form->OnFilesDropped({review});
    }));
    threads.push_back(worker([this](int round) {
        if (round % 2 == 0)
            form->NextPreset();
        else
            form->ShowCurrentPreset();
        form->OnHotkeyChanged(String(VK_F1 + round % 12));
    }));

    // The watchdog ends the run when the threads, the main one included,
    // have not finished by the deadline: a deadlock fails, it does not stall.
    std::mutex doneLock;
    std::condition_variable doneChanged;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock hold(doneLock);
        if (doneChanged.wait_for(hold, Deadline, [&] { return done; })) return;
        std::fprintf(stderr, "The presentation form's threads hang: %d workers still running\n", running.load());
        std::fflush(stderr);
        std::_Exit(1);
    });

    // The main thread drains as the program's frames do; a drain's re-show
    // takes the form's lock and applies while other threads wait to post.
    while (running > 0) {
        RenderTaskQueue::Post([this] { form->ShowCurrentPreset(); }, "PresentationSettingsLoaded()");
        RenderTaskQueue::RunAll();
        CurrentDrawSettings::Interpolate(0.01f);
        form->OnUpdate();
    }
    for (std::thread& thread : threads) thread.join();
    RenderTaskQueue::RunAll();
    {
        const std::lock_guard hold(doneLock);
        done = true;
    }
    doneChanged.notify_one();
    watchdog.join();

    // Keys assigned through the form stay unique; every preset has a title.
    const PresentationSettingsAccess list;
    std::set<int> keys;
    for (const PresentationSetting& preset : *list) {
        EXPECT_FALSE(preset.Title.empty());
        if (preset.Hotkey != 0) {
            EXPECT_TRUE(keys.insert(preset.Hotkey).second) << preset.Hotkey;
        }
        EXPECT_TRUE(preset.Hotkey == 0 || (preset.Hotkey >= VK_F1 && preset.Hotkey < VK_F1 + 12)) << preset.Hotkey;
    }
    EXPECT_FALSE(DataSynk::PresetSavingEnabled.load()) << "the imports ran";
}

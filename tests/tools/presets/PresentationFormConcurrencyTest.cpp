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

// Ends the process when it is not dismissed by the deadline: a deadlock
// fails the run instead of stalling it, whichever threads it caught.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread_([this, what] {
              std::unique_lock hold(lock_);
              if (changed_.wait_for(hold, Deadline, [this] { return dismissed_; })) return;
              std::fprintf(stderr, "Hang: %s\n", what);
              std::fflush(stderr);
              std::_Exit(1);
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard hold(lock_);
            dismissed_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool dismissed_ = false;
    std::thread thread_;
};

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

    const Watchdog watchdog("the form's threads and the drains");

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

// A function key's handler runs under the hot-key manager's lock. Here it
// waits until a create on another thread has chosen its key, then recalls
// a preset: a create that registered its key while still holding the list
// (or the form) would wait for the manager's lock while the handler waits
// for the list, and neither would return.
TEST_F(PresentationFormConcurrency, AKeyHandlerRecallingWhileACreateRegistersItsKeyDoesNotDeadlock) {
    const Watchdog watchdog("a key handler against a create");
    constexpr int HeldKey = VK_F1 + 20;
    Keyboard::KeyState[std::size_t(HeldKey)] = 0x80;
    std::atomic<bool> inHandler{false};
    HotkeyManager::Instance()->Register(HeldKey, false, false, false, [&](HotkeyManager::HotkeyInfo&, unsigned int) {
        inHandler = true;
        while (form->NextHotkeyNumber.load() == 0) std::this_thread::yield();
        HotkeyManager::HotkeyInfo f1{VK_F1};
        form->OnHotkey(f1, 1);
    });
    std::thread keys([] { HotkeyManager::Instance()->OnKeyDown(HeldKey); });
    while (!inHandler) std::this_thread::yield();
    std::thread create([this] { form->CreatePreset(); });
    keys.join();
    create.join();
    HotkeyManager::Instance()->Register(HeldKey, false, false, false, {});

    const PresentationSettingsAccess list;
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].Hotkey, VK_F1);
    EXPECT_EQ(form->CurrentIndex.load(), 0u);
}

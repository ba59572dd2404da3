// Volumes added from other threads while the main thread drains render tasks
// that take the set's list lock, and presentations applied meanwhile: no
// deadlock (the set posts only after releasing its locks), every posted task
// runs, and the list ends whole.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "support/ChildProcess.h"
#include "support/Watchdog.h"
#include "volume/set/VolumeTexture.h"

namespace {

// A volume that holds the adding thread inside the set's list lock for a
// moment (its histogram step runs there), so that the main thread's drain
// reaches the list lock while an add is under way.
class SlowVolume : public BasicVolumeTexture {
public:
    explicit SlowVolume(const String& name) : BasicVolumeTexture(String()) {
        this->name = name;
        SetKeptHash("HASH-" + name);
    }
    void UpdateHistogram() override { std::this_thread::sleep_for(std::chrono::microseconds(300)); }
};

TEST(VolumeSetThreads, AddingWhileTheMainThreadDrainsListTasksNeverDeadlocks) {
    testsupport::InChildProcess([] {
        testsupport::Watchdog watchdog(std::chrono::seconds(30));
        constexpr int AddsPerThread = 150;
        auto set = std::make_shared<VolumeTexture>();
        std::atomic<int> finished{0};
        std::atomic<int> listTasksRun{0};
        std::atomic<int> modifiedEmitted{0};
        const auto connection = VolumeTexture::TexturesModifiedSignal().connect([&] { ++modifiedEmitted; });

        // Two loading threads add (and some of them reorder and remove).
        std::vector<std::thread> adders;
        for (int t = 0; t < 2; ++t)
            adders.emplace_back([&, t] {
                for (int i = 0; i < AddsPerThread; ++i) {
                    const auto volume = std::make_shared<SlowVolume>(String::Format("T%d-%d", t, i));
                    set->AddVolume(volume);
                    if (i % 10 == 0) set->MoveUp(volume);
                    if (i % 25 == 0) set->RemoveVolume(volume);
                }
                ++finished;
            });
        // A form recalls presentations meanwhile.
        std::thread presenter([&] {
            VolumeTextureStatus status;
            status.TextureSettings.push_back(TextureSetting{String("HASH-T0-3"), false, 0.1f, 0.9f, 0.2f, 0.8f, {}});
            while (finished < 2) {
                set->ApplyStatus(status);
                VolumeTextureStatus captured;
                VolumeTexture::GetStatus(set, captured);
            }
        });

        // The main thread: each frame posts a task that takes the list lock
        // and drains the queue, as the GUI draw does.
        while (finished < 2) {
            RenderTaskQueue::Post(
                [&] {
                    static_cast<void>(set->GetHash());
                    static_cast<void>(set->GetCount());
                    ++listTasksRun;
                },
                "ReadSet");
            RenderTaskQueue::RunAll();
            set->BlendWindows(0.01f);
        }
        for (auto& adder : adders) adder.join();
        presenter.join();
        RenderTaskQueue::RunAll();

        const int removedPerThread = (AddsPerThread + 24) / 25;
        EXPECT_EQ(set->GetCount(), std::uint64_t(2 * (AddsPerThread - removedPerThread)));
        EXPECT_GT(listTasksRun.load(), 0);
        EXPECT_GE(modifiedEmitted.load(), 2 * AddsPerThread) << "every add's modified task ran";
        EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
        connection.disconnect();
    });
}

}  // namespace

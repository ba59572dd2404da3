// The VR runtime on a machine without one, and the process's wrapper pointer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "vr/runtime/VRWrapper.h"

TEST(VRRuntime, NoHeadsetIsEverAvailableAndTheWrapperNeverComesUp) {
    EXPECT_FALSE(IsVRAvailable());
    SteamVRWrapper wrapper;
    EXPECT_FALSE(wrapper.SetupContext());
    EXPECT_FALSE(wrapper.RenderFrame());
    wrapper.Shutdown();
}

TEST(VRRuntime, ReadersOnOtherThreadsSeeTheWrapperOrNothing) {
    ASSERT_EQ(GetVRWrapper(), nullptr);
    const auto wrapper = std::make_shared<SteamVRWrapper>();
    std::atomic<bool> stop{false};
    std::atomic<int> seen{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i)
        readers.emplace_back([&] {
            while (!stop) {
                const std::shared_ptr<VRWrapperBase> copy = GetVRWrapper();
                if (copy) {
                    EXPECT_EQ(copy, wrapper);
                    ++seen;
                }
            }
        });
    for (int i = 0; i < 200; ++i) {
        SetVRWrapper(wrapper);
        ReleaseVRWrapper();
    }
    SetVRWrapper(wrapper);
    while (seen == 0) std::this_thread::yield();
    stop = true;
    for (std::thread& reader : readers) reader.join();
    ReleaseVRWrapper();
    EXPECT_EQ(GetVRWrapper(), nullptr);
    EXPECT_EQ(wrapper.use_count(), 1);
}

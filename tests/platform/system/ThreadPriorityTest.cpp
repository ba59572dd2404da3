// The encoder's thread gives way to the drawing: its own priority drops,
// the rest of the process keeps its own.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/system/ThreadPriority.h"

namespace {

int NicenessOfThisThread() { return ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))); }

TEST(ThreadPriority, OnlyTheCallingThreadIsLowered) {
    const int before = NicenessOfThisThread();
    int lowered = before;
    bool done = false;
    std::thread background([&] {
        done = platform::LowerThisThreadsPriority();
        lowered = NicenessOfThisThread();
    });
    background.join();
    ASSERT_TRUE(done);
    // A thread already below the usual priority (a test run under `nice`)
    // is not raised.
    EXPECT_GE(lowered, before);
    if (before == 0) EXPECT_GT(lowered, 0);
    EXPECT_EQ(NicenessOfThisThread(), before) << "the caller's thread alone";
}

}  // namespace

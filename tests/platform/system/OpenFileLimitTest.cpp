// The open-file limit is lifted to the hard limit, and files can then be
// opened past the soft limit the process started with.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <fcntl.h>

#include <vector>

#include "platform/system/OpenFileLimit.h"

namespace {

// Lowers the process's soft limit on open files, has RaiseOpenFileLimit lift it, and then opens
// more files than the low limit allowed. The limit belongs to the whole process, so the fixture
// saves it first and afterwards closes the opened files and puts it back.
class OpenFileLimit : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0); }
    void TearDown() override {
        for (int fd : opened) close(fd);
        setrlimit(RLIMIT_NOFILE, &original);
    }
    rlimit original{};
    std::vector<int> opened;
};

TEST_F(OpenFileLimit, ALowSoftLimitIsLiftedSoMoreFilesOpen) {
    constexpr rlim_t low = 64;
    if (original.rlim_max != RLIM_INFINITY && original.rlim_max < 2 * low)
        GTEST_SKIP() << "the hard limit leaves no room above " << low;
    // Only the soft limit changes; an unprivileged process could not raise a lowered hard limit
    // again.
    rlimit lowered = original;
    lowered.rlim_cur = low;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);

    const std::uint64_t now = platform::RaiseOpenFileLimit();
    rlimit after{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &after), 0);
    EXPECT_EQ(after.rlim_cur, original.rlim_max);
    EXPECT_EQ(now, original.rlim_max == RLIM_INFINITY ? UINT64_MAX : std::uint64_t(original.rlim_max));

    // Opens 80 files, 16 more than the lowered limit of 64.
    for (rlim_t i = 0; i < low + 16; ++i) {
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << "file " << i << " did not open";
        opened.push_back(fd);
    }
}

}  // namespace

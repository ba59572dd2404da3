// The machine's identity: its UUID's sources in order, the root volume's id
// and the system's name.
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/system/MachineIdentity.h"

namespace {

namespace fs = std::filesystem;

// Checks what identifies the machine: its UUID, the root volume's id and the system's name. The
// UUID tests write small source files into a folder of their own and pass both paths to
// ReadComputerUuid, so the real machine's files play no part. The other two tests ask the system
// directly and expect the same answer.
class ComputerUuid : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        folder_ = fs::current_path() / ("uuid-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before its path is returned.
        std::ofstream(folder_ / name, std::ios::binary) << text;
        return (folder_ / name).string();
    }
    std::string Missing() const { return (folder_ / "missing").string(); }

    fs::path folder_;
};

TEST_F(ComputerUuid, FirmwareUuidComesFirst) {
    EXPECT_EQ(platform::ReadComputerUuid(Write("product", "4c4c4544-0038-3010-8052-b3c04f4d4d32\n"),
                                         Write("machine", "3d1219c7c4c5404aaa1f6d2a48adfda4\n")),
              "4c4c4544-0038-3010-8052-b3c04f4d4d32");
}

TEST_F(ComputerUuid, MachineIdStandsInWhenTheFirmwareUuidCannotBeRead) {
    EXPECT_EQ(platform::ReadComputerUuid(Missing(), Write("machine", "3d1219c7c4c5404aaa1f6d2a48adfda4\n")),
              "3d1219c7c4c5404aaa1f6d2a48adfda4");
    // An empty firmware file counts like an unreadable one, and the machine id is used.
    EXPECT_EQ(platform::ReadComputerUuid(Write("empty", ""), Write("machine", "abc\n")), "abc");
}

TEST_F(ComputerUuid, NeitherSourceGivesTheEmptyText) {
    EXPECT_EQ(platform::ReadComputerUuid(Missing(), Missing()), "");
}

TEST_F(ComputerUuid, OnlyTheFirstLineIsReadAndALongOneIsCut) {
    EXPECT_EQ(platform::ReadComputerUuid(Write("two", "first\nsecond\n"), Missing()), "first");
    // Of 100000 characters without a line feed, 128 are kept.
    EXPECT_EQ(platform::ReadComputerUuid(Write("long", std::string(100000, 'u')), Missing()).size(), 128u);
}

TEST(RootFileSystemId, IsTheIdOfSlash) {
    struct statvfs info {};
    ASSERT_EQ(statvfs("/", &info), 0);
    EXPECT_EQ(platform::ReadRootFileSystemId(), std::uint64_t(info.f_fsid));
}

TEST(OperatingSystemName, IsKernelNameReleaseAndMachine) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(platform::ReadOperatingSystemName(),
              std::string(name.sysname) + " " + name.release + " " + name.machine);
}

}  // namespace

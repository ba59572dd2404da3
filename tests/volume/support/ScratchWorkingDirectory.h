#pragma once
// The working directory pointed at a fresh folder of the running test for as
// long as the object lives, so that the mask files of one test never meet
// another's. The folder goes afterwards, also when a test made its
// "Alignments" folder read-only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/files/File.h"

namespace testvolumes {

class ScratchWorkingDirectory {
public:
    explicit ScratchWorkingDirectory(const std::string& prefix) : saved_(WorkingDirectory) {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = std::filesystem::current_path() /
                  (prefix + "-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        WorkingDirectory = folder_.string();
    }
    ~ScratchWorkingDirectory() {
        WorkingDirectory = saved_;
        std::error_code error;
        std::filesystem::permissions(folder_ / "Alignments", std::filesystem::perms::all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(folder_, error);
    }
    ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
    ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    String saved_;
    std::filesystem::path folder_;
};

}  // namespace testvolumes

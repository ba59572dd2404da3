#pragma once
// A fresh folder as the program's working directory for one test: made below
// the test program's own working directory, named after the test and the
// process, set as WorkingDirectory, and removed with everything in it when
// the scope ends (WorkingDirectory then reads as before), also when a test
// made a folder in it read-only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/files/File.h"
#include "foundation/text/String.h"

namespace testsupport {

class WorkingDirectoryScope {
public:
    WorkingDirectoryScope() : saved_(WorkingDirectory) {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        path_ = std::filesystem::absolute("work-" + name + "-" + std::to_string(getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        WorkingDirectory = path_.string();
    }
    ~WorkingDirectoryScope() {
        WorkingDirectory = saved_;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory(error))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, error);
        error.clear();
        std::filesystem::remove_all(path_, error);
    }
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // A file or folder below the working directory, in native form.
    std::filesystem::path Native(const std::string& relative) const { return path_ / relative; }
    // Writes text to a file below the working directory, making its folders.
    void WriteText(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = Native(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

private:
    String saved_;
    std::filesystem::path path_;
};

}  // namespace testsupport

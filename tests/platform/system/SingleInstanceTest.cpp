// One viewer per user: the lock file's place and who may take it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/system/SingleInstance.h"

namespace {

namespace fs = std::filesystem;

// $XDG_RUNTIME_DIR for the length of one test.
class RuntimeFolder {
public:
    // Null and "" are different cases here: null removes the variable, while "" leaves it set but
    // empty.
    explicit RuntimeFolder(const char* value) {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        if (value)
            setenv("XDG_RUNTIME_DIR", value, 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    ~RuntimeFolder() {
        // An empty saved_ stands both for a variable that was unset and for one set to "", so
        // either comes back as unset.
        if (saved_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

// Whether a child process can take the lock while this process runs.
bool ChildTakesLock(const std::string& name) {
    // The child leaves through _exit, which skips the exit handlers and static destructors copied
    // from the test process. Its exit code is the only thing passed back: 0 for a lock taken, 1
    // for a refusal.
    const pid_t child = fork();
    if (child == 0) _exit(platform::TakeSingleInstanceLock(name) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as not having taken the lock.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(SingleInstance, TheLockLivesInTheRuntimeFolderElseInTheTemporaryFolderWithTheUserId) {
    const fs::path runtime = fs::absolute("runtime-place");
    {
        RuntimeFolder folder(runtime.c_str());
        EXPECT_EQ(platform::SingleInstanceLockPath("Velkora Viewer"), (runtime / "Velkora Viewer.lock").string());
    }
    // The cast gives both entries the same type; a bare nullptr beside "" would leave the list's
    // element type undeduced.
    for (const char* none : {static_cast<const char*>(nullptr), ""}) {
        RuntimeFolder folder(none);
        const fs::path path = platform::SingleInstanceLockPath("Velkora Viewer");
        // The user id keeps the names apart where several users share one temporary folder.
        EXPECT_EQ(path.filename().string(), "Velkora Viewer " + std::to_string(getuid()) + ".lock");
        EXPECT_EQ(path.parent_path(), fs::temp_directory_path());
    }
}

TEST(SingleInstance, OnlyTheFirstTakerHoldsTheLockUntilItEnds) {
    // The process id gives each running test process a folder of its own.
    const fs::path runtime = fs::absolute("runtime-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    RuntimeFolder folder(runtime.c_str());

    // Both child calls must come before this process takes "Viewer A": from then on it keeps the
    // lock, and each child would be refused.
    EXPECT_TRUE(ChildTakesLock("Viewer A")) << "a process that ended let it go";
    EXPECT_TRUE(ChildTakesLock("Viewer A"));
    ASSERT_TRUE(platform::TakeSingleInstanceLock("Viewer A"));
    EXPECT_FALSE(ChildTakesLock("Viewer A"));
    EXPECT_FALSE(platform::TakeSingleInstanceLock("Viewer A")) << "not twice in one process either";
    EXPECT_TRUE(ChildTakesLock("Viewer B")) << "another name is another lock";
    fs::remove_all(runtime);
}

TEST(SingleInstance, AnUnusableLockFolderIsNoProofOfAnotherViewer) {
    RuntimeFolder folder("/nonexistent folder for the lock");
    EXPECT_TRUE(platform::TakeSingleInstanceLock("Velkora Viewer"));
}

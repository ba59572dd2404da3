#pragma once
// A save cut short as a program killed in the middle of it: the writer runs
// in a forked copy of the test that ends the moment the new file's
// temporary is complete, before it takes the old file's name. What the test
// then finds on disc is what the user finds after such a kill.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "foundation/files/FileReplacement.h"

namespace testsupport {

// Exit code of the copy that reached the rename.
inline constexpr int KilledBeforeRenameCode = 9;

// Runs `save` in a forked copy of the process (the same files, the same
// settings in memory) stopped before its rename. Fails the test when the
// copy ended otherwise: the save never reached a replacing write.
inline void SaveKilledBeforeRename(const std::function<void()>& save) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetReplacementStopForTesting([](const String&) { std::_Exit(KilledBeforeRenameCode); });
        save();
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KilledBeforeRenameCode)
        << "the save never reached its rename (status " << status << ")";
}

}  // namespace testsupport

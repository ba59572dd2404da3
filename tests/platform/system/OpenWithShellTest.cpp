// Opening a path in the default program: a recording xdg-open placed first
// on PATH shows what reached it (every text exactly one argument, unchanged,
// no shell in between) and its process is reaped once it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/OpenWithShell.h"
#include "support/RecordingXdgOpen.h"
#include "support/Waiting.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RecordingXdgOpen;
using testsupport::WaitUntil;
using namespace std::chrono_literals;

// The file's bytes; what could be read when it ends or goes meanwhile (a
// process's /proc files fail to read once it is gone).
std::string ReadFile(const fs::path& path) {
    std::string text;
    if (std::FILE* const file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
        std::fclose(file);
    }
    return text;
}

// The state letter of /proc/<pid>/stat ('Z' for a zombie); 0 when the
// process no longer exists.
char ProcessState(int pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

// The processes whose parent is this one, zombies included.
std::vector<int> OurChildren() {
    std::vector<int> children;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile(entry.path() / "stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // ") S 1234 ...": the state, then the parent's id.
        if (std::atoi(stat.c_str() + close + 4) == ::getpid()) children.push_back(std::stoi(name));
    }
    return children;
}

TEST(OpenWithShell, EveryTextReachesXdgOpenAsExactlyOneArgumentUnchanged) {
    RecordingXdgOpen xdgOpen;
    const std::string ran = (xdgOpen.Folder() / "ran").string();
    const std::vector<std::string> texts = {
        "/home/user/Viewer/Vumo/SaveFiles/report.pdf",
        "/home/user/my reports/two  blanks .pdf",
        "it's \"quoted\" 'twice'",
        "a;b; echo c",
        "$(x)",
        "$(touch " + ran + ")",
        "`touch " + ran + "`",
        "https://www.example.org/search?q=liver lobe&lang=en#top",
        "C:\\Viewer\\Vumo\\SaveFiles\\mesh.stl",
        "line\nbreak|pipe>redirect*",
        "-n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const RecordingXdgOpen::Call call = xdgOpen.Record([&] { platform::OpenWithShell(text); });
        if (call.pid == 0) {
            ADD_FAILURE() << "xdg-open was not started";
            continue;
        }
        EXPECT_EQ(call.arguments, std::vector<std::string>{text});
    }
    EXPECT_FALSE(fs::exists(ran)) << "a shell ran the command inside a path";
}

TEST(OpenWithShell, TheEndedProgramIsReapedSoNoZombieStays) {
    RecordingXdgOpen xdgOpen;
    const RecordingXdgOpen::Call call = xdgOpen.Record([] { platform::OpenWithShell("/tmp/page.html"); });
    ASSERT_NE(call.pid, 0);
    EXPECT_TRUE(WaitUntil([&] { return ProcessState(call.pid) == 0; }))
        << "process " << call.pid << " is still there in state " << ProcessState(call.pid);
    EXPECT_TRUE(OurChildren().empty());
}

TEST(OpenWithShell, WithoutXdgOpenNothingIsLeftAndNothingIsReported) {
    ASSERT_TRUE(WaitUntil([] { return OurChildren().empty(); })) << "a child of an earlier test is still there";
    const char* path = std::getenv("PATH");
    const std::string saved = path ? path : "";
    const fs::path empty = fs::absolute("open-with-shell-empty-" + std::to_string(::getpid()));
    fs::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    platform::OpenWithShell("/tmp/page.html");
    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(empty);
    EXPECT_TRUE(OurChildren().empty());
}

}  // namespace

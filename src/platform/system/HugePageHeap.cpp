/*
 * Restarts the process from its own executable after adding the large-page wish to the
 * environment. TunablesWithHugePageHeap decides whether a restart is needed: once the tunable is
 * present it returns none, which keeps the restarted process from restarting forever. A successful
 * execv does not return, so the lines after it run only on failure and put the environment back.
 */
#include "platform/system/HugePageHeap.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

constexpr const char* TunablesVariable = "GLIBC_TUNABLES";
constexpr const char* HugePageTunable = "glibc.malloc.hugetlb";

// The arguments the process was started with, as the system keeps them:
// each ended by a zero byte.
std::vector<std::string> CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string::size_type start = 0;
    // Two zero bytes in a row yield an empty argument, which is kept so that later arguments hold
    // their positions.
    for (std::string::size_type end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(bytes.substr(start, end - start));
    return arguments;
}

}  // namespace

std::optional<std::string> TunablesWithHugePageHeap(const std::string& tunables) {
    if (tunables.find(HugePageTunable) != std::string::npos) return std::nullopt;
    const std::string wish = std::string(HugePageTunable) + "=1";
    // Tunables are separated by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    return tunables.empty() ? wish : tunables + ":" + wish;
}

void StartWithHugePageHeap() {
    const char* current = std::getenv(TunablesVariable);
    // Copied because the setenv below may invalidate the pointer from getenv.
    const std::string before = current ? current : "";
    const std::optional<std::string> tunables = TunablesWithHugePageHeap(before);
    if (!tunables) return;
    std::vector<std::string> arguments = CommandLine();
    if (arguments.empty()) return;
    std::vector<char*> argv;
    // These pointers lead into `arguments`, which must stay unchanged until execv.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    setenv(TunablesVariable, tunables->c_str(), 1);
    execv("/proc/self/exe", argv.data());
    // Still here: the restart failed, and the process runs on as it started.
    if (current)
        setenv(TunablesVariable, before.c_str(), 1);
    else
        unsetenv(TunablesVariable);
}

}  // namespace platform

#include "support/PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace testsupport {

namespace {

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "No X server of this test's own: %s\n", why.c_str());
    std::exit(2);
}

// The display number Xvfb writes to its -displayfd once it accepts
// connections; empty when it ended or said nothing within a minute.
std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    while (::poll(&wait, 1, 60000) > 0) {
        char c = 0;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        number.push_back(c);
    }
    return number;
}

}  // namespace

void StartPrivateXServerIfAsked() {
    const char* asked = std::getenv(kPrivateXServerVariable);
    if (!asked || !*asked) return;
    // Programs and death-test children this process starts use its server
    // rather than starting one each.
    unsetenv(kPrivateXServerVariable);

    int ready[2];
    if (::pipe(ready) != 0) Fail("no pipe");
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) Fail("no fork");
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(1);
        ::close(ready[0]);
        if (ready[1] != 3) {
            ::dup2(ready[1], 3);
            ::close(ready[1]);
        }
        // The server's own chatter would bury the test's output.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        char* const argv[] = {const_cast<char*>("Xvfb"), const_cast<char*>("-displayfd"), const_cast<char*>("3"),
                              const_cast<char*>("-screen"), const_cast<char*>("0"),
                              const_cast<char*>("1920x1080x24"), const_cast<char*>("+extension"),
                              const_cast<char*>("GLX"), const_cast<char*>("-nolisten"), const_cast<char*>("tcp"),
                              const_cast<char*>("-noreset"), nullptr};
        ::execvp("Xvfb", argv);
        ::_exit(127);
    }
    ::close(ready[1]);
    const std::string number = ReadDisplayNumber(ready[0]);
    ::close(ready[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        Fail("Xvfb did not start");
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

}  // namespace testsupport

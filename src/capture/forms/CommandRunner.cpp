#include "capture/forms/CommandRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <cerrno>
#include <csignal>
#include <functional>
#include <system_error>

#include "foundation/logging/Log.h"
#include "platform/files/Descriptor.h"

extern char** environ;

namespace {

using platform::Descriptor;

constexpr std::size_t kReadBlock = 4096;

// The spawn settings as one owner, so that every exit path destroys them.
struct SpawnSettings {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSettings(int writeEnd) {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, writeEnd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, writeEnd, STDERR_FILENO);
        // Sockets and files other threads open without close-on-exec
        // would otherwise live on in the program.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);

        // The viewer ignores SIGPIPE for its sockets and may block signals
        // on this thread; the program expects neither.
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

// Collects the child's status; only this child, so that the children other
// code waits for are left to it.
int WaitForExit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

String CommandText(const String& program, const std::vector<String>& arguments) {
    String text = program;
    for (const String& argument : arguments) text += " " + argument;
    return text;
}

CommandRunner::CommandRunner(const String& program, const std::vector<String>& arguments) {
    Log("Running command: " + CommandText(program, arguments));
    int ends[2];
    // Close-on-exec, so that programs other threads start meanwhile do not
    // hold the write end and the read below sees its end.
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    Descriptor readEnd(ends[0]), writeEnd(ends[1]);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const String& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    int failed = 0;
    {
        SpawnSettings settings(writeEnd.Get());
        failed = posix_spawnp(&child, program.c_str(), &settings.actions, &settings.attributes, argv.data(), environ);
    }
    if (failed != 0) throw std::system_error(failed, std::generic_category(), "Cannot start " + program);
    writeEnd.Close();

    boost::asio::io_context context;
    boost::asio::posix::stream_descriptor pipe(context, readEnd.Release());
    std::array<char, kReadBlock> block;
    std::function<void()> readNext;
    readNext = [&] {
        pipe.async_read_some(boost::asio::buffer(block), [&](const boost::system::error_code& error, std::size_t got) {
            if (got > 0) {
                std::lock_guard hold(lock_);
                output_.append(block.data(), got);
            }
            if (error) {
                Log("Output pipe: " + String(error.message()));
                return;
            }
            readNext();
        });
    };
    readNext();
    try {
        context.run();
    } catch (const boost::system::system_error& error) {
        // The program must not outlive a runner that stopped listening.
        ::kill(child, SIGKILL);
        WaitForExit(child);
        throw std::system_error(error.code().value(), std::generic_category(), "Reading the output of " + program);
    }
    exitCode_ = WaitForExit(child);
}

String CommandRunner::CopyOutput() const {
    std::lock_guard hold(lock_);
    return output_;
}

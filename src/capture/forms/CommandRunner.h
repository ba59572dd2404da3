#pragma once
// Runs one external program to its end and gathers everything it writes to
// its standard output and standard error, in arrival order and unchanged.
// The constructor does the whole job: it returns once the program has ended
// and its output has been read to the end, so it blocks its thread for the
// program's life.
//
// The program gets its arguments as a vector, never through a shell, so
// quotes, blanks and "$(...)" in them arrive unchanged. It starts with
// standard input from /dev/null, standard output and error on one pipe,
// SIGPIPE at its default, no blocked signals, and no descriptor of ours
// besides 0 to 2.
#include <mutex>
#include <vector>

#include "foundation/text/String.h"

class CommandRunner {
public:
    // `program` is a path, or a name looked up on PATH. Throws
    // std::system_error when the program cannot be started (nothing is
    // logged then but "Running command: ") or when reading fails.
    CommandRunner(const String& program, const std::vector<String>& arguments);
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Guards the output for readers on other threads.
    std::mutex& Lock() const { return lock_; }
    // Everything read from the pipe; read under Lock().
    const String& Output() const { return output_; }
    // A copy of the output, taken under the lock.
    String CopyOutput() const;
    // The program's exit status, or -1 when a signal ended it.
    int ExitCode() const { return exitCode_; }

private:
    mutable std::mutex lock_;
    String output_;
    int exitCode_ = -1;
};

// The command as it is shown in the log: the program and its arguments
// separated by blanks.
String CommandText(const String& program, const std::vector<String>& arguments);

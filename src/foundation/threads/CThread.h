#pragma once
// Base class of the long-lived service threads that are objects: a subclass
// supplies the body as Run, the base starts, waits for, queries and stops the
// thread. Start, Stop, Wait and GetExitCode are called by the owning thread.
//
// A thread cannot be killed safely here, so Stop(true) on a running body sets
// the stop flag and lets go of the thread: a body that can run for long
// returns once StopRequested() turns true, and a subclass unblocks any wait
// of its body (a socket, say) when it stops it. A body let go of still runs
// on this object, so the object never ends before its bodies do: destruction
// asks every body still running to end and waits until each has returned.
// A subclass's part of the object ends with its own destructor, before the
// base destructor runs; so a subclass whose body uses its own members calls
// StopAndWait first in its destructor. The base's wait alone only keeps a
// body from running on freed memory.
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CThread {
public:
    // Exit code of a thread whose body has not returned.
    static constexpr std::uint32_t kStillActive = 259;
    // Results of Wait.
    static constexpr std::uint32_t kWaitEnded = 0;
    static constexpr std::uint32_t kWaitTimeout = 258;
    static constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
    // Wait time without limit.
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

    CThread();
    // StopAndWait: returns once no body runs on this object any more.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts a thread that runs Run(parameter); returns 0, or the system's
    // error code when no thread could be created. A thread already held is
    // let go of, not stopped.
    [[nodiscard]] virtual int Start(std::uint64_t parameter);
    // Reads the exit code (kStillActive while the body runs); with `terminate`
    // a running body is asked to end (StopRequested). Then lets go of the
    // thread and clears the running flag. Returns the exit code read.
    virtual std::uint32_t Stop(bool terminate);
    // kWaitEnded once the body has returned, kWaitTimeout when `milliseconds`
    // ran out first, kWaitFailed when no thread is held.
    virtual std::uint32_t Wait(std::uint32_t milliseconds);
    // Refreshes the exit code from the held thread, if any, and returns it:
    // 0 before Start, 0xFFFFFFFF from Start on, kStillActive while the body
    // runs, then Run's result.
    virtual std::uint32_t GetExitCode();
    // The thread body.
    virtual std::uint32_t Run(std::uint64_t parameter) = 0;

    // True while the body runs and nobody has stopped or let go of the thread.
    bool IsRunning() const { return running_.load(); }
    // The id (as the logs know it) of the thread last started; 0 before.
    std::uint32_t ThreadId() const { return threadId_; }

protected:
    // Set by Stop(true) when it finds the body running and by StopAndWait;
    // cleared by Start.
    bool StopRequested() const { return stopRequested_.load(); }
    // Asks every body still running on this object to end (unless
    // stopOnDestroy_ was cleared: then they are only waited for), lets go of
    // the held thread and waits until each body has returned.
    void StopAndWait();

    bool stopOnDestroy_ = true;

private:
    // What the thread shares with the object. The thread keeps its own
    // reference, so it never writes into an object that let go of it.
    struct Shared;
    static void Entry(std::shared_ptr<Shared> shared, std::uint64_t parameter);
    // A thread let go of whose body may still run on this object.
    struct LetGoBody {
        std::thread thread;
        std::shared_ptr<Shared> shared;
    };
    // Gives up the held thread; its body goes on, and the object joins it
    // once it has returned (at the latest when the object ends).
    void LetGo();
    // Joins the bodies let go of that have returned.
    void JoinEndedBodies();

    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::shared_ptr<Shared> shared_;  // null when no thread is held
    std::thread thread_;
    std::vector<LetGoBody> letGo_;
    std::uint32_t threadId_ = 0;
    std::uint64_t parameter_ = 0;
    std::uint32_t exitCode_ = 0;
};

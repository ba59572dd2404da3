/*
 * Calls produce for each index at most `window` ahead of the calling thread, which passes the
 * finished pieces to consume in index order. One mutex guards the claim counter, the consumed
 * counter and a ring of ready flags; produce and consume run with it released. Helpers sleep on
 * one condition variable until a slot frees, the calling thread on another until its piece is
 * ready. The first exception stops both sides and is rethrown after the helpers are joined.
 */
#include "foundation/threads/ProduceAhead.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/threads/ParallelFor.h"

namespace {

// The hand-out of indices and the state of the window's slots, under one lock.
class OrderedProduction {
public:
    OrderedProduction(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& produce)
        : count(count), window(window), produce(produce), ready(window, 0) {}

    // A helper's loop: produces whatever it can claim until nothing is left.
    void RunHelper() {
        std::unique_lock held(lock);
        while (true) {
            slotFreed.wait(held, [&] { return stopping || next >= count || Claimable(); });
            if (stopping || next >= count) return;
            // The index is claimed while the lock is still held, so no two threads get the same
            // one.
            ProduceClaimed(held, next++);
        }
    }

    // Waits until piece `index`, the next to take, is produced, producing
    // others meanwhile when `producing`; true when it is, false when
    // production stopped.
    bool WaitFor(std::unique_lock<std::mutex>& held, std::size_t index, bool producing) {
        // With a window of 4, piece 5 is looked up in slot 1, whose flag Taken cleared after piece
        // 1, so a set flag can only mean piece 5.
        while (!ready[index % window]) {
            if (stopping) return false;
            if (producing && Claimable())
                ProduceClaimed(held, next++);
            else
                produced.wait(held);
        }
        return !stopping;
    }

    // Marks piece `index` taken: its slot may be produced into again.
    void Taken(std::size_t index) {
        ready[index % window] = 0;
        consumed = index + 1;
        slotFreed.notify_one();
    }

    // Takes the lock itself, so it must not be called with the lock held; Fail is the variant for
    // callers that hold it.
    void Stop(std::exception_ptr failure) {
        std::lock_guard guard(lock);
        Fail(failure);
    }

    std::exception_ptr Failure() {
        std::lock_guard guard(lock);
        return failure;
    }

    std::mutex lock;

private:
    // With window 4 and consumed 2, indices up to 5 may start; 6 would reuse slot 2, which piece 2
    // still needs.
    bool Claimable() const { return next < count && next < consumed + window; }

    void ProduceClaimed(std::unique_lock<std::mutex>& held, std::size_t index) {
        held.unlock();
        std::exception_ptr thrown;
        try {
            produce(index);
        } catch (...) {
            thrown = std::current_exception();
        }
        held.lock();
        // Fail changes shared state, so the exception is carried out of the unlocked section and
        // recorded only here.
        if (thrown) return Fail(thrown);
        ready[index % window] = 1;
        // The taking thread only ever waits for the first piece not taken.
        if (index == consumed) produced.notify_one();
    }

    void Fail(std::exception_ptr thrown) {
        // The first failure is kept; a null one only stops the loops.
        if (!failure) failure = thrown;
        stopping = true;
        produced.notify_all();
        slotFreed.notify_all();
    }

    const std::size_t count;
    const std::size_t window;
    const std::function<void(std::size_t)>& produce;
    std::condition_variable produced;
    std::condition_variable slotFreed;
    std::vector<char> ready;
    // Holds consumed <= next <= consumed + window, with next never above count.
    std::size_t next = 0;
    std::size_t consumed = 0;
    bool stopping = false;
    std::exception_ptr failure;
};

// Stops and joins the helpers however the calling thread leaves.
class HelperThreads {
public:
    HelperThreads(OrderedProduction& production, std::size_t wanted)
        : production(production), threads(StartHelperThreads(wanted, [&production] { production.RunHelper(); })) {}

    ~HelperThreads() {
        // Must come before the joins: even after a normal finish a helper can still be asleep,
        // since claiming the last index wakes nobody.
        production.Stop(nullptr);
        for (std::thread& thread : threads) thread.join();
    }

    HelperThreads(const HelperThreads&) = delete;
    HelperThreads& operator=(const HelperThreads&) = delete;

    std::size_t Started() const { return threads.size(); }

private:
    OrderedProduction& production;
    std::vector<std::thread> threads;
};

}  // namespace

void ProduceAheadInOrder(std::size_t count, std::size_t window, std::size_t helpers,
                         const std::function<void(std::size_t)>& produce,
                         const std::function<void(std::size_t)>& consume, ProducingAside aside) {
    if (count == 0) return;
    // A window of 0 is raised to 1, as the slot index is a remainder by it and nothing could be
    // claimed.
    OrderedProduction production(count, std::max<std::size_t>(1, window), produce);
    {
        const bool onlyOnHelpers = aside == ProducingAside::OnlyOnHelpers;
        HelperThreads threads(production, onlyOnHelpers ? std::max<std::size_t>(helpers, 1)
                                                        : std::min(helpers, count - 1));
        // With no helper running, the calling thread must produce, or WaitFor would sleep forever.
        const bool callerProduces = !onlyOnHelpers || threads.Started() == 0;
        try {
            for (std::size_t index = 0; index < count; ++index) {
                {
                    std::unique_lock held(production.lock);
                    if (!production.WaitFor(held, index, callerProduces)) break;
                }
                consume(index);
                // The lock is retaken only after consume returns, so the slot is not refilled
                // while its piece is being read.
                std::lock_guard guard(production.lock);
                production.Taken(index);
            }
        } catch (...) {
            production.Stop(std::current_exception());
        }
    }
    if (std::exception_ptr failure = production.Failure()) std::rethrow_exception(failure);
}

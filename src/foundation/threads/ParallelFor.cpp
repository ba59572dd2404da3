/*
 * Spreads the indices of a job over the calling thread and its helpers through one shared atomic
 * counter, joins the helpers, then passes on the first failure.
 */
#include "foundation/threads/ParallelFor.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/threads/ThreadStart.h"

std::size_t ParallelThreadCount(std::size_t count) {
    // hardware_concurrency may return 0 when the count is unknown; the floor of 1 also keeps
    // ParallelFor's "- 1" from wrapping.
    const std::size_t processors = std::max<std::size_t>(1, std::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min(processors, count));
}

std::vector<std::thread> StartHelperThreads(std::size_t wanted, const std::function<void()>& work) {
    std::vector<std::thread> threads;
    // Reserved up front so that push_back cannot reallocate and throw: destroying a joinable
    // std::thread ends the process.
    threads.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i) {
        try {
            threads.push_back(StartThread(work));
        } catch (const std::system_error&) {
            break;
        }
    }
    return threads;
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    if (count == 0) return;
    // Indices are handed out one at a time, so a slow piece (a large or
    // compressed slice) does not hold up a share of others behind it.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        // Each thread leaves after drawing one index past the end, so `next` finishes above
        // `count`.
        for (std::size_t index = next++; index < count && !failed.load(); index = next++) {
            try {
                body(index);
            } catch (...) {
                std::lock_guard guard(failureLock);
                if (!failure) failure = std::current_exception();
                failed = true;
            }
        }
    };

    std::vector<std::thread> helpers = StartHelperThreads(ParallelThreadCount(count) - 1, work);
    work();
    // The helpers use this frame's locals by reference, so they must end before it does; after the
    // joins `failure` needs no lock.
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

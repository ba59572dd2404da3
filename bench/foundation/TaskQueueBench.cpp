// Hand-over of tasks from one thread to a queue's worker: our TaskQueue (a
// lock plus a counting semaphore) against the plain baseline of a deque under
// a mutex with a condition variable. Each iteration posts a batch and waits
// until the worker has run all of it; items per second compare directly.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "foundation/threads/Semaphore.h"
#include "foundation/threads/TaskQueue.h"

namespace {

constexpr int kBatch = 1000;

class BaselineQueue {
public:
    void Push(std::function<void()> body) {
        std::lock_guard<std::mutex> guard(lock_);
        tasks_.push_back(std::move(body));
        available_.notify_one();
    }
    std::function<void()> Take() {
        std::unique_lock<std::mutex> guard(lock_);
        available_.wait(guard, [this] { return !tasks_.empty(); });
        std::function<void()> body = std::move(tasks_.front());
        tasks_.pop_front();
        return body;
    }

private:
    std::mutex lock_;
    std::condition_variable available_;
    std::deque<std::function<void()>> tasks_;
};

// An empty body ends the worker, so that every benchmark joins its thread.
template <typename PushBatch, typename Worker>
void RunHandOver(benchmark::State& state, PushBatch push, Worker worker, std::function<void()> quit) {
    std::thread thread(worker);
    Semaphore done(0);
    int ran = 0;
    for (auto _ : state) {
        push([&ran] { ++ran; }, [&done] { done.Release(); });
        done.Wait(-1);
    }
    quit();
    thread.join();
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_BaselineMutexConditionQueue(benchmark::State& state) {
    BaselineQueue queue;
    RunHandOver(
        state,
        [&](const std::function<void()>& body, const std::function<void()>& last) {
            for (int i = 0; i < kBatch - 1; ++i) queue.Push(body);
            queue.Push(last);
        },
        [&] {
            for (;;) {
                std::function<void()> body = queue.Take();
                if (!body) return;
                body();
            }
        },
        [&] { queue.Push(nullptr); });
}
BENCHMARK(BM_BaselineMutexConditionQueue)->UseRealTime();

void BM_TaskQueue(benchmark::State& state) {
    TaskQueue queue;
    RunHandOver(
        state,
        [&](const std::function<void()>& body, const std::function<void()>& last) {
            for (int i = 0; i < kBatch - 1; ++i) queue.Push({"Bench::Task", body});
            queue.Push({"Bench::Last", last});
        },
        [&] {
            for (;;) {
                NamedTask task = queue.Take();
                if (!task.body) return;
                task.body();
            }
        },
        [&] { queue.Push({"Bench::Quit", nullptr}); });
}
BENCHMARK(BM_TaskQueue)->UseRealTime();

}  // namespace

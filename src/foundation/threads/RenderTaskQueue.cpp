#include "foundation/threads/RenderTaskQueue.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "foundation/logging/Log.h"
#include "foundation/threads/FrameDemand.h"

namespace RenderTaskQueue {
namespace {

struct Queue {
    std::recursive_mutex lock;
    std::deque<NamedTask> tasks;
};

// Made on first use and never destroyed: tasks may be posted during static
// initialisation and by detached threads while the process ends; tasks still
// waiting then are simply never run.
Queue& TheQueue() {
    static Queue* queue = new Queue();
    return *queue;
}

// Set while this thread drains the queue.
thread_local bool drainingHere = false;

class DrainMark {
public:
    DrainMark() { drainingHere = true; }
    ~DrainMark() { drainingHere = false; }
    DrainMark(const DrainMark&) = delete;
    DrainMark& operator=(const DrainMark&) = delete;
};

}  // namespace

void Post(std::function<void()> task, String name) {
    Queue& queue = TheQueue();
    std::lock_guard<std::recursive_mutex> hold(queue.lock);
    queue.tasks.push_back(NamedTask{std::move(name), std::move(task)});
    // Tasks run inside a frame's GUI draw: a waiting one needs a frame.
    FrameDemand::Request();
}

void PostOrReplace(std::function<void()> task, String name) {
    Queue& queue = TheQueue();
    std::lock_guard<std::recursive_mutex> hold(queue.lock);
    // Tasks run inside a frame's GUI draw: a waiting one needs a frame.
    FrameDemand::Request();
    const auto waiting = std::find_if(queue.tasks.begin(), queue.tasks.end(),
                                      [&](const NamedTask& t) { return t.name == name; });
    if (waiting != queue.tasks.end())
        waiting->body = std::move(task);
    else
        queue.tasks.push_back(NamedTask{std::move(name), std::move(task)});
}

void RunAll() {
    // A nested drain would run the tasks behind the current one inside it,
    // under whatever state that task has half set up.
    if (drainingHere) return;
    Queue& queue = TheQueue();
    std::lock_guard<std::recursive_mutex> hold(queue.lock);
    const DrainMark mark;
    while (!queue.tasks.empty()) {
        // Out of the queue before it runs: a PostOrReplace of the same name
        // from inside the task must queue a new request, not overwrite the
        // callable that is executing.
        NamedTask task = std::move(queue.tasks.front());
        queue.tasks.pop_front();
        // The scene was drawn before the drain: what a task changed shows
        // in the frames after this one.
        FrameDemand::RequestFor(FrameDemand::kSettleMilliseconds);
        try {
            task.body();
        } catch (...) {
            Log("Crashed: " + task.name, true);
        }
    }
}

bool IsDraining() { return drainingHere; }

std::size_t WaitingCount() {
    Queue& queue = TheQueue();
    std::lock_guard<std::recursive_mutex> hold(queue.lock);
    return queue.tasks.size();
}

std::vector<String> WaitingNames() {
    Queue& queue = TheQueue();
    std::lock_guard<std::recursive_mutex> hold(queue.lock);
    std::vector<String> names;
    names.reserve(queue.tasks.size());
    for (const NamedTask& task : queue.tasks) names.push_back(task.name);
    return names;
}

}  // namespace RenderTaskQueue

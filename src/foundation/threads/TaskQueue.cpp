#include "foundation/threads/TaskQueue.h"

#include <utility>

TaskQueue::~TaskQueue() {
    std::deque<NamedTask> dropped;
    {
        std::lock_guard<std::mutex> guard(lock_);
        dropped.swap(tasks_);
    }
    // The tasks' captured state is released outside the lock: its destructors
    // may post again.
}

void TaskQueue::Push(NamedTask task) {
    std::lock_guard<std::mutex> guard(lock_);
    tasks_.push_back(std::move(task));
    queued_.Release();
}

NamedTask TaskQueue::Take() {
    for (;;) {
        queued_.Wait(-1);
        std::lock_guard<std::mutex> guard(lock_);
        if (!tasks_.empty()) {
            NamedTask task = std::move(tasks_.front());
            tasks_.pop_front();
            return task;
        }
    }
}

// The workers wait on these queues until the process ends and are never
// joined, so the queues must outlive every static object: they are made on
// first use and never destroyed. Tasks still queued at exit are never run.
TaskQueue& GLTaskQueue() {
    static TaskQueue* const queue = new TaskQueue;
    return *queue;
}

TaskQueue& BackgroundTaskQueue() {
    static TaskQueue* const queue = new TaskQueue;
    return *queue;
}

void PostGLTask(String name, std::function<void()> body) {
    GLTaskQueue().Push({std::move(name), std::move(body)});
}

void PostBackgroundTask(String name, std::function<void()> body) {
    BackgroundTaskQueue().Push({std::move(name), std::move(body)});
}

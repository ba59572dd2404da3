#pragma once
// Named tasks and the first-in, first-out queues that carry them to a worker
// thread. A task's name is by convention "Class::Method"; it marks the task's
// lines in the worker's log.
#include <deque>
#include <functional>
#include <mutex>

#include "foundation/threads/Semaphore.h"
#include "foundation/text/String.h"

struct NamedTask {
    String name;
    std::function<void()> body;
};

// Any thread may push; exactly one thread (the queue's worker) takes, which
// makes execution first in, first out and never overlapping. The lock is held
// only to append or remove one task, so posting never waits for a running task.
class TaskQueue {
public:
    TaskQueue() = default;
    // Queued tasks are dropped without being run.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void Push(NamedTask task);
    // Sleeps until a task is queued, then removes and returns the oldest.
    NamedTask Take();

private:
    std::mutex lock_;
    std::deque<NamedTask> tasks_;
    // Counts the queued tasks, so the worker sleeps while there are none.
    Semaphore queued_{0};
};

// The queues of the OpenGL worker and of the background worker. They exist
// for the whole process: tasks posted before a worker starts wait there.
TaskQueue& GLTaskQueue();
TaskQueue& BackgroundTaskQueue();

// Append a task to the worker's queue and return at once; callable from any
// thread, including from a running task (which then runs first).
void PostGLTask(String name, std::function<void()> body);
void PostBackgroundTask(String name, std::function<void()> body);

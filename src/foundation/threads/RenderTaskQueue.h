#pragma once
// Work for the main thread, which holds the render context and draws the GUI:
// any thread posts a named task, and the root control runs every waiting
// task at the start of each GUI draw, before anything is drawn.
//
// The drain holds the queue's lock from start to end. The lock is
// re-entrant, so a task that posts on the main thread adds to the running
// drain; another thread that posts meanwhile waits until the drain ends and
// its task runs at the next one. Hence: never post while holding a lock that
// a render task takes, and never let a task wait for a thread that posts.
//
// A task that starts a drain of its own (a forced frame drawn from inside a
// task) gets none: the inner RunAll returns at once and the outer drain goes
// on with the tasks still waiting, so no task runs inside another.
#include <functional>
#include <vector>

#include "foundation/text/String.h"
#include "foundation/threads/TaskQueue.h"

namespace RenderTaskQueue {

// Appends a task at the back.
void Post(std::function<void()> task, String name);

// Gives the first waiting task of that name the new callable; it keeps its
// place in the queue. With none waiting, appends as Post does. For work whose
// latest request alone matters (saving an alignment, refreshing a view).
void PostOrReplace(std::function<void()> task, String name);

// Runs every waiting task in order, including those that tasks post on this
// thread while it runs. A task is taken out of the queue before it runs, so
// the queue never holds a task that has run or is running. A task that
// throws is logged "Crashed: " + its name and dropped; the drain goes on.
// Called again on the draining thread (from inside a task) it does nothing.
void RunAll();

// True while a drain runs on the calling thread.
bool IsDraining();

// Number of tasks waiting; waits for a running drain like a post does.
std::size_t WaitingCount();

// Names of the waiting tasks in queue order; waits for a running drain like
// a post does.
std::vector<String> WaitingNames();

}  // namespace RenderTaskQueue

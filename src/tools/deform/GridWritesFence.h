#pragma once
// Makes a compute pass's image writes visible to the readers of the grid:
// the main context's own later passes and drawing (a barrier for image
// access and texture fetches), and the OpenGL worker's context, which
// shares the texture but not the command stream (a fence the worker waits
// on before it reads).
//
// Threads: Mark on the thread that ran the pass (the main thread), Wait on
// any thread with a context of the same share group (the OpenGL worker).
// The latest fence is held under a small lock and shared, so a Mark while
// the worker waits leaves the waited fence alive until the wait ends.
#include <memory>
#include <mutex>

class GridWritesFence {
public:
    // After a pass: the barrier, a new fence replacing the previous one, and
    // a flush so that a wait on another context can complete.
    void Mark();
    // Blocks until the commands before the latest Mark have completed;
    // returns at once when nothing was marked.
    void Wait();

private:
    struct Fence;
    std::mutex lock_;
    std::shared_ptr<Fence> latest_;
};

#include "volume/data/DeferredCacheWrite.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "foundation/threads/WorkerThreads.h"
#include "volume/data/VolumeCacheFile.h"

namespace {

struct PendingWrite {
    String path;
    VolumeCacheContents snapshot;
    String failureLine;
    // Taken by whichever thread writes it: the write's own or a waiter.
    std::atomic<bool> claimed{false};
};

struct Writes {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::shared_ptr<PendingWrite>> pending;
};

// Never destroyed: a write may still end while the process tears down.
Writes& TheWrites() {
    static Writes* writes = new Writes();
    return *writes;
}

void Write(const std::shared_ptr<PendingWrite>& write) {
    if (write->claimed.exchange(true)) return;
    bool written = false;
    try {
        written = WriteVolumeCache(write->path, write->snapshot);
    } catch (...) {
        // Memory for the compressed block, say: no file, and the waiters
        // must still see the write end.
    }
    if (!written) Log(write->failureLine);
    // The voxels copy goes before the write counts as ended.
    write->snapshot = VolumeCacheContents{};
    Writes& writes = TheWrites();
    {
        std::lock_guard hold(writes.lock);
        std::erase(writes.pending, write);
    }
    writes.ended.notify_all();
}

}  // namespace

void WriteVolumeCacheAfterFrame(const String& path, VolumeCacheContents snapshot, const String& failureLine) {
    auto write = std::make_shared<PendingWrite>();
    write->path = path;
    write->snapshot = std::move(snapshot);
    write->failureLine = failureLine;
    {
        Writes& writes = TheWrites();
        std::lock_guard hold(writes.lock);
        writes.pending.push_back(write);
    }
    RenderTaskQueue::Post([write] { RunAsync("VolumeCache::Write", [write] { Write(write); }); },
                          "VolumeCache::Write");
}

void WaitForVolumeCacheWrites() {
    Writes& writes = TheWrites();
    std::vector<std::shared_ptr<PendingWrite>> waiting;
    {
        std::lock_guard hold(writes.lock);
        waiting = writes.pending;
    }
    for (const std::shared_ptr<PendingWrite>& write : waiting) Write(write);
    std::unique_lock hold(writes.lock);
    writes.ended.wait(hold, [&] { return writes.pending.empty(); });
}

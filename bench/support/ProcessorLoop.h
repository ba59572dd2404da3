#pragma once
// The processor loops the graphics-card benchmarks are measured against:
// as many threads as llvmpipe rasterises with (LP_NUM_THREADS, else the
// processors), each thread taking every n-th slice of the volume.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace benchsupport {

inline unsigned LoopThreads() {
    if (const char* text = std::getenv("LP_NUM_THREADS"); text && std::atoi(text) > 0) return unsigned(std::atoi(text));
    return std::max(1u, std::thread::hardware_concurrency());
}

inline std::string ThreadsLabel() { return "threads=" + std::to_string(LoopThreads()); }

// Calls slice(z) for every z below depth, spread over LoopThreads() threads;
// returns when every slice is done.
template <class Slice>
void ForEachSliceInParallel(int depth, Slice slice) {
    const unsigned threads = LoopThreads();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (int z = int(t); z < depth; z += int(threads)) slice(z);
        });
    for (std::thread& thread : pool) thread.join();
}

}  // namespace benchsupport

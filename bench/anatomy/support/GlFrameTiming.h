#pragma once
// Times GL frames to their end on the GPU: `frame` runs once untimed (the
// driver builds its programs then), and `untimed` before every frame is left
// out. Reports the mean as the counter "ms".
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <chrono>

namespace anatomybench {

template <class Untimed, class Frame>
void TimeGlFrames(benchmark::State& state, Untimed untimed, Frame frame) {
    untimed();
    frame();
    glFinish();
    double total = 0.0;
    for (auto _ : state) {
        untimed();
        glFinish();
        const auto start = std::chrono::steady_clock::now();
        frame();
        glFinish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["ms"] = total * 1000.0 / double(state.iterations());
}

}  // namespace anatomybench

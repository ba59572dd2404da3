#pragma once
// Hysteresis thresholding on the CPU, two ways: the passes as the card runs
// them (threaded over z slices), and breadth-first growth from the voxels
// above the upper threshold, each voxel in between set at the pass its
// distance from a seed reaches. The growth gives the passes' result for
// thresholds 0 < lower <= upper < 1 and values in 0..1.
#include <glm/vec3.hpp>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <limits>
#include <thread>
#include <vector>

namespace hysteresisreference {

inline std::size_t Index(const glm::ivec3& d, int x, int y, int z) {
    return (std::size_t(z) * std::size_t(d.y) + std::size_t(y)) * std::size_t(d.x) + std::size_t(x);
}

// One pass: above upper 1, below lower 0, in between 1 next to a voxel
// above upper (itself included, outside reads 0), else unchanged. Returns
// whether anything changed.
inline bool Pass(const std::vector<float>& in, std::vector<float>& out, glm::ivec3 d, float upper, float lower,
                 unsigned threads = 1) {
    std::vector<char> changed(std::max(threads, 1u), 0);
    const auto slices = [&](unsigned t) {
        for (int z = int(t); z < d.z; z += int(std::max(threads, 1u)))
            for (int y = 0; y < d.y; ++y)
                for (int x = 0; x < d.x; ++x) {
                    const float v = in[Index(d, x, y, z)];
                    float r = v;
                    if (v > upper)
                        r = 1.0f;
                    else if (v < lower)
                        r = 0.0f;
                    else
                        for (int k = -1; k <= 1 && r != 1.0f; ++k)
                            for (int j = -1; j <= 1; ++j)
                                for (int i = -1; i <= 1; ++i) {
                                    const int qx = x + i, qy = y + j, qz = z + k;
                                    if (qx < 0 || qy < 0 || qz < 0 || qx >= d.x || qy >= d.y || qz >= d.z) continue;
                                    if (in[Index(d, qx, qy, qz)] > upper) r = 1.0f;
                                }
                    out[Index(d, x, y, z)] = r;
                    if (r != v) changed[t] = 1;
                }
    };
    if (threads <= 1) {
        slices(0);
    } else {
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(slices, t);
        for (std::thread& thread : pool) thread.join();
    }
    return std::any_of(changed.begin(), changed.end(), [](char c) { return c != 0; });
}

// `passes` passes of Pass.
inline std::vector<float> Passes(std::vector<float> values, glm::ivec3 d, int passes, float upper, float lower,
                                 unsigned threads = 1) {
    std::vector<float> next(values.size());
    for (int p = 0; p < passes; ++p) {
        Pass(values, next, d, upper, lower, threads);
        values.swap(next);
    }
    return values;
}

// Breadth-first growth limited to `passes` layers.
inline std::vector<float> Growth(const std::vector<float>& values, glm::ivec3 d, int passes, float upper,
                                 float lower) {
    std::vector<float> out(values.size());
    if (passes < 1) return values;
    std::vector<int> distance(values.size(), std::numeric_limits<int>::max());
    std::deque<glm::ivec3> queue;
    for (int z = 0; z < d.z; ++z)
        for (int y = 0; y < d.y; ++y)
            for (int x = 0; x < d.x; ++x)
                if (values[Index(d, x, y, z)] > upper) {
                    distance[Index(d, x, y, z)] = 0;
                    queue.push_back({x, y, z});
                }
    while (!queue.empty()) {
        const glm::ivec3 p = queue.front();
        queue.pop_front();
        const int next = distance[Index(d, p.x, p.y, p.z)] + 1;
        if (next > passes) continue;
        for (int k = -1; k <= 1; ++k)
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const glm::ivec3 q = p + glm::ivec3(i, j, k);
                    if (q.x < 0 || q.y < 0 || q.z < 0 || q.x >= d.x || q.y >= d.y || q.z >= d.z) continue;
                    const std::size_t n = Index(d, q.x, q.y, q.z);
                    const float v = values[n];
                    if (v < lower || v > upper || distance[n] <= next) continue;
                    distance[n] = next;
                    queue.push_back(q);
                }
    }
    for (std::size_t n = 0; n < values.size(); ++n) {
        const float v = values[n];
        out[n] = v > upper ? 1.0f : v < lower ? 0.0f : distance[n] <= passes ? 1.0f : v;
    }
    return out;
}

}  // namespace hysteresisreference

#pragma once
// The symmetry finder's search: a greedy random walk over view directions
// (θ, φ). Each step tries the best direction so far advanced by
// 2π / step divisor in θ (when the first draw is above 0.4), else in φ
// (when a second draw is above 0.6), else in both; the divisor grows by
// 1.01 per step. Draws are integers 0 to 32767 taken as fractions of 32767.
//
// The state is process-wide, so a search goes on across reopenings of the
// form. Threads: main thread only (the form's frame update).
#include <array>
#include <functional>

#include <glm/vec2.hpp>

namespace symmetry {

struct SearchState {
    float stepDivisor = 1.0f;
    std::array<float, 4> bestEntropy{1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f};
    glm::vec2 bestDirection{0.0f, 0.0f};
};

SearchState& TheSearchState();
void ResetSearch(SearchState& state);

// One draw, 0 to 32767.
using Draw = std::function<int()>;
// The finder's own generator (not the C library's shared one, which other
// threads use); tests give one of theirs, an empty one restores it.
void SetDraw(Draw draw);
int DrawNext();

// The direction to try next from the state, drawing one or two values.
glm::vec2 NextCandidate(const SearchState& state, const Draw& draw);

// Keeps the candidate when its first entropy value is strictly below the
// best one.
void KeepIfBetter(SearchState& state, const std::array<float, 4>& entropy, const glm::vec2& candidate);

}  // namespace symmetry

/*
 * NextCandidate proposes a direction without changing the state, and KeepIfBetter records it if
 * its entropy wins. The caller grows the divisor between steps.
 */
#include "tools/symmetry/SymmetrySearch.h"

#include <random>
#include <utility>

namespace symmetry {

namespace {

Draw& InjectedDraw() {
    static Draw draw;
    return draw;
}

int OwnDraw() {
    // Default-seeded, so each run of the program draws the same sequence.
    static std::minstd_rand generator;
    static std::uniform_int_distribution<int> range(0, 32767);
    return range(generator);
}

float Fraction(int value) { return float(value) / 32767.0f; }

}  // namespace

SearchState& TheSearchState() {
    static SearchState state;
    return state;
}

void ResetSearch(SearchState& state) { state = SearchState(); }

void SetDraw(Draw draw) { InjectedDraw() = std::move(draw); }

int DrawNext() { return InjectedDraw() ? InjectedDraw()() : OwnDraw(); }

glm::vec2 NextCandidate(const SearchState& state, const Draw& draw) {
    const float step = 2.0f * float(1.0 / double(state.stepDivisor)) * 3.1415927f;
    const glm::vec2 best = state.bestDirection;
    // The second draw is made only when this one fails, giving odds of roughly 0.6 for θ, 0.16 for
    // φ and 0.24 for both.
    if (Fraction(draw()) > 0.4f) return {best.x + step, best.y};
    if (Fraction(draw()) > 0.6f) return {best.x, best.y + step};
    return {best.x + step, best.y + step};
}

void KeepIfBetter(SearchState& state, const std::array<float, 4>& entropy, const glm::vec2& candidate) {
    // Written as a negation so that a NaN entropy is rejected too.
    if (!(state.bestEntropy[0] > entropy[0])) return;
    state.bestEntropy = entropy;
    state.bestDirection = candidate;
}

}  // namespace symmetry

#pragma once
// Game pads whose states a test sets, read by the game-pad reader in place
// of the system's pads; counts the reads, so a test can wait for polls.
#include <array>
#include <mutex>

#include "platform/input/PadState.h"

namespace platformtest {

// Pads whose states the test sets; a pad without a state does not answer.
class ScriptedPads : public PadSource {
public:
    bool Read(int pad, PadState& state) override {
        std::lock_guard<std::mutex> hold(lock_);
        ++reads_;
        if (!attached_[std::size_t(pad)]) return false;
        state = states_[std::size_t(pad)];
        return true;
    }
    void Set(int pad, const PadState& state) {
        std::lock_guard<std::mutex> hold(lock_);
        attached_[std::size_t(pad)] = true;
        states_[std::size_t(pad)] = state;
    }
    void Unplug(int pad) {
        std::lock_guard<std::mutex> hold(lock_);
        attached_[std::size_t(pad)] = false;
    }
    int Reads() {
        std::lock_guard<std::mutex> hold(lock_);
        return reads_;
    }

private:
    std::mutex lock_;
    std::array<bool, MaximumPads> attached_{};
    std::array<PadState, MaximumPads> states_{};
    int reads_ = 0;
};

}  // namespace platformtest

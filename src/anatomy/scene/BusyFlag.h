#pragma once
// A busy mark for work that must not overlap with itself or its partner (a
// document's save and its load), on any threads: the first to claim it
// wins, a later claim is refused until the winner gives it back.
#include <atomic>
#include <cstdint>

class BusyFlag {
public:
    enum Work : std::uint8_t { None = 0, Saving = 1, Loading = 2 };

    // Holds the flag for the scope when it was free; Held() tells.
    class Claim {
    public:
        Claim(BusyFlag& flag, Work work) : flag_(flag) {
            std::uint8_t expected = None;
            held_ = flag_.work_.compare_exchange_strong(expected, work, std::memory_order_acquire);
        }
        ~Claim() {
            if (held_) flag_.work_.store(None, std::memory_order_release);
        }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        bool Held() const { return held_; }

    private:
        BusyFlag& flag_;
        bool held_ = false;
    };

    Work Current() const { return Work(work_.load()); }

private:
    std::atomic<std::uint8_t> work_{None};
};

#pragma once
// Inverts a flag when the scope that made it ends, by whatever path: a save
// or load that sets its busy flag and makes this guard on it leaves with the
// flag cleared, even when an exception ends it early.
class ToggleOnExit {
public:
    explicit ToggleOnExit(bool& flag) : flag_(flag) {}
    ~ToggleOnExit() { flag_ = !flag_; }
    ToggleOnExit(const ToggleOnExit&) = delete;
    ToggleOnExit& operator=(const ToggleOnExit&) = delete;

private:
    bool& flag_;
};

#pragma once
// Holds a dialog's open flag set while its step runs, and clears it however
// the step ends: a throwing callback ends the task, and the dialog must not
// look open for ever after.
#include <atomic>

class OpenFlag {
public:
    explicit OpenFlag(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
    ~OpenFlag() { flag_ = false; }
    OpenFlag(const OpenFlag&) = delete;
    OpenFlag& operator=(const OpenFlag&) = delete;

private:
    std::atomic<bool>& flag_;
};

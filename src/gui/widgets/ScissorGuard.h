#pragma once
// Confines GL drawing to a window rectangle with the scissor test for one
// scope. Guards do not intersect: an inner guard's rectangle replaces the
// outer one until the inner guard ends, then the outer applies again (the
// attribute stack restores it). Main thread only.
#include <memory>

class Control;

class ScissorGuard {
public:
    // Clips nothing until Set.
    ScissorGuard() = default;
    // Clips to the control's rectangle in window pixels at once.
    explicit ScissorGuard(const std::shared_ptr<Control>& control);
    ~ScissorGuard() { End(); }
    ScissorGuard(const ScissorGuard&) = delete;
    ScissorGuard& operator=(const ScissorGuard&) = delete;

    // Window pixels, origin at the bottom left. On an active guard it does
    // nothing.
    void Set(int x, int y, int width, int height);
    // Restores the scissor state from before Set; nothing on an inactive
    // guard.
    void End();
    bool IsActive() const { return active_; }

private:
    bool active_ = false;
};

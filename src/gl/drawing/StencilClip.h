#pragma once
// Confines drawing to a rectangle through the stencil buffer: a control that
// clips its children marks its own area before they draw. The clip lasts
// until the attributes it pushed are popped, which StencilClipGuard does.
namespace GL {

// When `active` is false: pushes the colour, depth and stencil attributes,
// writes stencil 1 over the rectangle (0, 0)-(width, height) in the current
// coordinates and lets later drawing pass only where the stencil is 1. When
// `active` is already true nothing changes. Either way `active` ends true.
void BeginStencilClip(bool& active, int width, int height);

// Holds the flag of one clip: pops the clip's attributes at the end of the
// scope when the clip was begun, and clears the flag.
class StencilClipGuard {
public:
    StencilClipGuard() = default;
    ~StencilClipGuard() { End(); }
    StencilClipGuard(const StencilClipGuard&) = delete;
    StencilClipGuard& operator=(const StencilClipGuard&) = delete;

    bool& Active() { return active_; }
    // Ends the clip before the scope does; nothing when none was begun.
    void End();

private:
    bool active_ = false;
};

}  // namespace GL

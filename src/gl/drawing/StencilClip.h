#pragma once
// Confines drawing to a rectangle through the stencil buffer: a control that
// clips its children marks its own area before they draw. The clip lasts
// until the attributes it pushed are popped, which StencilClipGuard does.
//
// Clips nest: inside n open clips of a framebuffer the stencil holds n. An
// inner clip raises its rectangle's pixels that hold n to n + 1 and draws
// where the stencil is n + 1, the intersection of all the rectangles; its
// end takes them back to n, so the clip around it is whole again. Clips
// begin and end in nested order, on the thread that draws.
namespace GL {

// When `active` is false: pushes the colour, depth and stencil attributes,
// marks the rectangle (0, 0)-(width, height) in the current coordinates
// within every clip still open (the outermost clip first clears the
// stencil) and lets later drawing pass only inside it. When `active` is
// already true nothing changes. Either way `active` ends true.
void BeginStencilClip(bool& active, int width, int height);

// Holds the flag of one clip: at the end of the scope, when the clip was
// begun, takes its marks back for an enclosing clip, pops the clip's
// attributes and clears the flag.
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

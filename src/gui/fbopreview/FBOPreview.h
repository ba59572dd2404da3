#pragma once
// A control that shows one attachment of a named framebuffer: its colour
// texture of the chosen index, or the depth-stencil texture of that index,
// stretched over the control with its top row at the top, on black inside
// a border. Without a framebuffer, or with an index outside its colour
// attachments, only the black area and the border are drawn. The preview
// keeps its framebuffer alive after the registry replaced it, until another
// is chosen.
//
// Threads: drawing runs on the main thread; the framebuffer and the index
// are chosen on the mouse input thread. The framebuffer is handed over
// whole: its pointer is swapped and copied under a lock held for nothing
// else, so the drawing gets the old or the new one and keeps it alive while
// it draws. The one it replaces is let go on the main thread, as a
// framebuffer's GL objects can only be deleted there.
// The two flags are bound to check boxes, which read and write them
// through atomic references; drawing reads them the same way.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "gui/controls/Control.h"

class FrameBufferObject;

class FBOPreview : public Control {
public:
    FBOPreview(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~FBOPreview() override;

    void OnDraw() override;

    // Any thread.
    void SetFramebuffer(std::shared_ptr<FrameBufferObject> framebuffer);
    std::shared_ptr<FrameBufferObject> GetFramebuffer() const;
    bool ShowsDepth();
    bool Blends();

    std::atomic<std::int32_t> attachmentIndex{-1};
    // Bound to the form's "Depth" and "Blend" toggles.
    bool showDepth = false;
    bool blend = false;

private:
    mutable std::mutex framebufferLock_;
    std::shared_ptr<FrameBufferObject> framebuffer_;  // guarded by framebufferLock_
};

#pragma once
// A progress indicator drawn as a bar one line high with its message (the
// control's text) centred under it. With a total the bar fills by count /
// total; without one (total 0) a block a quarter of the bar wide slides
// right by 1 % of the width per step, wrapping at the right edge, and the
// bar steps the count by itself at most once per frame and per 10 ms.
//
// Threads: workers call Reset and Increment (and SetTotal) at any time; the
// main thread updates and draws the bar. The bar's own lock serialises the
// update, the drawing and SetMessage.
#include <mutex>

#include "gui/controls/Control.h"
#include "gui/widgets/ProgressIndicator.h"

class ProgressBarControl : public Control, public ProgressIndicator {
public:
    // Zero size, count 0, total 0.
    explicit ProgressBarControl(String name);
    ~ProgressBarControl() override;

    void OnUpdate() override;
    void OnDraw() override;

    // The message under the bar; the bar becomes as wide as the message.
    void SetMessage(const String& message);

private:
    std::mutex barLock_;
};

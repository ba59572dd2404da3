#include "gui/widgets/ProgressBarControl.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gl/drawing/IntQuads.h"
#include "gui/controls/DrawOrigin.h"
#include "gui/fonts/StartupFonts.h"

namespace {

// The sliding block advances one step per this many milliseconds at most.
constexpr double StepMs = 10;

// One stamp for every bar, so all sliding blocks step together.
class StepStamp {
public:
    // True when a step is due; the first call only starts the stamp.
    bool TakeStep(bool sliding) {
        std::lock_guard lock(lock_);
        const double now = MonotonicMilliseconds();
        // A clock that reads earlier than the stamp (a test swapping in its
        // own) restarts the stamp rather than freezing the block for good.
        if (!started_ || now < stamp_) {
            started_ = true;
            stamp_ = now;
            return false;
        }
        if (!sliding || !(now - stamp_ > StepMs)) return false;
        stamp_ = now;
        return true;
    }

private:
    std::mutex lock_;
    bool started_ = false;
    double stamp_ = 0;
};

StepStamp& SharedStepStamp() {
    static StepStamp stamp;
    return stamp;
}

struct Span {
    int from;
    int to;
};

// The filled parts of a bar w wide. A count past the total fills the whole
// bar and no more: the fill never reaches over the neighbours.
std::vector<Span> FilledSpans(int w, std::int32_t count, std::int32_t total) {
    const auto at = [w](std::int64_t part, std::int64_t whole) { return int(std::int64_t(w) * part / whole); };
    if (total != 0) return {{0, std::clamp(at(count, total), 0, w)}};
    int c = count % 100;
    if (c < 0) c += 100;
    if (c <= 75) return {{at(c, 100), at(c + 25, 100)}};
    return {{0, at(c - 75, 100)}, {at(c, 100), w}};
}

}  // namespace

ProgressBarControl::ProgressBarControl(String name) : Control(std::move(name)) {}

ProgressBarControl::~ProgressBarControl() = default;

void ProgressBarControl::SetMessage(const String& message) {
    std::lock_guard lock(barLock_);
    if (DefaultFont) SetWidth(DefaultFont->GetTextWidth(message));
    SetText(message);
}

void ProgressBarControl::OnUpdate() {
    std::lock_guard lock(barLock_);
    const bool sliding = GetTotal() == 0;
    if (SharedStepStamp().TakeStep(sliding)) Increment();
    // The block slides on the clock.
    if (sliding && !IsHidden()) FrameDemand::Request();
}

void ProgressBarControl::OnDraw() {
    const OwnDrawingFrame ownFrame;
    if (!DefaultFont) return;
    std::lock_guard lock(barLock_);
    const int h = DefaultFont->GetLineHeight(), w = width;
    glLineWidth(1.25f);
    glColor4ub(0, 0, 0, 255);
    glBegin(GL_LINE_STRIP);
    glVertex2i(0, 0);
    glVertex2i(0, h);
    glVertex2i(w, h);
    glVertex2i(w, 0);
    glVertex2i(0, 0);
    glEnd();
    glLineWidth(1.0f);

    glColor4ub(255, 255, 255, 255);
    GL::DrawQuadInt(0, w, 0, h);
    const Color fill = DefaultBorderColor;
    glColor4ub(fill.r, fill.g, fill.b, 255);
    for (const Span& span : FilledSpans(w, GetCount(), GetTotal()))
        if (span.to > span.from) GL::DrawQuadInt(span.from, span.to, 0, h);

    Color message = DefaultForegroundColor;
    message.a = 255;
    DefaultFont->DrawTextCentered(message, w / 2, h + 5, GetText());
}

/*
 * Adds a clickable test control to the document when the environment asks for it, and reports its
 * clicks through the log.
 */
#include "app/shell/ClickProbe.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/logging/Log.h"
#include "gui/root/HeadControl.h"

namespace {

class ClickProbe : public Control {
public:
    // The place lists left before top, while Control takes top first, so the fields are passed by
    // name and not in their order.
    explicit ClickProbe(const ClickProbePlace& place)
        : Control("ClickProbe", place.top, place.left, place.width, place.height) {
        drawBackground = true;
        drawBorder = true;
        backgroundColor = Color(90, 90, 90);
    }

    // Mouse input thread.
    void OnLeftClick(MouseEventArgs& e) override {
        if (e.consumed || e.wasDrag) return;
        e.consumed = true;
        Log("Click probe: left click " + std::to_string(++clicks_));
    }

private:
    std::atomic<int> clicks_{0};
};

}  // namespace

void AddClickProbeWhenAsked(HeadControl& document) {
    const char* asked = std::getenv(kClickProbeVariable);
    if (!asked || !*asked) return;
    document.AddChild(std::make_shared<ClickProbe>(kClickProbePlace));
    Log("Click probe added");
}

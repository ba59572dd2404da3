#pragma once
// The small "Network" form: whether the program is connected to its relay
// servers and what the updater did, in one line; a Shift-click anywhere on
// its text switches to the details (the local host, the servers' status,
// the first server's request history, the system report and, with a
// capture card, its frame counters) and back.
//
// Threads: OnUpdate runs on the main thread; the clicks on the mouse input
// thread, which only flips the view flag. The counters of the capture card
// reach it through hooks the program fills, since the capture code is not
// the relay code's to include.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "gui/frames/Form.h"

class Button;
class Label;
class VerticalLayout;

struct CaptureStatusHooks {
    // Whether a capture card object exists; the counters are read only then.
    std::function<bool()> present;
    std::function<std::int32_t()> grabbed;
    std::function<std::int32_t()> drawn;
};

class MiddleManForm : public Form {
public:
    // The detail text is built at most this often: the system report takes
    // long to gather.
    static constexpr std::chrono::milliseconds kDetailRefresh{1000};

    // "CaptureStatus" is on the form only when a capture card exists now.
    MiddleManForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                  CaptureStatusHooks capture = {});
    ~MiddleManForm() override;

    void OnUpdate() override;
    // With Shift held in the click, switches between the short and the
    // detail view.
    void OnLeftClick(MouseEventArgs& e) override;
    // Re-creates the relay interface (the hidden "Reset" button's handler).
    void OnReset();

    bool ShowsDetails() const { return details_.load(); }

    std::shared_ptr<Label> statusLabel;
    std::shared_ptr<Label> runnerLabel;
    std::shared_ptr<Label> captureLabel;
    std::shared_ptr<Button> resetButton;
    std::shared_ptr<VerticalLayout> layout;

private:
    void ToggleOnShift(bool shiftHeld);
    // Sets the label's text when it differs; whether it did.
    static bool Change(Label& label, const String& text);
    String DetailText();

    std::atomic<bool> details_{false};
    // Set by a toggle: the next update lays the form out.
    std::atomic<bool> toggled_{true};
    CaptureStatusHooks capture_;
    bool captureShown_ = false;
    // Read once when the form is made.
    String hostName_;
    String localAddresses_;
    String detailText_;
    std::chrono::steady_clock::time_point detailBuilt_{};
};

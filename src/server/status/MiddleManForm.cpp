#include "server/status/MiddleManForm.h"

#include <utility>

#include "foundation/threads/FrameDemand.h"
#include "foundation/time/Clock.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "platform/report/SystemReport.h"
#include "server/connection/ServerInterface.h"

namespace {

bool CaptureExists(const CaptureStatusHooks& hooks) { return hooks.present && hooks.present(); }

}  // namespace

MiddleManForm::MiddleManForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                             CaptureStatusHooks capture)
    : Form(std::move(name), topValue, leftValue, widthValue, heightValue, true),
      capture_(std::move(capture)),
      hostName_(platform::GetHostNameText()),
      localAddresses_(platform::GetLocalAddresses()) {
    SetTitle("Network");
    const int labelWidth = widthValue - SideMargins;
    statusLabel = std::make_shared<Label>("MMStatus", 0, 0, labelWidth, "Status: NOT CONNECTED", Label::AlignLeft);
    runnerLabel = std::make_shared<Label>("RunnerStatus", 0, 0, labelWidth, String(), Label::AlignLeft);
    captureLabel = std::make_shared<Label>("CaptureStatus", 0, 0, labelWidth, String(), Label::AlignLeft);
    // A Shift-click on the text counts as one on the form, with the
    // modifiers the click itself carried.
    for (const std::shared_ptr<Label>& label : {statusLabel, runnerLabel, captureLabel})
        label->click.connect([this](std::shared_ptr<Label> clicked) { ToggleOnShift(clicked->ClickEvent().shiftKey); });

    layout = std::make_shared<VerticalLayout>();
    layout->AddChild(statusLabel);
    layout->AddChild(DefaultSpacer);
    layout->AddChild(runnerLabel);
    captureShown_ = CaptureExists(capture_);
    if (captureShown_) layout->AddChild(captureLabel);
    content = layout;
    // As in every form: no shared pointer owns the form yet.
    const ControlPtr self(ControlPtr(), this);
    content->AddToParent(self);

    // Nothing shows the button; it stays out of the layout.
    resetButton = std::make_shared<Button>("ButtonReset", 0, 0, "Reset");
    resetButton->click.connect([this](std::shared_ptr<Button>) { OnReset(); });
    resetButton->AddToParent(self);
    resetButton->SetHidden(true);
    Relayout();
}

MiddleManForm::~MiddleManForm() = default;

void MiddleManForm::OnLeftClick(MouseEventArgs& e) {
    Form::OnLeftClick(e);
    ToggleOnShift(e.shiftKey);
}

void MiddleManForm::ToggleOnShift(bool shiftHeld) {
    // The click's own modifiers: by the time the mouse input thread handles
    // a quick Shift+click the key may be up again in the key table.
    if (!shiftHeld) return;
    const bool details = !details_.load();
    details_ = details;
    runnerLabel->SetHidden(!details);
    captureLabel->SetHidden(!details);
    toggled_ = true;
}

bool MiddleManForm::Change(Label& label, const String& text) {
    if (label.GetText() == text) return false;
    label.SetText(text);
    return true;
}

String MiddleManForm::DetailText() {
    const auto now = std::chrono::steady_clock::now();
    if (detailText_.empty() || now - detailBuilt_ >= kDetailRefresh) {
        detailText_ = "Local Address: " + hostName_ + " (" + localAddresses_ + ")\n" + "Servers: " +
                      String(int(ServerInterface::ServerCount())) + "\n" + ServerInterface::GetStatusText() + "\n" +
                      ServerInterface::GetQueueReport() + "\n" + "\n" + platform::GetSystemReport();
        detailBuilt_ = now;
    }
    return detailText_;
}

void MiddleManForm::OnUpdate() {
    bool changed = toggled_.exchange(false);
    const bool details = details_.load();
    if (HasServerInterface()) {
        if (details) {
            changed = Change(*statusLabel, DetailText()) || changed;
            // The queue's and the system's figures move without an event.
            FrameDemand::RequestAt(MonotonicMilliseconds() + double(kDetailRefresh.count()));
        } else {
            detailText_.clear();
            changed = Change(*statusLabel, ServerInterface::IsConnected() ? "Status: CONNECTED" : "Status: NOT CONNECTED") ||
                      changed;
            // The update line keeps its last text while the updater neither
            // runs nor has finished.
            if (ServerInterface::IsUpdating())
                changed = Change(*runnerLabel, "Downloading Updates") || changed;
            else if (ServerInterface::IsUpdateFinished())
                changed = Change(*runnerLabel, ServerInterface::HasNewUpdates() ? "New Updates Available"
                                                                                : "Update Completed") ||
                          changed;
        }
    }
    const String captureText =
        CaptureExists(capture_) && details
            ? "Grabbed: " + String(int(capture_.grabbed ? capture_.grabbed() : 0)) + "\nDrawn: " +
                  String(int(capture_.drawn ? capture_.drawn() : 0))
            : String();
    changed = Change(*captureLabel, captureText) || changed;

    // The form follows its text; laid out only when something changed, as
    // a layout pass every frame would cost more than the whole form.
    if (!changed) return;
    Relayout();
    SetWidth(layout->GetWidth() + SideMargins);
    SetHeight(layout->GetHeight() + VerticalMargins);
    Relayout();
}

void MiddleManForm::OnReset() {
    ServerInterface::Disconnect();
    // Replaced under the interface's own lock; callers holding the old one
    // finish with it before it ends.
    CreateServerInterface();
    ServerInterface::Connect();
}

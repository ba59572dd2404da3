/*
 * Registers the maker of the "MiddleManForm" row, which gives the form three functions to ask
 * about the capture card instead of the card itself.
 */
#include "app/document/MiddleManFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "capture/input/CaptureBase.h"
#include "server/status/MiddleManForm.h"

namespace {

// The card in use when asked; each hook keeps its own copy while it reads.
CaptureStatusHooks CaptureCounters() {
    // The order matters, as the hooks are filled by position: card present, grabbed count, drawn
    // count. Each asks for the device separately, so a card that goes away after the first
    // answered true simply yields 0 from the others.
    return {[] { return ActiveCaptureDevice.Get() != nullptr; },
            [] {
                const auto device = ActiveCaptureDevice.Get();
                return device ? device->GetGrabbed() : 0;
            },
            [] {
                const auto device = ActiveCaptureDevice.Get();
                return device ? device->GetDrawn() : 0;
            }};
}

std::shared_ptr<Control> MakeMiddleManForm(const String& name, int top, int left, int width, int height) {
    return std::make_shared<MiddleManForm>(name, top, left, width, height, CaptureCounters());
}

}  // namespace

void InstallMiddleManForm() { RegisterFormRowUnlessPresent("MiddleManForm", {MakeMiddleManForm, {}, {}}); }

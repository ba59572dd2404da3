/*
 * Builds the recorder form and ties it to VR from both sides: the form gets callbacks that read
 * the headset's views, and the headset menu gets actions that drive the form. Both ties are made
 * in the maker, the view callbacks before the form is constructed.
 */
#include "app/document/RecorderFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "capture/forms/RecorderForm.h"
#include "vr/menus/VRFormActions.h"
#include "vr/runtime/VRWrapper.h"

namespace {

// The headset's views, read from the VR wrapper each time: the wrapper is
// made at start-up and dropped when the runtime stops.
RecorderVRHooks HeadsetViews() {
    RecorderVRHooks hooks;
    hooks.present = [] { return GetVRWrapper() != nullptr; };
    hooks.eyeTexture = [](int eye) {
        // The local shared pointer keeps the wrapper alive for the whole call. Each hook tests it
        // anew, because it may be gone since "present" answered true; the texture is then 0.
        const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
        return wrapper ? std::uint32_t(wrapper->GetEyeTexture(eye)) : 0u;
    };
    hooks.eyeResolveFramebuffer = [](int eye) {
        const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
        return wrapper ? std::uint32_t(wrapper->GetEyeResolveFramebuffer(eye)) : 0u;
    };
    hooks.renderSize = [] {
        const std::shared_ptr<VRWrapperBase> wrapper = GetVRWrapper();
        // Without a wrapper the size is 0 by 0.
        const std::pair<int, int> size = wrapper ? wrapper->GetRenderSize() : std::pair<int, int>{0, 0};
        return std::make_pair(std::int32_t(size.first), std::int32_t(size.second));
    };
    return hooks;
}

std::shared_ptr<Control> MakeRecorderForm(const String& name, int top, int left, int width, int height) {
    SetRecorderVRHooks(HeadsetViews());
    const auto form = std::make_shared<RecorderForm>(name, top, left, width, height);
    // The headset menu's recorder items drive this form; "Start" records
    // the headset's view.
    const std::weak_ptr<RecorderForm> weak = form;
    SetVRRecorderActions(
        [weak] {
            if (const auto made = weak.lock()) {
                // The view is chosen before recording starts; once the form is gone, all three
                // actions do nothing.
                made->SelectView("VR View");
                made->OnRecord();
            }
        },
        [weak] {
            if (const auto made = weak.lock()) made->OnPause();
        },
        [weak] {
            if (const auto made = weak.lock()) made->OnStop();
        });
    return form;
}

}  // namespace

void InstallRecorderForm() { RegisterFormRowUnlessPresent("RecorderForm", {MakeRecorderForm, {}, {}}); }

#include "vr/scene/VRDocument.h"

#include <mutex>

#include "vr/controls/VRSelection.h"

std::shared_ptr<VRDocument> VRDocument::GetInstance() {
    static std::once_flag once;
    static std::shared_ptr<VRDocument> instance;
    std::call_once(once, [] { instance = std::make_shared<VRDocument>(); });
    return instance;
}

void VRDocument::Initialize() {}

void VRDocument::SelectElement(std::int32_t uid) { SelectVRElement(uid); }

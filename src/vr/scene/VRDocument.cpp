#include "vr/scene/VRDocument.h"

#include <mutex>

std::shared_ptr<VRDocument> VRDocument::GetInstance() {
    static std::once_flag once;
    static std::shared_ptr<VRDocument> instance;
    std::call_once(once, [] { instance = std::make_shared<VRDocument>(); });
    return instance;
}

void VRDocument::Initialize() {}

void VRDocument::EnsureDeviceControl(std::uint32_t) {}

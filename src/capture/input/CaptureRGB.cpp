#include "capture/input/CaptureRGB.h"

#include <mutex>
#include <utility>

#include "foundation/logging/Log.h"

SharedSlot<CaptureBase> ActiveCaptureDevice;

namespace {

std::mutex makerLock;
CaptureDeviceMaker maker;

}  // namespace

bool CaptureRGB::StartCapture() {
    kind = KindCaptureCard;
    Log("Unable to dynamically load RGB DLL");
    return false;
}

void SetCaptureDeviceMaker(CaptureDeviceMaker newMaker) {
    std::lock_guard hold(makerLock);
    maker = std::move(newMaker);
}

std::shared_ptr<CaptureBase> MakeCaptureDevice() {
    CaptureDeviceMaker make;
    {
        std::lock_guard hold(makerLock);
        make = maker;
    }
    if (make) return make();
    return std::make_shared<CaptureRGB>();
}

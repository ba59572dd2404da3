#include "anatomy/scene/DataSynk.h"

#include <cstdio>
#include <mutex>

#include "foundation/logging/Log.h"
#include "gui/forms/MessageBoxForm.h"
#include "volume/elements/Element.h"

SharedSlot<DataSynk> TheDataSynk;

namespace {

std::mutex makerLock;
DataSynk::BodyAreaMaker& Maker() {
    static DataSynk::BodyAreaMaker maker;
    return maker;
}

}  // namespace

DataSynk::DataSynk() : Control("DataSynk", 0, 0, 0, 0) {}

DataSynk::~DataSynk() = default;

void DataSynk::SetBodyAreaMaker(BodyAreaMaker maker) {
    std::lock_guard hold(makerLock);
    Maker() = std::move(maker);
}

std::shared_ptr<BodyArea> DataSynk::GetBodyArea() const { return bodyArea_.Get(); }

void DataSynk::LoadBodyArea(std::int32_t number, std::int32_t globalRiskUid, std::int32_t dataOrientation) {
    BodyAreaMaker maker;
    {
        std::lock_guard hold(makerLock);
        maker = Maker();
    }
    bodyArea_.Set(maker ? maker(number, globalRiskUid, dataOrientation) : nullptr);
    bodyAreaNumber_ = number;
}

void DataSynk::ChangeBodyArea(std::int32_t number) {
    if (number == bodyAreaNumber_) return;
    bodyArea_.Set(nullptr);
    bodyAreaNumber_ = 0;
    if (number > 0) LoadBodyArea(number, 0, 0);
}

void DataSynk::ShowElementVolume(const Element* element) {
    if (!element) return;
    char cubicCentimetres[64];
    std::snprintf(cubicCentimetres, sizeof cubicCentimetres, "%f", element->GetVolume() / 1000);
    const String caption = "Volume Calculations";
    const String message = "The volume of '" + element->GetName() + "' is " + cubicCentimetres +
                           " cubic centimeters (cm^3).";
    if (const std::shared_ptr<MessageBoxForm> box = TheMessageBoxForm)
        box->ShowMessage(caption, message);
    else
        Log(caption + ": " + message);
}

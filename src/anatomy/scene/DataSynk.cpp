#include "anatomy/scene/DataSynk.h"

#include <mutex>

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

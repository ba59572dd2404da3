#include "gl/view/LiveDrawSettings.h"

#include "gl/window/ThreadContract.h"

LiveDrawSettings CurrentSettings;

void LiveDrawSettings::BeginFrame() {
    CHECK_MAIN_THREAD();
    frame_ = Copy();
}

const CurrentDrawSettings& LiveDrawSettings::Frame() const {
    CHECK_MAIN_THREAD();
    return frame_;
}

CurrentDrawSettings& LiveDrawSettings::MutableFrame() {
    CHECK_MAIN_THREAD();
    return frame_;
}

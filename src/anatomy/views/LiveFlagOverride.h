#pragma once
// One switch of the live draw settings set for the length of a scope and
// put back as it was, through the record's locked updates.
#include "gl/view/LiveDrawSettings.h"

class LiveFlagOverride {
public:
    LiveFlagOverride(bool CurrentDrawSettings::*flag, bool value)
        : flag_(flag), saved_(CurrentSettings.Read([flag](const CurrentDrawSettings& s) { return s.*flag; })) {
        CurrentSettings.Update([flag, value](CurrentDrawSettings& s) { s.*flag = value; });
    }
    ~LiveFlagOverride() {
        CurrentSettings.Update([flag = flag_, saved = saved_](CurrentDrawSettings& s) { s.*flag = saved; });
    }
    LiveFlagOverride(const LiveFlagOverride&) = delete;
    LiveFlagOverride& operator=(const LiveFlagOverride&) = delete;

private:
    bool CurrentDrawSettings::*flag_;
    bool saved_;
};

#pragma once
// The live draw settings, CurrentSettings: the one record of the view that
// views, tools and forms change from their own threads while the main thread
// draws with it (LiveRecord.h says how).
//
// Lock order: DrawSettingsLock (the running transition) before this lock.
#include "gl/view/CurrentDrawSettings.h"
#include "gl/view/LiveRecord.h"

using LiveDrawSettings = LiveRecord<CurrentDrawSettings>;

// The live settings.
extern LiveDrawSettings CurrentSettings;

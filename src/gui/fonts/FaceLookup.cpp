/*
 * One global pointer holds the lookup that each font load reads afresh.
 */
#include "gui/fonts/FaceLookup.h"

#include "platform/fonts/Fonts.h"

namespace {
// Never null, so callers need no check.
FaceLookup lookup = platform::FindInstalledFontOrStandIn;
}  // namespace

void UseFaceLookup(FaceLookup replacement) {
    lookup = replacement ? replacement : platform::FindInstalledFontOrStandIn;
}

FaceLookup CurrentFaceLookup() { return lookup; }

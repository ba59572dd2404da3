#pragma once
// Checks the 3D controls share before they act on controller input. Any
// thread (the VR input thread in practice).
#include <cstdint>

#include "foundation/text/String.h"

// True when the device holds the left- or right-hand role and that hand's
// tool on the VR control form is the pointer.
bool IsPointingController(std::uint32_t device);

// A rate limiter by key text: true when the key was never seen or its last
// accepted event lies more than `intervalMs` ago; a refused event leaves
// the stamp, so a burst passes once per interval from its last acceptance.
bool ControllerEventDebounce(const String& key, std::int32_t intervalMs);

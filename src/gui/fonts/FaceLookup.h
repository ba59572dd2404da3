#pragma once
// How a font finds the file of a face name. The installed-font lookup of the
// platform serves by default; tests put in their own to reach the paths of
// a system without the faces.
#include "foundation/text/String.h"

// Fills the face's display name and its file's path; false when no
// installed face answers to the name.
using FaceLookup = bool (*)(const String& candidate, String& name, String& file);

// The lookup fonts use from now on; nullptr restores the platform's.
// Main thread only, while no font loads.
void UseFaceLookup(FaceLookup lookup);
FaceLookup CurrentFaceLookup();

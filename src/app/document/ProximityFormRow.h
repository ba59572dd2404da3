#pragma once
// Registers the maker of the start-up table's "ProximityForm" row: the
// proximity tracking form, with its pick given its scene-pointer slot.
// Main thread, before the agreement is answered.
void InstallProximityForm();

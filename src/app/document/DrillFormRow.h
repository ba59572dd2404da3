#pragma once
// Registers the maker of the start-up table's "DrillForm" row: the drill
// probe, with its origin and destination picks given their scene-pointer
// slots. Main thread, before the agreement is answered.
void InstallDrillForm();

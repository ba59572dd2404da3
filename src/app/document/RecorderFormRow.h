#pragma once
// Registers the maker of the start-up table's "RecorderForm" row: the
// recorder's tool form, which the tool bar's "Recorder" button opens and
// closes, offering the headset's views while VR mode runs. Main thread,
// before the agreement is answered.
void InstallRecorderForm();

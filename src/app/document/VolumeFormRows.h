#pragma once
// The rows of the start-up table that the volume forms fill: "WindowForm",
// the volume visualisation form with the transfer-function editor, whose
// maker fills the document's hook that resets the transfer function at the
// tumour-mode start; "LightingForm"; "VolumeForm"; and
// "VolumeStatisticsForm", the dose-volume statistics form. Main thread,
// before the agreement is answered.
void InstallVolumeForms();

#pragma once
// Registers the maker of the start-up table's "OpacityForm" row: the main
// controls panel, which places itself at the bottom centre of the GUI.
// Main thread, before the agreement is answered.
void InstallOpacityForm();

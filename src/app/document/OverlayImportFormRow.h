#pragma once
// Registers the maker of the start-up table's "OverlayImportForm" row: the
// overlay import, with its loading step for the first file of a drop. Main
// thread, before the agreement is answered.
void InstallOverlayImportForm();

#pragma once
// Registers the maker of the start-up table's "PresentationForm" row: the
// presentation settings form, whose row also hands F1-F12 and the dropped
// files to it, and the game pad's shoulder buttons through the document's
// hooks. Main thread, before the agreement is answered.
void InstallPresentationForm();

#pragma once
// Registers the maker of the start-up table's "KeyForm" row: the
// orientation key, with the document's tumour-mode flag and the docking
// hook through which the body-area selection's "Go" docks it; and hands
// the scene-pointer tools' wiring to the document's answer to the
// agreement. Main thread, before the agreement is answered.
void InstallKeyForm();

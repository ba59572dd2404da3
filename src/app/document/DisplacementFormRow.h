#pragma once
// Registers the maker of the start-up table's "DisplacementForm" row: the
// local deform tool, whose pick handler joins the scene's first pointer
// signal in its slot. Main thread, before the agreement is answered.
void InstallDisplacementForm();

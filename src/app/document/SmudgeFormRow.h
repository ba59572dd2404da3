#pragma once
// Registers the maker of the start-up table's "SmudgeForm" row: the smudge
// tool, whose drag handler joins the scene's second pointer signal in its
// slot. Main thread, before the agreement is answered.
void InstallSmudgeForm();

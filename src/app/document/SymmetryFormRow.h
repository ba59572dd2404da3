#pragma once
// Registers the maker of the start-up table's "SymmetryForm" row: the
// symmetry finder, made hidden; nothing in the program opens it. Main
// thread, before the agreement is answered.
void InstallSymmetryForm();

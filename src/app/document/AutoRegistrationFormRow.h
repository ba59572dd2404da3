#pragma once
// Registers the maker of the start-up table's "AutoRegistrationForm" row:
// the alignment-quality form, made hidden; nothing opens it. Main thread,
// before the agreement is answered.
void InstallAutoRegistrationForm();

#pragma once
// The body-area selection's row of the start-up table: its maker makes the
// form, which the table keeps in TheBodyAreaSelectionForm, and fills the
// form's hooks to the document (package availability, the tumour-mode
// start, the structure selection) and the document's "Go Home" hook to the
// form's Reset. Main thread, before the agreement is answered.
void InstallBodyAreaSelectionForm();

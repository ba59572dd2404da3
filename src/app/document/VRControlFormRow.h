#pragma once
// Registers the maker of the start-up table's "VRControlForm" row (made
// only in VR, shown at once) and gives the form the document's mirror
// calls: "VR Mode" enters the mirror, Enter leaves it. Main thread, before
// the agreement is answered.
void InstallVRControlForm();
// The tool bar's "VR" toggle set from the form's visibility once both
// exist: the form is shown at once, and an unchecked toggle's first click
// would "show" a form already shown. Main thread, after the table's forms.
void SyncVRToolBarToggle();

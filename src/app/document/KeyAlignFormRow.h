#pragma once
// Registers the maker of the start-up table's "KeyAlignForm" row: the
// alignment workspace, which fills the volume forms' slot of it and hides
// the document's volume form whenever it is shown. Main thread, before the
// agreement is answered.
void InstallKeyAlignForm();

#pragma once
// Registers the maker of the start-up table's "PACSPreviewForm" row: the
// patient browser, its "PACS" tab showing the document's storage server and
// its "Archive" tab listing the archive unless "--disable-archive" was
// given. Main thread, before the agreement is answered.
void InstallPACSPatientForm();

#pragma once
// The hypertext form's row of the start-up table ("HTMLForm"): its maker
// fills the form's slot and the info area's hooks to the document, and
// turns the document's selections and page texts into the form's render
// tasks, appended in the order they come.
void InstallHTMLForm();

#pragma once
// The information form's row of the start-up table ("InfoForm"): its maker
// fills the form's slot, the document's hooks to the form (its title text,
// LoadHierarchy, ResetHierarchy and RevealItem).
void InstallInfoForm();

#pragma once
// The report form's row of the start-up table ("DiagnosticForm"): its maker
// fills the report's slot and hooks and lends the scene tools the form's
// ShowForElements and Hide.
void InstallDiagnosticForm();

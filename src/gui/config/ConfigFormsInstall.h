#pragma once
// The configuration and matrix forms among the root's standard forms.
#include <memory>

class ConfigForm;
class MatrixForm;

// The program's forms, made by the root's Initialize once
// InstallConfigForms has run; empty before.
extern std::shared_ptr<ConfigForm> TheConfigForm;
extern std::shared_ptr<MatrixForm> TheMatrixForm;

// Lets the root make both forms, hidden, a quarter of the GUI screen in
// from its top-left corner. Called once at start-up, before the root's
// Initialize.
void InstallConfigForms();

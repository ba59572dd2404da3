/*
 * Sets up the shared dialog step for saving, with a 2600-character buffer.
 */
#include "platform/dialogs/SaveFileDialog.h"

#include <utility>

SaveFileDialog::SaveFileDialog(Callback callback)
    : FileNameDialog(platform::FileDialogKind::Save, kFileNameCapacity, std::move(callback)) {}

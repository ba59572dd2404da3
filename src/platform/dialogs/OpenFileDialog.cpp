/*
 * Sets up the shared dialog step for opening, with a 67600-character buffer.
 */
#include "platform/dialogs/OpenFileDialog.h"

#include <utility>

OpenFileDialog::OpenFileDialog(Callback callback)
    : FileNameDialog(platform::FileDialogKind::Open, kFileNameCapacity, std::move(callback)) {}

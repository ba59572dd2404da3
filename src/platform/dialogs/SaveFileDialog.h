#pragma once
// The save-file dialog: asks before it accepts an existing file's name, sets
// no default extension, so the path is exactly what the user typed or picked.
#include "platform/dialogs/FileNameDialog.h"

class SaveFileDialog : public FileNameDialog {
public:
    static constexpr std::size_t kFileNameCapacity = 2600;
    explicit SaveFileDialog(Callback callback = {});
};

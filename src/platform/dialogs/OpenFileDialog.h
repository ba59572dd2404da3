#pragma once
// The open-file dialog: one existing file in an existing folder. Its owner
// creates it with make-shared, configures it and has it run away from the
// main thread; the choice arrives through the callback.
#include "platform/dialogs/FileNameDialog.h"

class OpenFileDialog : public FileNameDialog {
public:
    static constexpr std::size_t kFileNameCapacity = 67600;
    explicit OpenFileDialog(Callback callback = {});
};

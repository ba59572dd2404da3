#pragma once
// How the save and load forms open their file dialog: the same steps for
// Save, Append and Replace, and the buttons that open it kept off while it
// runs.
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "gui/files/FileTypes.h"
#include "gui/frames/Form.h"
#include "gui/widgets/PictureButtons.h"
#include "platform/dialogs/FileNameDialog.h"

namespace filesform {

// The message shown when a button opens the dialog with no kind ticked.
struct NothingTicked {
    String caption;
    String text;
};

// The buttons that open the dialog are disabled exactly while it runs.
void DisableWhileDialogRuns(const FileNameDialog& dialog, const std::vector<std::shared_ptr<PictureButton>>& openers);

// A button that opens the dialog: with no kind ticked, the message and
// nothing else; while the dialog runs, nothing; otherwise `answer` becomes
// the dialog's callback (an empty one keeps the callback it has), the
// dialog starts (over the main window in a remote session, owned by none
// otherwise), the openers are disabled while it runs and the form hides.
void StartFileDialog(Form& form, FileNameDialog& dialog, const std::vector<FileType*>& types,
                     const NothingTicked& nothingTicked, FileNameDialog::Callback answer,
                     const std::vector<std::shared_ptr<PictureButton>>& openers);

}  // namespace filesform

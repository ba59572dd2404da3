#include "gui/files/FileFormsInstall.h"

#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/root/HeadControl.h"

namespace {

// Their rows among the root's standard forms: the first two.
constexpr int SaveFormPlace = 0;
constexpr int LoadFormPlace = 1;

}  // namespace

void InstallFileForms() {
    // Each form places itself (it re-centres as types are added), so the GUI
    // size is not needed here.
    HeadControl::RegisterStandardForm(SaveFormPlace, [](int, int) -> Control::ControlPtr {
        TheSaveForm = std::make_shared<SaveForm>("SaveForm");
        return TheSaveForm;
    });
    HeadControl::RegisterStandardForm(LoadFormPlace, [](int, int) -> Control::ControlPtr {
        TheLoadForm = std::make_shared<LoadForm>("LoadForm");
        return TheLoadForm;
    });
}

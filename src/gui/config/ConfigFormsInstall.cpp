/*
 * Registers a factory for each of the two forms with the root. When called with the GUI size, a
 * factory makes its form, stores it in the matching global and returns that same pointer.
 */
#include "gui/config/ConfigFormsInstall.h"

#include "gui/config/ConfigForm.h"
#include "gui/config/MatrixForm.h"
#include "gui/root/HeadControl.h"

std::shared_ptr<ConfigForm> TheConfigForm;
std::shared_ptr<MatrixForm> TheMatrixForm;

namespace {

// Their rows among the root's standard forms.
constexpr int ConfigFormPlace = 3;
constexpr int MatrixFormPlace = 4;

// The configuration form grows from this size to its content.
constexpr int ConfigFormStartSide = 100;

}  // namespace

void InstallConfigForms() {
    HeadControl::RegisterStandardForm(ConfigFormPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        TheConfigForm = std::make_shared<ConfigForm>("ConfigForm", guiHeight / 4, guiWidth / 4, ConfigFormStartSide,
                                                     ConfigFormStartSide);
        return TheConfigForm;
    });
    HeadControl::RegisterStandardForm(MatrixFormPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        // Top comes before left, so the height is passed first: a 1600 x 1200 GUI gives top 300,
        // left 400.
        TheMatrixForm = std::make_shared<MatrixForm>("MatrixForm", guiHeight / 4, guiWidth / 4);
        return TheMatrixForm;
    });
}

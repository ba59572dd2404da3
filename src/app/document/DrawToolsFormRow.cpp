#include "app/document/DrawToolsFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "server/connection/ServerInterface.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawToolsForm.h"

namespace {

std::shared_ptr<Control> MakeDrawToolsForm(const String& name, int top, int left, int width, int height) {
    SetDrawFileRelay({HasServerInterface, ServerInterface::IsConnected, ServerInterface::SaveFiles,
                      ServerInterface::GetFile});
    return std::make_shared<DrawToolsForm>(name, top, left, width, height);
}

}  // namespace

void InstallDrawToolsForm() { RegisterFormRowUnlessPresent("DrawToolsForm", {MakeDrawToolsForm, {}, {}}); }

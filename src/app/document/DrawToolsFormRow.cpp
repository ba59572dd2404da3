/*
 * Registers a maker that lends the server interface's operations to the drawing tools and then
 * creates their form. FetchDrawing stands between the two and turns the server's fetch results
 * into the tools' own DrawFetch values.
 */
#include "app/document/DrawToolsFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "server/connection/ServerInterface.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawToolsForm.h"

namespace {

DrawFetch FetchDrawing(const String& name, const String& saveAs, std::uint32_t largestFile) {
    switch (ServerInterface::FetchFile(name, saveAs, largestFile)) {
    case ServerInterface::FetchResult::Received: return DrawFetch::Received;
    case ServerInterface::FetchResult::NotOnRecord: return DrawFetch::NotOnRecord;
    case ServerInterface::FetchResult::Unusable: return DrawFetch::Unusable;
    case ServerInterface::FetchResult::NoServer: return DrawFetch::NoServer;
    }
    // Reached only by a result outside the four cases, which is then treated as no server.
    return DrawFetch::NoServer;
}

std::shared_ptr<Control> MakeDrawToolsForm(const String& name, int top, int left, int width, int height) {
    // Set before the form is constructed, so the relay is in place from the form's first use of
    // it.
    SetDrawFileRelay({HasServerInterface, ServerInterface::IsConnected, ServerInterface::SaveFiles, FetchDrawing});
    return std::make_shared<DrawToolsForm>(name, top, left, width, height);
}

}  // namespace

void InstallDrawToolsForm() { RegisterFormRowUnlessPresent("DrawToolsForm", {MakeDrawToolsForm, {}, {}}); }

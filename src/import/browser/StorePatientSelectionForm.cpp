/*
 * Builds the panel that lists the patients in ReceivedPatientsSlot below a text telling how to
 * reach the storage server. Create constructs the panel, stacking a prompt, that text and the base
 * class's scrolling list in one column, then connects it to the slot's tree. From then on the base
 * class turns the tree's announcements into rows.
 */
#include "import/browser/StorePatientSelectionForm.h"

#include <string>

#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Label.h"
#include "import/server/StoreSCP.h"
#include "import/tree/PatientTrees.h"
#include "platform/report/SystemReport.h"

String StoreConnectionText(const StoreSCP& server) {
    const std::vector<String> addresses = platform::GetLocalAddresses().Split(',');
    // front() on an empty vector is undefined, hence the test. With "A,B" and port 104 the text
    // ends in "(A:104) ", with no address in "(:104) ".
    const String address = addresses.empty() ? String() : addresses.front();
    String text = "Alias:    \t" + server.GetAlias() + "\n" + "AE Title: \t" + server.GetTitle() + "\n" +
                  "Address:  \t" + platform::GetHostNameText() + " (" + address + ":" + std::to_string(server.GetPort()) +
                  ") ";
    if (server.GetUseTLS()) text += "[Encryypted]";
    return text;
}

StorePatientSelectionForm::StorePatientSelectionForm(String formName, int topValue, int leftValue, int widthValue,
                                                     int heightValue, const std::shared_ptr<StoreSCP>& server)
    : PatientSelectionForm(std::move(formName), topValue, leftValue, widthValue, heightValue) {
    labelPatients = std::make_shared<Label>(
        "LabelPatients", 0, 0, 0, "Please select a patient to view (loaded from PACS transfer):", Label::AlignLeft);
    connectionInfo = std::make_shared<Label>("ConnectionInfo", 0, 0, 600, "", Label::AlignLeft);
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(labelPatients);
    column->AddChild(DefaultSpacer);
    column->AddChild(connectionInfo);
    column->AddChild(DefaultSpacer);
    // The base class made this control with the patient list inside but gave it no place; without
    // this line no row would show.
    column->AddChild(std::make_shared<StretchFullLayout>(scrollPatients));
    content = column;
    // No shared pointer owns the panel yet; the layout keeps no pointer.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    Relayout();
    if (server) connectionInfo->SetText(StoreConnectionText(*server));
    Relayout();
}

std::shared_ptr<StorePatientSelectionForm> StorePatientSelectionForm::Create(String formName, int topValue,
                                                                             int leftValue, int widthValue,
                                                                             int heightValue,
                                                                             const std::shared_ptr<StoreSCP>& server) {
    auto panel = std::make_shared<StorePatientSelectionForm>(std::move(formName), topValue, leftValue, widthValue,
                                                             heightValue, server);
    // Not possible in the constructor: ConnectDirectory calls shared_from_this, which needs a
    // shared pointer that already owns the panel. Only patients announced after this call become
    // rows.
    panel->ConnectDirectory();
    return panel;
}

DicomDirectory::Pointer StorePatientSelectionForm::GetDirectory() { return ReceivedPatientsSlot.Get(); }

void StorePatientSelectionForm::SetDirectory(DicomDirectory::Pointer directory) {
    // The signal connection does not move with the slot, so DoClearPatients calls ConnectDirectory
    // after this.
    ReceivedPatientsSlot.Set(std::move(directory));
}

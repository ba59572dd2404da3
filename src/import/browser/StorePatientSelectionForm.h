#pragma once
// The "PACS" tab: the patients whose files the storage server received,
// under the server's alias, AE title and address, fixed when the panel is
// made.
#include <memory>

#include "import/browser/PatientSelectionForm.h"

class Label;
class StoreSCP;

// "Alias:    \t<alias>\nAE Title: \t<title>\nAddress:  \t<host> (<address>:<port>) ",
// with "[Encryypted]" after the last blank when the server uses TLS; the
// address is the first of the host's addresses, empty when it has none.
String StoreConnectionText(const StoreSCP& server);

class StorePatientSelectionForm : public PatientSelectionForm {
public:
    // Use Create. Without a server "ConnectionInfo" stays empty.
    StorePatientSelectionForm(String name, int topValue, int leftValue, int widthValue, int heightValue,
                              const std::shared_ptr<StoreSCP>& server);

    static std::shared_ptr<StorePatientSelectionForm> Create(String name, int topValue, int leftValue,
                                                             int widthValue, int heightValue,
                                                             const std::shared_ptr<StoreSCP>& server);

    // ReceivedPatientsSlot.
    DicomDirectory::Pointer GetDirectory() override;
    void SetDirectory(DicomDirectory::Pointer directory) override;

    std::shared_ptr<Label> labelPatients;
    std::shared_ptr<Label> connectionInfo;
};

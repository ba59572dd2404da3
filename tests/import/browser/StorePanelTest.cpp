// The "PACS" tab: the connection text of a running storage server, exact,
// and a row for the patient of files storescu sends, filed as the document
// files received files (into the store slot's tree of the moment).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "import/browser/BrowserPanelFixture.h"
#include "import/browser/StorePatientSelectionForm.h"
#include "import/scan/DicomFileFiling.h"
#include "import/server/StoreSCP.h"
#include "import/support/StoreServerFixture.h"
#include "import/support/TlsMaterial.h"
#include "platform/report/SystemReport.h"

using namespace browsertest;

namespace {

class StorePanel : public PanelFixture {};

// The text a server gives, exact: the address line ends with a blank, and a
// server that speaks TLS adds "[Encryypted]" after it.
std::string ExpectedConnectionText(StoreSCP& server, int port, bool tls) {
    // A host may have several addresses, listed with commas between them; the text shows just the
    // first.
    const String first = platform::GetLocalAddresses().Split(',').front();
    // The title is fixed as TESTSCP, so the settings these tests start their servers with must use
    // that title. The alias, in contrast, is asked from the server.
    return "Alias:    \t" + server.GetAlias() + "\nAE Title: \tTESTSCP\n" + "Address:  \t" +
           platform::GetHostNameText() + " (" + first + ":" + std::to_string(port) + ") " +
           (tls ? "[Encryypted]" : "");
}

TEST_F(StorePanel, TheConnectionTextNamesAliasTitleHostAndPortWithTheQuotedBlanksAndTabs) {
    // The port is picked before the server starts because both the setting and the expected text
    // need the same number.
    const int port = importtest::FreePort();
    importtest::RunningServer server("store-panel-text", {importtest::LoopbackSetting("panel", port)});
    ASSERT_TRUE(server.Server().IsServing());
    const auto panel = StorePatientSelectionForm::Create("StorePatientSelectionForm", 0, 0, 1000, 600,
                                                         server.Server().shared_from_this());
    const std::string expected = ExpectedConnectionText(server.Server(), port, false);
    EXPECT_EQ(panel->connectionInfo->GetText(), expected);
    // The label and the free function are checked against the same text, so neither can change its
    // wording alone.
    EXPECT_EQ(StoreConnectionText(server.Server()), expected);
    // A panel may be made without a server; its label then stays empty.
    const auto without = StorePatientSelectionForm::Create("StorePatientSelectionForm", 0, 0, 1000, 600, nullptr);
    EXPECT_EQ(without->connectionInfo->GetText(), "");
}

TEST_F(StorePanel, AServerSpeakingTlsIsMarkedEncryptedAfterTheAddress) {
    importtest::ScratchFolder material("store-panel-tls-material");
    importtest::MakeTlsMaterial(material);
    // A fatal assertion inside a helper ends only that helper, so the test has to stop itself
    // before it uses incomplete key material.
    if (HasFatalFailure()) return;
    const SCPSetting setting = importtest::TlsSetting("paneltls", material.Text(""));
    // The callback receives the server's own folder and puts the certificates there. Without a
    // recursive option the copy takes the files directly in "certs" but not the contents of
    // subfolders.
    importtest::RunningServer server("store-panel-tls", {setting}, 30, [&](const importtest::ScratchFolder& folder) {
        std::filesystem::copy(material.Native("certs"), folder.Native("certs"));
    });
    ASSERT_TRUE(server.Server().IsServing());
    // Checked first, so that a server which fell back to plain connections fails here and not as a
    // puzzling difference in the text.
    ASSERT_TRUE(server.Server().GetUseTLS());
    const auto panel = StorePatientSelectionForm::Create("StorePatientSelectionForm", 0, 0, 1000, 600,
                                                         server.Server().shared_from_this());
    // The test chose no port of its own here, so the expected text takes it from the running
    // server.
    EXPECT_EQ(panel->connectionInfo->GetText(), ExpectedConnectionText(server.Server(), server.Port(), true));
}

TEST_F(StorePanel, FilesSentWithStorescuAddARowForTheirPatient) {
    const int port = importtest::FreePort();
    importtest::RunningServer server("store-panel-row", {importtest::LoopbackSetting("panelrow", port)});
    ASSERT_TRUE(server.Server().IsServing());
    // Connected before anything is sent, so no file arrives unhandled. The slot is read again for
    // each file, which lets a replaced tree receive the later ones; with an empty slot the file is
    // not filed.
    server.Server().FileReceived.connect([](StoreSCP::Pointer, String path) {
        if (const auto tree = ReceivedPatientsSlot.Get()) FileDicomPath(*tree, path);
    });
    const auto panel = StorePatientSelectionForm::Create("StorePatientSelectionForm", 0, 0, 1000, 600,
                                                         server.Server().shared_from_this());
    // The option -aec names the called title and +sd makes storescu accept a folder and send the
    // files in it. An exit code other than 0 ends the test before the wait.
    ASSERT_EQ(importtest::RunCommand("storescu -aec TESTSCP +sd 127.0.0.1 " + std::to_string(port) + " " +
                                     std::string(importtest::Fixture("ct"))),
              0);
    // The row may appear some time after storescu has ended, so the count is polled. The folder's
    // files belong to one patient and must share one row.
    ASSERT_TRUE(studiestest::WaitFor([&] { return RowIds(*panel).size() == 1; }));
    EXPECT_EQ(RowIds(*panel), std::vector<std::string>{"FX-001"});
}

}  // namespace

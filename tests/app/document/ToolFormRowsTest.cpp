// The drawing and area rows of the start-up table: their makers give the
// tool forms, the drawing form reaches the relay interface through the
// operations lent to it, and the area strip takes the structure menu's
// "QUV Tool From Structure..." and hides the hypertext viewer.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anatomy/scene/ReportHook.h"
#include "app/document/AreaOfInterestFormRow.h"
#include "app/document/DocumentHooks.h"
#include "app/document/DrawToolsFormRow.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "gui/support/WidgetFixture.h"
#include "server/connection/ServerInterface.h"
#include "tools/areas/AreaOfInterestForm.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawToolsForm.h"
#include "volume/elements/Element.h"

namespace {

class ToolFormRows : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        SetDrawFileRelay({});
        SetDiagnosticReportHook({});
        ChangeDocumentHooks([](DocumentHooks& hooks) { hooks.customQUVTool = nullptr; });
        TheHTMLForm.Set(nullptr);
        DeleteServerInterface();
        RegisterFormRow("DrawToolsForm", {});
        RegisterFormRow("AreaOfInterestForm", {});
        WidgetFixture::TearDown();
    }
};

// A relay interface whose transfers are recorded.
class RecordingRelay : public ServerInterface {
public:
    explicit RecordingRelay(std::shared_ptr<std::vector<String>> uploads) : uploads_(std::move(uploads)) {}

protected:
    bool UploadFile(const String& path) override {
        uploads_->push_back(path);
        return true;
    }

private:
    std::shared_ptr<std::vector<String>> uploads_;
};

TEST_F(ToolFormRows, TheDrawingRowMakesTheDrawingFormWithTheRelayInterfaceLentToIt) {
    InstallDrawToolsForm();
    const FormRowHooks row = FindFormRow("DrawToolsForm");
    ASSERT_TRUE(row.make);
    const std::shared_ptr<Control> made = row.make("DrawToolsForm", 100, 10, 350, 0);
    const auto form = std::dynamic_pointer_cast<DrawToolsForm>(made);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "DrawToolsForm");
    EXPECT_EQ(form->GetText(), "Draw Tools");

    const DrawFileRelay relay = GetDrawFileRelay();
    ASSERT_TRUE(relay.exists && relay.isConnected && relay.saveFiles && relay.getFile);
    EXPECT_FALSE(relay.exists()) << "no interface yet";
    const auto uploads = std::make_shared<std::vector<String>>();
    InstallServerInterface(std::make_unique<RecordingRelay>(uploads));
    EXPECT_TRUE(relay.exists());
    EXPECT_FALSE(relay.isConnected()) << "the stand-in has no connected server";
    EXPECT_TRUE(relay.saveFiles("C:\\a.draw"));
    EXPECT_EQ(*uploads, std::vector<String>{"C:\\a.draw"});
    EXPECT_FALSE(relay.getFile("C:\\a.draw"));
}

TEST_F(ToolFormRows, TheAreaRowMakesTheStripThatTakesTheStructureMenusQUVTool) {
    InstallAreaOfInterestForm();
    const FormRowHooks row = FindFormRow("AreaOfInterestForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<AreaOfInterestForm>(row.make("AreaOfInterestForm", 110, 138, 40, 40));
    ASSERT_TRUE(form);

    int reportHides = 0;
    SetDiagnosticReportHook({{}, [&] { ++reportHides; }});
    const DocumentHooks hooks = GetDocumentHooks();
    ASSERT_TRUE(hooks.customQUVTool);
    // Without a scene the strip only hides the report.
    hooks.customQUVTool(nullptr);
    EXPECT_EQ(reportHides, 1);

    const auto viewer = std::make_shared<Control>("HTMLForm", 0, 0, 10, 10);
    viewer->SetHidden(false);
    TheHTMLForm.Set(viewer);
    ASSERT_TRUE(HasHTMLForm());
    ASSERT_TRUE(form->hideHypertextViewer);
    form->hideHypertextViewer();
    EXPECT_TRUE(viewer->IsHidden());
}

}  // namespace

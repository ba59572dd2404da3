// The drawing, area, drill and proximity rows of the start-up table: their
// makers give the tool forms, the drawing form reaches the relay interface
// through the operations lent to it, the area strip takes the structure
// menu's "QUV Tool From Structure..." and hides the hypertext viewer, and
// the click tools hear the scene's pointer in the contract's order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anatomy/scene/ReportHook.h"
#include "app/document/AreaOfInterestFormRow.h"
#include "app/document/AutoRegistrationFormRow.h"
#include "app/document/DocumentHooks.h"
#include "app/document/DrawToolsFormRow.h"
#include "app/document/DrillFormRow.h"
#include "app/document/ProximityFormRow.h"
#include "app/document/PresentationFormRow.h"
#include "info/shared/ToolBarSlots.h"
#include "tools/presets/PresentationForm.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/support/WidgetFixture.h"
#include "platform/input/VirtualKeys.h"
#include "server/connection/ServerInterface.h"
#include "tools/areas/AreaOfInterestForm.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawToolsForm.h"
#include "tools/drill/DrillForm.h"
#include "tools/pointer/ScenePointerTools.h"
#include "tools/proximity/ProximityForm.h"
#include "tools/registration/AutoRegistrationForm.h"
#include "anatomy/scene/DataSynk.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/elements/Element.h"

namespace {

// Installing a form fills process-wide tables and hooks. TearDown empties the ones these tests
// touch, so no test finds a maker, hook or form from the one before.
class ToolFormRows : public widgettest::WidgetFixture {
protected:
    void TearDown() override {
        SetDrawFileRelay({});
        SetDiagnosticReportHook({});
        // ChangeDocumentHooks edits the hooks in place, so clearing this one field leaves the
        // others as they were.
        ChangeDocumentHooks([](DocumentHooks& hooks) { hooks.customQUVTool = nullptr; });
        TheHTMLForm.Set(nullptr);
        DeleteServerInterface();
        RegisterFormRow("DrawToolsForm", {});
        RegisterFormRow("AreaOfInterestForm", {});
        RegisterFormRow("DrillForm", {});
        RegisterFormRow("ProximityForm", {});
        RegisterFormRow("PresentationForm", {});
        RegisterFormRow("AutoRegistrationForm", {});
        ThePresentationForm.Set(nullptr);
        ChangeDocumentHooks([](DocumentHooks& hooks) {
            hooks.previousPresentationPreset = nullptr;
            hooks.nextPresentationPreset = nullptr;
        });
        { const PresentationSettingsAccess list; list->clear(); }
        ClearScenePointerHandlers();
        WidgetFixture::TearDown();
    }
};

// A relay interface whose transfers are recorded.
class RecordingRelay : public ServerInterface {
public:
    // The recorded paths live in a shared vector because the relay itself is handed over to
    // InstallServerInterface. The test keeps its own reference and can read them without touching
    // the relay.
    explicit RecordingRelay(std::shared_ptr<std::vector<String>> uploads) : uploads_(std::move(uploads)) {}

protected:
    // Returning true lets the lent saveFiles operation report success, while the path shows what
    // it passed on.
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

    // The operations are fetched once, before an interface is installed. The same copy answers
    // false and later true, so they must look up the current interface at each call and not hold
    // on to one.
    const DrawFileRelay relay = GetDrawFileRelay();
    ASSERT_TRUE(relay.exists && relay.isConnected && relay.saveFiles && relay.fetchFile);
    EXPECT_FALSE(relay.exists()) << "no interface yet";
    const auto uploads = std::make_shared<std::vector<String>>();
    InstallServerInterface(std::make_unique<RecordingRelay>(uploads));
    EXPECT_TRUE(relay.exists());
    EXPECT_FALSE(relay.isConnected()) << "the stand-in has no connected server";
    EXPECT_TRUE(relay.saveFiles("C:\\a.draw"));
    // One save gives one upload, with the path unchanged.
    EXPECT_EQ(*uploads, std::vector<String>{"C:\\a.draw"});
    // A fetch without a server has its own result, so callers can tell it from a transfer that
    // went wrong.
    EXPECT_EQ(relay.fetchFile("C:\\a.draw", "C:\\a.draw.fetch", 1000), DrawFetch::NoServer)
        << "the stand-in has no server to ask";
}

TEST_F(ToolFormRows, TheAreaRowMakesTheStripThatTakesTheStructureMenusQUVTool) {
    InstallAreaOfInterestForm();
    const FormRowHooks row = FindFormRow("AreaOfInterestForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<AreaOfInterestForm>(row.make("AreaOfInterestForm", 110, 138, 40, 40));
    ASSERT_TRUE(form);

    int reportHides = 0;
    // The first operation of the hook is left empty because this test needs just the hiding one,
    // which counts its calls.
    SetDiagnosticReportHook({{}, [&] { ++reportHides; }});
    const DocumentHooks hooks = GetDocumentHooks();
    ASSERT_TRUE(hooks.customQUVTool);
    // Without a scene the strip only hides the report.
    hooks.customQUVTool(nullptr);
    // A null structure with no scene is a valid call: the report is still hidden, once.
    EXPECT_EQ(reportHides, 1);

    const auto viewer = std::make_shared<Control>("HTMLForm", 0, 0, 10, 10);
    // The viewer starts visible, so finding it hidden later proves that the form's callback did
    // it.
    viewer->SetHidden(false);
    TheHTMLForm.Set(viewer);
    ASSERT_TRUE(HasHTMLForm());
    ASSERT_TRUE(form->hideHypertextViewer);
    form->hideHypertextViewer();
    EXPECT_TRUE(viewer->IsHidden());
}

// Both tools listen to the same pointer event, so their order decides who gets a click that both
// could use. Proximity must be asked first and must let the click pass while its tracking is off.
TEST_F(ToolFormRows, TheDrillAndProximityRowsJoinTheScenePointerWithProximityFirst) {
    InstallDrillForm();
    InstallProximityForm();
    const auto drill = std::dynamic_pointer_cast<DrillForm>(FindFormRow("DrillForm").make("DrillForm", 0, 0, 100, 100));
    const auto proximity = std::dynamic_pointer_cast<ProximityForm>(
        FindFormRow("ProximityForm").make("ProximityForm", 0, 0, 600, 600));
    ASSERT_TRUE(drill && proximity);
    const auto synk = std::make_shared<DataSynk>();
    // The synk is a local of this test. ConnectScenePointerTools joins it to the handlers, and
    // PointerEvent below then drives both forms.
    ConnectScenePointerTools(*synk);
    drill->Show(true);
    proximity->Show(true);
    // The checked origin button arms the drill for the whole test. Proximity is armed later,
    // between the two clicks.
    drill->originButton->Check(true);
    const glm::dvec4 point(12.7, -3.2, 0.5, 1.0);
    // Each click needs a fresh event, because a tool that takes one sets consumed on it. The
    // leftChanged flag marks it as a change of the left button rather than a plain move.
    const auto click = [] {
        MouseEventArgs e = widgettest::Click(0, 0);
        e.leftChanged = true;
        return e;
    };
    MouseEventArgs first = click();
    synk->PointerEvent(first, point);
    // The label cuts towards zero: (12.7, -3.2, 0.5) shows as (12, -3, 0), where rounding down
    // would give -4.
    EXPECT_EQ(drill->originPositionLabel->GetText(), "(12, -3, 0)") << "tracking is off: the drill takes it";
    proximity->buttonTrack->Check(true);
    MouseEventArgs second = click();
    synk->PointerEvent(second, glm::dvec4(40.0, 2.0, 3.0, 1.0));
    EXPECT_TRUE(second.consumed);
    EXPECT_EQ(proximity->locationPositionLabel->GetText(), "Proximity Coordinate: (40, 2, 3)");
    // The drill still holds the first point in full, fractions included, although the second click
    // came at (40, 2, 3). Proximity consumed that click before the drill could move its origin.
    EXPECT_EQ(drill->GetOrigin(), point) << "with both armed, proximity wins";
}

TEST_F(ToolFormRows, ThePresentationRowHandsKeysDropsAndTheShoulderButtonsToTheFormItMade) {
    InstallPresentationForm();
    const FormRowHooks row = FindFormRow("PresentationForm");
    ASSERT_TRUE(row.make && row.hotkey && row.filesDropped);
    // The function keys have consecutive codes, so VK_F1 + 1 is F2.
    HotkeyManager::HotkeyInfo key{platform::VK_F1 + 1};
    // The row can receive keys before its maker has run. With no form to reach, the call must
    // simply return.
    row.hotkey(key, 1);
    row.filesDropped({"nothing.QA"});  // before the form exists: nothing to reach

    const auto form = std::dynamic_pointer_cast<PresentationForm>(row.make("PresentationForm", 130, 0, 400, 100));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "PresentationForm");
    EXPECT_EQ(form->GetText(), "Presentation");
    ThePresentationForm.Set(form);
    {
        // The access object ends with this block, before the key is pressed, because the handler
        // has to look through the same list itself.
        const PresentationSettingsAccess list;
        // Three presets, of which just index 1 is given the F2 key. The index tested next can
        // therefore come from no other entry.
        list->assign(3, PresentationSetting{});
        (*list)[1].Hotkey = platform::VK_F1 + 1;
    }
    row.hotkey(key, 1);
    EXPECT_EQ(form->CurrentIndex.load(), 1u) << "F2 found the second preset";
    const DocumentHooks hooks = GetDocumentHooks();
    ASSERT_TRUE(hooks.previousPresentationPreset && hooks.nextPresentationPreset);
    // Two steps from index 1 over three presets: 1 to 2, then past the end to 0.
    hooks.nextPresentationPreset();
    hooks.nextPresentationPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 0u) << "the game pad wraps past the last";
    // One step back from index 0 wraps the other way, to the last preset, 2.
    hooks.previousPresentationPreset();
    EXPECT_EQ(form->CurrentIndex.load(), 2u);
}

}  // namespace

// The maker must return a form that is still hidden and has no structures, so creating it at
// start-up shows nothing and needs no scene.
TEST_F(ToolFormRows, TheAlignmentQualityRowMakesItsFormHiddenWithAnEmptyList) {
    InstallAutoRegistrationForm();
    const FormRowHooks row = FindFormRow("AutoRegistrationForm");
    ASSERT_TRUE(row.make);
    const auto form = std::dynamic_pointer_cast<AutoRegistrationForm>(row.make("AutoRegistrationForm", 0, 0, 440, 440));
    ASSERT_TRUE(form);
    EXPECT_EQ(form->name, "AutoRegistrationForm");
    EXPECT_EQ(form->GetTop(), 0);
    EXPECT_EQ(form->GetLeft(), 0);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_TRUE(form->GetStructureUids().empty());
}

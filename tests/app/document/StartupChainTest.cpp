// The document's start-up chain on a GUI screen of 1280 x 720 units: the
// agreement shown by Initialize, the storage server started by it unless
// "--disable-PACS", and the answer: a decline that makes nothing, an
// acceptance that makes the scene controller and the table's forms in
// order and in their places (test forms stand for the rows), F1-F12 given
// to the presentation form when it has a key handler.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "anatomy/scene/DataSynk.h"
#include "anatomy/scene/ReportHook.h"
#include "anatomy/views/BodyAreaTextureForm.h"
#include "app/document/EULAForm.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "app/document/FormSlots.h"
#include "app/document/GLDocument.h"
#include "app/document/ReceivedSlice.h"
#include "app/shell/StartupHotkeys.h"
#include "app/state/AppState.h"
#include "capture/forms/CaptureModeForm.h"
#include "foundation/files/File.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "gl/view/Viewport.h"
#include "gl/window/Keyboard.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/Button.h"
#include "gui/keys/HotkeyManager.h"
#include "gui/support/WidgetFixture.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/ToggleButtons.h"
#include "info/report/DiagnosticForm.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "vr/runtime/VRWrapper.h"
#include "import/server/StoreSCP.h"
#include "info/toolbar/SearchForm.h"
#include "platform/input/VirtualKeys.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/alignment/KeyAlignForm.h"
#include "tools/alignment/ReorientForm.h"
#include "volume/elements/Element.h"
#include "volume/presentation/PresentationSetting.h"
#include "volume/presentation/PresentationSettingsList.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/volumes/VolumeForm.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The bounds a form was made with, in the order of the makers' arguments: top comes before left. A
// value-initialised one, with an empty name and zeros, stands for a form that was not made.
struct Made {
    std::string name;
    int top, left, width, height;
    bool operator==(const Made&) const = default;
};

void PrintTo(const Made& made, std::ostream* out) {
    *out << made.name << " (" << made.top << ", " << made.left << ", " << made.width << " x " << made.height << ")";
}

// Every row of the table, in its order.
const char* const kRowNames[] = {
    "LightingForm",   "OverlayImportForm", "WindowForm",          "KeyForm",
    "PresentationForm", "RecorderForm",    "KeyAlignForm",        "BodyAreaSelectionForm",
    "MiddleManForm",  "DrawToolsForm",     "VRControlForm",       "HTMLForm",
    "InfoForm",       "AreaOfInterestForm", "DiagnosticForm",     "DrillForm",
    "ProximityForm",  "DisplacementForm",  "SmudgeForm",          "TextureMaskForm",
    "SymmetryForm",   "BillboardAlignForm", "OpacityForm",        "VolumeForm",
    "AutoRegistrationForm", "FilterName",  "PACSPreviewForm",     "SearchForm",
    "BodyAreaTextureForm", "VolumeStatisticsForm"};

// Holds one document per test and the record of what its rows made. The form slots, the rows, the
// running flag and the window size are global, so SetUp brings them to a known state and TearDown
// puts them back.
class StartupChain : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        UseGui(1280, 720);
        // No server is started unless a test clears this flag before it calls StartDocument.
        StorageServerDisabled = true;
        // The tests of the decline and of the quit button leave this false, so it is set again on
        // both sides of a test.
        AppRunning = true;
        RenderTaskQueue::RunAll();
        // Every test starts without the forms of an earlier document.
        documenttest::EmptyFormSlots();
    }
    void TearDown() override {
        // Tasks still waiting run first, while the document and its forms exist.
        RenderTaskQueue::RunAll();
        // The test makers hold a pointer to this fixture, and some hooks refer to variables of a
        // test's body, so the earlier rows must be back before another test looks one up.
        for (auto& [name, hooks] : savedRows) RegisterFormRow(name, std::move(hooks));
        StorageServerDisabled = false;
        AppRunning = true;
        if (document) {
            // The server and the capture polling are stopped before the children go, so that
            // neither works on a document being taken apart.
            document->StoreServer->Stop();
            document->StopCapturePolling();
            // Forms that hold the document go with it, rather than keeping
            // it (and its element handlers) alive for later tests.
            document->ClearChildren();
            // The scene controller is held here and is no child, so clearing the children does not
            // let go of it.
            document->backgroundControl.Set(nullptr);
        }
        documenttest::EmptyFormSlots();
        PrimaryDocument = nullptr;
        SetLockedDocument(nullptr);
        // UseGui changed the size the GUI believes in; this sets it back to the size of the real
        // test window.
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    static void UseGui(int width, int height) {
        // At a scale of 100 percent one GUI unit is one pixel, so the numbers in the tests are the
        // window's own.
        GL::GuiScalePercent = 100;
        GL::ResizeWindow(width, height);
    }

    // Registers a test form for every row; each records what it was made
    // with, in the order made.
    void RegisterTestRows(const std::vector<std::string>& without = {}) {
        for (const char* name : kRowNames) {
            // The makers below hold this test: later tests get the rows back.
            savedRows.try_emplace(name, FindFormRow(name));
            // A row named in `without` is registered empty, which leaves it with no maker. Whether
            // it stays so depends on the order of calls: Initialize registers the product's forms
            // for rows without an owner, so calling this after StartDocument keeps the row empty,
            // and calling it before lets the product fill it.
            if (std::find(without.begin(), without.end(), name) != without.end()) {
                RegisterFormRow(name, {});
                continue;
            }
            // The arguments are recorded as passed, so `made` shows where a form was first put and
            // not where later steps moved it. The form itself is a plain Control, so a cast to a
            // product form gives null.
            RegisterFormRow(name, {[this](const String& rowName, int top, int left, int width, int height) {
                                       made.push_back({rowName, top, left, width, height});
                                       return std::make_shared<Control>(rowName, top, left, width, height);
                                   },
                                   {},
                                   {}});
        }
    }

    // The document as start-up makes it, initialised.
    void StartDocument() {
        // The document is made known as the primary and the locked one before Initialize, which
        // already makes forms and may look for it there.
        document = std::make_shared<GLDocument>();
        PrimaryDocument = document;
        SetLockedDocument(document);
        document->Initialize();
    }

    // Looks among the document's direct children and gives null when no child has the name, so a
    // comparison with a slot must also know that the slot is filled.
    std::shared_ptr<Control> Form(const std::string& name) {
        for (const auto& child : document->CopyChildren())
            if (child->name == name) return child;
        return nullptr;
    }

    // In the order of making, which the tests compare with the order of the table.
    std::vector<Made> made;
    std::map<std::string, FormRowHooks> savedRows;
    std::shared_ptr<GLDocument> document;
};

}  // namespace

// The agreement takes three quarters of the GUI each way, 960 x 540, and is centred: the top is
// (720 - 540) / 2 = 90 and the left is (1280 - 960) / 2 = 160.
TEST_F(StartupChain, InitializeShowsTheAgreementInTheMiddleOfTheGui) {
    StartDocument();
    const std::shared_ptr<EULAForm> agreement = TheEULAForm.Get();
    ASSERT_TRUE(agreement);
    EXPECT_TRUE(document->HasChild(agreement));
    EXPECT_FALSE(agreement->hidden);
    EXPECT_EQ((Made{agreement->name, agreement->GetTop(), agreement->GetLeft(), agreement->GetWidth(),
                    agreement->GetHeight()}),
              (Made{"EULAForm", 90, 160, 960, 540}));
    // The text is the program's own agreement, its carriage returns gone.
    ASSERT_FALSE(agreement->labelGroup->CopyChildren().empty());
    // The check before this one makes sure there is at least one label; without it the loop could
    // pass having looked at nothing.
    for (const auto& label : agreement->labelGroup->CopyChildren())
        EXPECT_EQ(label->GetText().find('\r'), std::string::npos);
    // The capture forms: the capture form's lower edge on the GUI's.
    const auto capture = TheCaptureForm.Get();
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->GetBottom(), 720);
    ASSERT_TRUE(TheCaptureModeForm.Get());
    EXPECT_EQ(TheCaptureModeForm.Get()->name, "CaptureModeForm");
    EXPECT_FALSE(TheDataSynk.Get()) << "nothing of the scene before the answer";
    EXPECT_FALSE(document->StoreServer->IsServerTaskRunning()) << "--disable-PACS starts nothing";
}

TEST_F(StartupChain, DeclineLogsEndsTheLoopAndMakesNothing) {
    RegisterTestRows();
    StartDocument();
    // Counted after Initialize, so the agreement and the capture forms are in the number and a
    // decline must leave it unchanged.
    const std::size_t children = document->CopyChildren().size();
    testsupport::LogCapture log;
    const auto agreement = TheEULAForm.Get();
    // The handler is called directly with the button as its sender. The answer is acted on by a
    // render task, so nothing can be checked until the queue is drained.
    agreement->declineButton->click(agreement->declineButton);
    RenderTaskQueue::RunAll();
    EXPECT_TRUE(log.HasMessage("User declined the terms of the agreement"));
    EXPECT_FALSE(log.HasMessage("Make Synk"));
    EXPECT_FALSE(AppRunning);
    EXPECT_FALSE(TheDataSynk.Get());
    EXPECT_TRUE(made.empty());
    EXPECT_EQ(document->CopyChildren().size(), children);
}

// Follows an acceptance from the click to the finished layout: first the log, then the scene
// controller, then the bounds each maker got, and last what the steps after the rows changed.
TEST_F(StartupChain, AcceptMakesTheSynkAndEveryRowInOrderInItsPlace) {
    RegisterTestRows();
    StartDocument();
    testsupport::LogCapture log;
    const auto agreement = TheEULAForm.Get();
    agreement->acceptButton->click(agreement->acceptButton);
    EXPECT_TRUE(made.empty()) << "the answer comes with the next drain";
    RenderTaskQueue::RunAll();
    // Then the scene controller's first body area makes the label font.
    const std::vector<std::string> messages = log.Messages();
    // Two messages are needed for the range below; with fewer its end would lie past the end of
    // the list.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 2),
              (std::vector<std::string>{"User accepted the terms of the agreement", "Make Synk"}));
    EXPECT_TRUE(AppRunning);

    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    ASSERT_TRUE(synk);
    // The scene controller is drawn as the background, so it has a place of its own beside the
    // child list.
    EXPECT_EQ(document->backgroundControl.Get(), synk);
    EXPECT_FALSE(document->HasChild(synk)) << "the background control is no child";

    // Outside VR there is no VR control form.
    const std::vector<Made> expected{
        {"LightingForm", 350, 350, 400, 100},
        {"OverlayImportForm", 200, 200, 300, 300},
        {"WindowForm", 150, 150, 600, 500},
        {"KeyForm", 520, 0, 640, 350},
        {"PresentationForm", 130, 0, 400, 100},
        {"RecorderForm", 130, 490, 400, 50},
        {"KeyAlignForm", 10, 10, 1260, 700},
        {"BodyAreaSelectionForm", 0, 0, 900, 400},
        {"MiddleManForm", 100, 445, 768, 90},
        {"DrawToolsForm", 100, 10, 350, 0},
        {"HTMLForm", 110, 10, 640, 470},
        {"InfoForm", 125, 780, 500, 495},
        {"AreaOfInterestForm", 110, 138, 40, 40},
        {"DiagnosticForm", 160, 138, 600, 510},
        {"DrillForm", 160, 440, 100, 100},
        {"ProximityForm", -40, 240, 600, 600},
        {"DisplacementForm", 360, 100, 400, 100},
        // Beside the scene's body, at the left edge.
        {"SmudgeForm", 360, 10, 400, 100},
        {"TextureMaskForm", 360, 600, 600, 100},
        {"SymmetryForm", 360, 600, 400, 100},
        {"BillboardAlignForm", 104, 384, 512, 512},
        {"OpacityForm", 505, 380, 400, 100},
        {"VolumeForm", 0, 0, 600, 600},
        {"AutoRegistrationForm", 0, 0, 440, 440},
        {"FilterName", 360, 360, 0, 0},
        {"PACSPreviewForm", 100, 130, 1020, 520},
        {"SearchForm", 0, 0, 1280, 20},
        // The area-of-interest form moved below the search bar (top 30).
        {"BodyAreaTextureForm", 80, 0, 512, 512},
        {"VolumeStatisticsForm", 50, 50, 512, 512},
    };
    // The table has 30 rows and 29 are made here. Some places follow from earlier forms: the
    // area-of-interest form at top 110 is 40 high, so the diagnostic form starts at 110 + 40 + 10
    // = 160. By the time the 3D view is made that form has moved to 30, which gives 30 + 40 + 10 =
    // 80.
    EXPECT_EQ(made, expected);

    // Each made form is the document's child and in its slot.
    EXPECT_EQ(TheWindowingForm.Get(), Form("WindowForm"));
    // The name of a row and the name of its slot can differ: "FilterName" fills the filter form's
    // slot, and "PACSPreviewForm" fills two slots.
    EXPECT_EQ(TheFilterForm.Get(), Form("FilterName"));
    EXPECT_EQ(ThePACSPatientForm.Get(), Form("PACSPreviewForm"));
    EXPECT_EQ(PatientBrowserSlot.Get(), Form("PACSPreviewForm")) << "also the import area's pointer";
    EXPECT_TRUE(HasHTMLForm());
    EXPECT_TRUE(HasPACSPatientForm());
    EXPECT_FALSE(TheVRControlForm.Get());

    // What the steps after the rows did.
    const auto selection = TheBodyAreaSelectionForm.Get();
    // The maker was given 0, 0; a later step centres the 900 x 400 form, which gives (720 - 400) /
    // 2 = 160 and (1280 - 900) / 2 = 190.
    EXPECT_EQ(selection->GetTop(), 160);
    EXPECT_EQ(selection->GetLeft(), 190);
    EXPECT_FALSE(selection->hidden);
    EXPECT_TRUE(TheVolumeForm.Get()->hidden);
    EXPECT_TRUE(TheFilterForm.Get()->hidden);
    // The maker was given a height of 495, so a later step made the form 100 units taller.
    EXPECT_EQ(TheInfoForm.Get()->GetHeight(), 595);
    EXPECT_FALSE(TheSearchForm.Get()->hidden) << "shown again at the end";
    // The test search bar is 20 high at the top edge, and forms below it start 10 under its
    // bottom, at 30. Their makers were given other tops, so this is a move made after the rows.
    for (const char* below : {"DisplacementForm", "AreaOfInterestForm", "HTMLForm", "InfoForm", "PACSPreviewForm"})
        EXPECT_EQ(Form(below)->GetTop(), 30) << below;
    EXPECT_EQ(TheDrawToolsForm.Get()->GetTop(), 30);
}

TEST_F(StartupChain, TheSelectionFormOfANarrowGuiIsTwoHundredNarrower) {
    UseGui(1000, 720);
    RegisterTestRows();
    StartDocument();
    // Calling CreateForms directly makes the forms within the call, with no click and no drain of
    // the queue.
    document->CreateForms(4);
    const auto selection = std::find_if(made.begin(), made.end(),
                                        [](const Made& row) { return row.name == "BodyAreaSelectionForm"; });
    ASSERT_NE(selection, made.end());
    // On 1000 units the 900 of the wider GUI would leave little margin, so the width becomes 1000
    // - 200 = 800 and the centred left edge (1000 - 800) / 2 = 100.
    EXPECT_EQ(selection->width, 800);
    EXPECT_EQ(TheBodyAreaSelectionForm.Get()->GetLeft(), 100);
}

// Without the area-of-interest and information forms, the rows that read
// their bounds use the table's rectangles, and the rest are still placed.
TEST_F(StartupChain, ARowWithoutMakerIsSkippedAndLaterRowsArePlaced) {
    StartDocument();
    // After Initialize, which registers the product's stand-ins.
    RegisterTestRows({"AreaOfInterestForm", "InfoForm", "SearchForm"});
    document->CreateForms(4);
    // Gives an empty Made for a row that was not made, so a missing form fails a comparison with a
    // readable value and nothing past the end is read.
    auto row = [this](const std::string& name) {
        const auto found = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.name == name; });
        return found == made.end() ? Made{} : *found;
    };
    EXPECT_EQ(row("AreaOfInterestForm"), Made{});
    EXPECT_FALSE(TheAreaOfInterestForm.Get());
    EXPECT_EQ(row("DiagnosticForm"), (Made{"DiagnosticForm", 160, 138, 600, 510}));
    EXPECT_EQ(row("OpacityForm"), (Made{"OpacityForm", 505, 380, 400, 100}));
    // With no area-of-interest form to read, the table's own rectangle counts: 110 + 40 + 10 =
    // 160. With that form and a search bar present the top is 80.
    EXPECT_EQ(row("BodyAreaTextureForm"), (Made{"BodyAreaTextureForm", 160, 0, 512, 512}));
    EXPECT_EQ(row("VolumeStatisticsForm"), (Made{"VolumeStatisticsForm", 50, 50, 512, 512}));
    EXPECT_EQ(TheDrawToolsForm.Get()->GetTop(), 100) << "no search bar to go below";
    // The 30 rows less the three left out and the VR control form, which is not made outside VR.
    EXPECT_EQ(made.size(), 26u);
}

TEST_F(StartupChain, AnotherAnswerCreatesNothingTwice) {
    RegisterTestRows();
    StartDocument();
    document->CreateForms(4);
    const auto synk = TheDataSynk.Get();
    // Taken between the two calls: the second must find the slots filled and add neither a form
    // nor a child.
    const std::size_t rows = made.size(), children = document->CopyChildren().size();
    int connections = 0;
    // Installed after the first CreateForms, so the count of 1 belongs to the second call alone.
    SetToolConnections([&connections](DataSynk&) { ++connections; });
    document->CreateForms(4);
    EXPECT_EQ(TheDataSynk.Get(), synk);
    EXPECT_EQ(made.size(), rows);
    EXPECT_EQ(document->CopyChildren().size(), children);
    EXPECT_EQ(connections, 1) << "the tool connections are made again";
    // The hook refers to a counter of this test and is global, so it must be gone before the test
    // returns.
    SetToolConnections({});
}

namespace {

// Presses F`n` with no modifier held, as the window passes the key-down.
void PressFunctionKey(int n) {
    // The key table is cleared before the press, so that no modifier left from elsewhere changes
    // which hotkey matches, and again after it, so that the key does not stay down.
    Keyboard::Init();
    // The function keys have consecutive codes, so F5 is the code of F1 plus 4, which is 112 + 4 =
    // 116.
    const int key = platform::VK_F1 + n - 1;
    Keyboard::KeyState[std::size_t(key)] = 0x80;
    HotkeyManager::Instance()->OnKeyDown(key);
    Keyboard::Init();
}

}  // namespace

TEST_F(StartupChain, FunctionKeysGoToThePresentationFormsHandlerAfterAcceptance) {
    // The start-up bindings come first, as in the program; accepting the agreement then has
    // something to replace.
    RegisterStartupHotkeys();
    RegisterTestRows();
    std::vector<int> keys;
    // Only the key handler is added to a copy of the test row. Its recording maker stays, so the
    // form is still made and gets its slot.
    FormRowHooks presentation = FindFormRow("PresentationForm");
    presentation.hotkey = [&keys](HotkeyManager::HotkeyInfo& info, unsigned int) { keys.push_back(info.key); };
    RegisterFormRow("PresentationForm", presentation);
    StartDocument();
    document->CreateForms(4);
    // Begins after the forms are made, so a message in it could only come from the key presses.
    testsupport::LogCapture log;
    PressFunctionKey(1);
    PressFunctionKey(12);
    EXPECT_EQ(keys, (std::vector<int>{platform::VK_F1, platform::VK_F1 + 11}));
    EXPECT_TRUE(log.Messages().empty()) << "the start-up binding no longer logs";
}

// The test row for the presentation form has no key handler, so CreateForms must leave F1 to F12
// as RegisterStartupHotkeys bound them.
TEST_F(StartupChain, WithoutAPresentationKeyHandlerTheStartupBindingsStay) {
    RegisterStartupHotkeys();
    RegisterTestRows();
    StartDocument();
    document->CreateForms(4);
    testsupport::LogCapture log;
    PressFunctionKey(5);
    // 116 is the code of F5, and the logged state is 1 because this is its first press.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Toggled Function Hotkey: 116, Toggled: 1"}));
}

// Sends three drops through the document: a mixed one, an empty one, and one of meshes and a
// review list. Each reaches the presentation form during the call, while the overlay import waits
// in the queue.
TEST_F(StartupChain, DroppedFilesReachThePresentationFormAndTheirFirstTheOverlayImportThroughATask) {
    RegisterTestRows();
    std::vector<std::vector<String>> presented;
    std::vector<String> imported;
    FormRowHooks presentation = FindFormRow("PresentationForm");
    presentation.filesDropped = [&presented](const std::vector<String>& paths) { presented.push_back(paths); };
    RegisterFormRow("PresentationForm", presentation);
    FormRowHooks overlay = FindFormRow("OverlayImportForm");
    overlay.importFile = [&imported](const String& path) { imported.push_back(path); };
    RegisterFormRow("OverlayImportForm", overlay);
    StartDocument();
    document->CreateForms(4);
    const std::vector<String> drop{"a.stl", "b.png", "c.jpg"};
    // The endings are in mixed case, so the test also shows that "OBJ" and "Stl" are known as
    // meshes whatever their case.
    const std::vector<String> noPictures{"Mesh.OBJ", "cases.qa.txt", "x.Stl"};
    document->FilesDropped(drop);
    document->FilesDropped({});
    document->FilesDropped(noPictures);
    EXPECT_EQ(presented, (std::vector<std::vector<String>>{drop, {}, noPictures}));
    EXPECT_TRUE(imported.empty()) << "the overlay import runs as a render task";
    // Read before the drain, because running the queue empties it. Three drops leave one waiting
    // task, that of the first.
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), std::vector<String>{"OverlayImportForm::FinishImportFile"})
        << "an empty drop, and one of meshes and review lists only, post nothing";
    RenderTaskQueue::RunAll();
    // In the first drop "a.stl" is a mesh and passed over, "b.png" is taken, and "c.jpg" is left
    // because one import takes one file.
    EXPECT_EQ(imported, std::vector<String>{"b.png"})
        << "one picture per import: the drop's first file that no other import takes";
}

TEST_F(StartupChain, TheVolumeRowMakesTheVolumeListFormBelowTheToolBar) {
    StartDocument();
    document->CreateForms(4);
    // No test rows are registered here, so the form comes from the product's own maker; the cast
    // would give null for a plain test form.
    const auto form = std::dynamic_pointer_cast<VolumeForm>(TheVolumeForm.Get());
    ASSERT_TRUE(form);
    EXPECT_EQ(Form("VolumeForm"), form);
    // The same form is in two slots, and both must name it, since callers may reach it through
    // either.
    EXPECT_EQ(TheVolumeListForm.Get(), form);
    EXPECT_TRUE(form->hidden);
    // The table gives this row 0, 0, so the place checked here shows that the form moved itself or
    // was moved after that.
    EXPECT_EQ(form->GetTop(), 128);
    EXPECT_EQ(form->GetLeft(), 10);
    // What the tool bar's toggle does: showing it hides the alignment form.
    const auto align = TheKeyAlignForm.Get();
    ASSERT_TRUE(align);
    // The alignment form starts hidden and is made visible first; otherwise the check that showing
    // the volume form hides it would pass without any effect.
    align->SetHidden(false);
    TheVolumeForm.Get()->Show(true);
    EXPECT_FALSE(form->hidden);
    EXPECT_TRUE(align->hidden);
    TheVolumeForm.Get()->Hide();
    EXPECT_TRUE(form->hidden);
}

TEST_F(StartupChain, TheProductsStandInsAreMadeWhenNoOwnerRegistered) {
    StartDocument();
    document->CreateForms(4);
    for (const char* name : {"KeyAlignForm", "VolumeForm", "OpacityForm"}) EXPECT_TRUE(Form(name)) << name;
    EXPECT_TRUE(TheKeyAlignForm.Get()->hidden);
    EXPECT_TRUE(TheVolumeForm.Get()->hidden);
    std::shared_ptr<Control> axialView;
    for (const auto& child : TheOpacityForm.Get()->CopyChildren())
        if (child->name == "Button2D") axialView = child;
    ASSERT_TRUE(axialView);
    EXPECT_FALSE(axialView->disabled);
}

TEST_F(StartupChain, TheReportRowMakesTheReportFormHiddenAndLendsItToTheTools) {
    // Copies go to memory for the length of the test, so the form neither reads nor changes the
    // desktop's clipboard.
    platform::SetClipboardBackend(std::make_shared<platform::MemoryClipboard>());
    StartDocument();
    document->CreateForms(4);
    const auto report = GetDiagnosticForm();
    ASSERT_TRUE(report);
    EXPECT_EQ(Form("DiagnosticForm"), report);
    EXPECT_TRUE(report->hidden);
    EXPECT_EQ(report->GetLeft(), 138) << "below the areas-of-interest row";

    // A tool's list from the OpenGL worker becomes a rebuild on the main
    // thread, which shows the form.
    std::thread worker([] { ShowDiagnosticReport({}); });
    // The worker is joined before the check, so its call is known to be over. That the form is
    // still hidden then shows that the call only posted work.
    worker.join();
    EXPECT_TRUE(report->hidden) << "nothing happens before the drain";
    RenderTaskQueue::RunAll();
    EXPECT_FALSE(report->hidden);
    HideDiagnosticReport();
    EXPECT_TRUE(report->hidden);
    platform::SetClipboardBackend(nullptr);
}

namespace {

// A headset runtime that is there and does nothing: VR-only rows are made.
class IdleVRWrapper : public VRWrapperBase {
public:
    bool SetupContext() override { return true; }
    bool RenderFrame() override { return true; }
    void Shutdown() override {}
    void ResetSeatedPose() override {}
    // Zero names no texture in OpenGL, so nothing can be drawn from these eyes.
    unsigned GetEyeTexture(int) const override { return 0; }
    std::pair<int, int> GetRenderSize() const override { return {64, 32}; }
};

// The child list runs from front to back, so a smaller result lies nearer the user. A control that
// is not in the list gives the list's size, which counts as behind all of it.
std::ptrdiff_t PlaceFromFront(const std::vector<std::shared_ptr<Control>>& children,
                              const std::shared_ptr<Control>& control) {
    return std::find(children.begin(), children.end(), control) - children.begin();
}

}  // namespace

// In VR the control form is shown at once; the body-area choice, the user's
// first step, must not lie under it. Without VR nothing changes its order.
TEST_F(StartupChain, InVRTheBodyAreaChoiceLiesInFrontOfTheControlFormAndTheToolBarInFrontOfBoth) {
    RegisterTestRows();
    // The wrapper must be there before the forms are made, since its presence decides whether the
    // row of the VR control form is used.
    SetVRWrapper(std::make_shared<IdleVRWrapper>());
    StartDocument();
    document->CreateForms(4);
    const auto children = document->CopyChildren();
    const auto selection = TheBodyAreaSelectionForm.Get(), vrForm = TheVRControlForm.Get();
    // Released before the first check that can end the test, so a failure does not leave later
    // tests in VR. The child order and the two forms were already taken.
    ReleaseVRWrapper();
    ASSERT_TRUE(selection && vrForm);
    EXPECT_FALSE(vrForm->IsHidden()) << "shown at once";
    EXPECT_FALSE(selection->IsHidden());
    EXPECT_LT(PlaceFromFront(children, selection), PlaceFromFront(children, vrForm));
    EXPECT_LT(PlaceFromFront(children, TheSearchForm.Get()), PlaceFromFront(children, selection));
}

TEST_F(StartupChain, TheToolBarRowMakesTheToolBarAcrossTheTopInFront) {
    StartDocument();
    document->CreateForms(4);
    const auto bar = std::dynamic_pointer_cast<SearchForm>(TheSearchForm.Get());
    ASSERT_TRUE(bar);
    EXPECT_EQ(Form("SearchForm"), bar);
    EXPECT_FALSE(bar->hidden);
    EXPECT_EQ(bar->GetTop(), 0);
    EXPECT_EQ(bar->GetLeft(), 0);
    EXPECT_EQ(bar->GetWidth(), 1280);
    // The table asks for a height of 20; the real bar makes itself as high as its rows of buttons
    // need.
    EXPECT_GT(bar->GetHeight(), 20) << "the rows set the height";
    // Forms below it start at its bottom + 10.
    EXPECT_EQ(TheHTMLForm.Get()->GetTop(), bar->GetBottom() + 10);
    EXPECT_TRUE(bar->importButton) << "the Import toggle, inert while no browser is made";

    // Its width follows the window.
    UseGui(1600, 900);
    // Resizing the GUI does not reach the document by itself in this test, so its new bounds are
    // given by hand and the bar has to follow them.
    document->SetBounds(0, 0, 1600, 900);
    EXPECT_EQ(bar->GetWidth(), 1600);
}

// "No" is answered first because "Yes" clears the running flag; in the other order the check that
// the program keeps running would mean nothing.
TEST_F(StartupChain, TheToolBarsQuitYesEndsTheMainLoopAndNoKeepsItRunning) {
    StartDocument();
    document->CreateForms(4);
    const auto bar = std::dynamic_pointer_cast<SearchForm>(TheSearchForm.Get());
    ASSERT_TRUE(bar && TheMessageBoxForm);
    testsupport::LogCapture log;
    bar->quitButton->PerformClick();
    // The click on the quit button opens the question and decides nothing; the running flag
    // changes with the answer given below.
    ASSERT_TRUE(TheMessageBoxForm->IsShown());
    TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerNo);
    EXPECT_TRUE(AppRunning.load());
    EXPECT_TRUE(log.HasMessage("User Canceled Quitting"));
    bar->quitButton->PerformClick();
    TheMessageBoxForm->OnButtonClick(MessageBoxForm::AnswerYes);
    EXPECT_FALSE(AppRunning.load());
    EXPECT_TRUE(log.HasMessage("User Selected To Quit"));
}

TEST_F(StartupChain, TheThreeDViewRowMakesTheFormAroundOneSceneView) {
    // Every other row a test form; this one left to the product.
    RegisterTestRows({"BodyAreaTextureForm"});
    StartDocument();
    document->CreateForms(4);
    const auto form = std::dynamic_pointer_cast<BodyAreaTextureForm>(TheBodyAreaTextureForm.Get());
    ASSERT_TRUE(form);
    EXPECT_EQ(Form("BodyAreaTextureForm"), form);
    // The search bar is a test form 20 high, so the area-of-interest form is at 30 and this form
    // starts at 30 + 40 + 10 = 80.
    EXPECT_EQ((Made{form->name, form->GetTop(), form->GetLeft(), form->GetWidth(), form->GetHeight()}),
              (Made{"BodyAreaTextureForm", 80, 0, 512, 512}))
        << "below the area-of-interest form, which went below the search bar";
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(form->GetText(), "3D View");
    EXPECT_TRUE(form->resizableLeft && form->resizableRight && form->resizableTop && form->resizableBottom);
    ASSERT_TRUE(form->view);
    EXPECT_EQ(form->view->name, "TextureControl");
    EXPECT_EQ(form->view->framebufferName, "BodyArea");
    // The view fills the form inside its frame.
    EXPECT_EQ(form->view->GetWidth(), 512 - ::Form::SideMargins);
    EXPECT_EQ(form->view->GetHeight(), 512 - ::Form::VerticalMargins);
}

namespace {

// Runs a command-line tool with its output thrown away and gives its exit status. The time limit
// ends a tool that hangs, which then shows as a status other than 0, and a command that did not
// exit normally gives -1.
int Command(const std::string& command) {
    const int status = std::system(("timeout 60 " + command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST_F(StartupChain, TheStorageServerOfTheSettingsFileAnswersAfterInitialize) {
    testsupport::WorkingDirectoryScope folder;
    // A port that is free at the moment keeps the test apart from a storage server that may
    // already run on the machine.
    const int port = testsupport::FreeLoopbackPort();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before Initialize reads it.
    std::ofstream(fs::path(std::string(WorkingDirectory)) / "SCPSettings.xml")
        << "<Settings>\n  <Setting Alias=\"Agreement " << getpid() << "\" Title=\"AGREESCP\" Port=\"" << port
        << "\"/>\n</Settings>\n";
    // Must be cleared before StartDocument, because Initialize is the step that starts the server.
    StorageServerDisabled = false;
    StartDocument();
    bool serving = false;
    // The server starts on its own, so the test asks up to 1000 times with 10 ms between, about 10
    // seconds, and stops at the first yes.
    for (int i = 0; i < 1000 && !(serving = document->StoreServer->IsServing()); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(serving);
    EXPECT_EQ(document->StoreServer->GetPort(), port);
    // The echo uses the title from the settings file, so it shows that the server answers under
    // that title and not merely that a port is open.
    EXPECT_EQ(Command("echoscu -aec AGREESCP -to 10 127.0.0.1 " + std::to_string(port)), 0);

    // The slice belongs to patient "AGREED", series "76", instance 1, which makes its instance UID
    // end in ".3.76.1".
    const fs::path slice =
        documenttest::WriteSlice(fs::path(std::string(WorkingDirectory)) / "slice.dcm", {"AGREED", "76", 1});
    ASSERT_EQ(Command("storescu -aec AGREESCP 127.0.0.1 " + std::to_string(port) + " " + slice.string()), 0);
    // The file lands below the server's store folder and reaches the
    // document's received patients.
    bool filed = false;
    for (int i = 0; i < 1000 && !filed; ++i) {
        // The list may not be there yet, and the file is filed some time after the peer got its
        // answer, so both a null list and an empty one mean to wait.
        const auto received = document->ReceivedPatients();
        filed = received && received->GetPatientCount() > 0;
        if (!filed) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(filed);
    std::size_t stored = 0;
    // The slice that was sent and the settings file lie in the same folder and are left out; any
    // file that remains was written while the server ran.
    for (const auto& entry : fs::recursive_directory_iterator(std::string(WorkingDirectory)))
        if (entry.is_regular_file() && entry.path() != slice && entry.path().filename() != "SCPSettings.xml") ++stored;
    EXPECT_GE(stored, 1u);
}

TEST_F(StartupChain, DroppedMeshFilesAreImportedAfterTheFormListenersAndOnlyOnce) {
    RegisterTestRows();
    const testsupport::WorkingDirectoryScope scope;
    const String mesh = String(WorkingDirectory) + "\\Drop.stl";
    // A real mesh file is needed, as the import reads it. A box is built in memory and saved, and
    // saving must succeed for the rest to mean anything.
    ASSERT_TRUE(std::make_shared<ComplexObject>(meshtest::Box({0, 0, 0}, {1, 1, 1}), false)->SaveSTL(mesh));
    // Made once the scene controller exists: its body area takes custom
    // uids of its own.
    std::int32_t probe = 0;
    bool importedBeforePresentation = false;
    FormRowHooks presentation = FindFormRow("PresentationForm");
    presentation.filesDropped = [&](const std::vector<String>&) {
        // The probe is read when the drop happens, not when the hook is made. The element that the
        // import will create must not exist yet, which shows that the form listeners run before
        // it.
        importedBeforePresentation = Element::Find(probe - 1) != nullptr;
    };
    RegisterFormRow("PresentationForm", presentation);
    StartDocument();
    document->CreateForms(4);
    // Called twice on purpose: were the import connected by each call, the one drop below would
    // create two elements.
    document->CreateForms(4);
    // Custom uids count downwards, so the probe tells which uid comes next. If it got 100, the
    // dropped mesh becomes 99, and a second import of the same file would take 98.
    probe = Element::CreateCustom("Probe")->GetUid();
    document->FilesDropped({mesh});
    EXPECT_FALSE(importedBeforePresentation);
    ASSERT_NE(Element::Find(probe - 1), nullptr);
    EXPECT_EQ(Element::Find(probe - 1)->GetName(), "Drop.stl");
    EXPECT_EQ(Element::Find(probe - 2), nullptr) << "a second CreateForms does not connect the import again";
    RenderTaskQueue::RunAll();
}

// With the real presentation row, a review list dropped once the agreement
// is accepted reaches the review-list reader though the presentation form
// was never shown: a list of several lines that reads as one replaces the
// presets and turns their saving off.
TEST_F(StartupChain, ADroppedReviewListReachesTheReaderWhileThePresentationFormWasNeverOpened) {
    const testsupport::WorkingDirectoryScope scope;
    StartDocument();
    document->CreateForms(4);
    const std::shared_ptr<Control> form = ThePresentationForm.Get();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->IsHidden()) << "never opened";
    // The ending is written in capitals, so the list must be recognised whatever its case.
    const std::filesystem::path list = scope.Native("cases.QA");
    // Two lines are the least that counts as a list of several. The temporary stream closes at the
    // end of the statement, so the file is complete before it is dropped.
    std::ofstream(list, std::ios::binary) << "1 2 3\n4 5 6\n";
    { const PresentationSettingsAccess presets; presets->assign(2, PresentationSetting{}); }
    // Set to true just before the drop, so a false value after it can only come from reading the
    // list.
    DataSynk::PresetSavingEnabled = true;
    document->FilesDropped({String(list.string())});
    // The flag is shared by the whole program, so its value is kept and the flag set back before
    // any check.
    const bool savingAfter = DataSynk::PresetSavingEnabled.load();
    DataSynk::PresetSavingEnabled = true;
    EXPECT_FALSE(savingAfter) << "the reader took the list";
    {
        // Two presets were put in before the drop, so an empty list shows that they were removed.
        // The block ends this access before the queue is looked at and drained.
        const PresentationSettingsAccess presets;
        EXPECT_TRUE(presets->empty()) << "a list of several lines replaces the presets";
    }
    const std::vector<String> waiting = RenderTaskQueue::WaitingNames();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), String("OverlayImportForm::FinishImportFile")), 0)
        << "a review list is no picture";
    RenderTaskQueue::RunAll();
}

// The document's alignment workspace is the real one: in both slots, with
// its reorientation form among the document's children, and showing it
// hides the document's volume form.
TEST_F(StartupChain, TheAlignmentWorkspaceIsMadeHiddenAndHidesTheVolumeFormWhenShown) {
    StartDocument();
    document->CreateForms(4);
    const auto workspace = std::dynamic_pointer_cast<KeyAlignForm>(TheKeyAlignForm.Get());
    ASSERT_TRUE(workspace);
    // The workspace is in two slots, the document's own and the one of the alignment tools, and
    // both must name the same form.
    EXPECT_EQ(ActiveKeyAlignForm.Get(), workspace);
    EXPECT_TRUE(workspace->hidden);
    const std::shared_ptr<ReorientForm> reorient = TheReorientForm.Get();
    ASSERT_TRUE(reorient);
    // The reorientation form is made along with the workspace but is a child of the document, so
    // it can be shown apart from it.
    EXPECT_TRUE(document->HasChild(reorient));
    const std::shared_ptr<Control> volumeForm = TheVolumeForm.Get();
    ASSERT_TRUE(volumeForm);
    // The volume form is shown first, so that hiding it is a real change. The two forms hide each
    // other, so the order of the two calls decides which one stays.
    volumeForm->Show(false);
    workspace->Show(true);
    EXPECT_FALSE(workspace->hidden);
    EXPECT_TRUE(volumeForm->hidden);
    workspace->Hide();
}

// CreateForms is not called, so the agreement is the visible form that capture mode has to hide
// and bring back.
TEST_F(StartupChain, TheCaptureModeFormsRevertResumesTheNormalScreen) {
    StartDocument();
    const auto agreement = TheEULAForm.Get();
    ASSERT_FALSE(agreement->hidden);
    document->EnterCaptureMode();
    EXPECT_TRUE(agreement->hidden);
    const auto modeForm = std::dynamic_pointer_cast<CaptureModeForm>(TheCaptureModeForm.Get());
    ASSERT_TRUE(modeForm);
    EXPECT_FALSE(modeForm->hidden);
    // Begins after capture mode was entered, so the message checked below belongs to the revert
    // button.
    testsupport::LogCapture log;
    modeForm->revertButton->click(modeForm->revertButton);
    EXPECT_TRUE(log.HasMessage("Resuming Normal Mode"));
    EXPECT_FALSE(document->CaptureMode);
    EXPECT_FALSE(agreement->hidden) << "the forms come back";
}

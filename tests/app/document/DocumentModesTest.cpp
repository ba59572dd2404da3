// The document's modes: whether a body area's data are installed, the
// tumour mode's start (without a scene controller only "Missing Synk!"),
// the answers to "Home?", the VR mirror and capture modes with the
// visibility stack, and the tumour target.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/document/DocumentHooks.h"
#include "app/document/DocumentSceneFixture.h"
#include "gl/view/LiveDrawSettings.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/bodyarea/CellTypes.h"
#include "anatomy/scene/SceneHooks.h"
#include "volume/bodyarea/TumorStages.h"

using documenttest::DocumentScene;
using testsupport::LogCapture;

namespace {

using Messages = std::vector<std::string>;

// Adds recorders to the document scene: the hooks for the form title and the hierarchy load append
// to lists instead of reaching real forms, so a test can compare what the document asked for, and
// in which order.
class DocumentModes : public DocumentScene {
protected:
    void SetUp() override {
        // The base set-up comes first and the recorders after it, so nothing it does to the hooks
        // can replace them.
        DocumentScene::SetUp();
        ChangeDocumentHooks([this](DocumentHooks& hooks) {
            hooks.setInfoFormTitle = [this](const String& title) { titles.push_back(title); };
            hooks.loadInfoHierarchy = [this](std::int32_t n) { hierarchies.push_back(n); };
        });
    }
    void TearDown() override {
        // The recording hooks capture this fixture, so they are replaced by default ones before it
        // goes away; a later call would otherwise write into a dead object. The stage table is
        // emptied too, as it is shared by the whole process.
        ChangeDocumentHooks([](DocumentHooks& hooks) { hooks = DocumentHooks(); });
        ReplaceTumorStages({});
        DocumentScene::TearDown();
    }

    // The scene controller that records the loads it was asked for.
    void AddRecordedSynk() {
        AddSynk(true);
        // Each load is kept as body area, risk and orientation, in that order.
        synk->recordLoad = [this](std::int32_t n, std::int32_t risk, std::int32_t orientation) {
            loads.emplace_back(n, risk, orientation);
        };
    }

    static Messages Between(const Messages& all, const std::string& first, const std::string& last) {
        const auto from = std::find(all.begin(), all.end(), first);
        const auto to = std::find(from, all.end(), last);
        return to == all.end() ? Messages{} : Messages(from, to + 1);
    }

    std::vector<String> titles;
    std::vector<std::int32_t> hierarchies;
    std::vector<std::tuple<int, int, int>> loads;
};

}  // namespace

TEST(BodyAreaPackages, AvailableExactlyWhenTheFileCanBeOpened) {
    const testsupport::WorkingDirectoryScope scope;
    EXPECT_FALSE(GLDocument::IsBodyAreaAvailable(3));
    // The body area's number is part of the file name, so this file makes area 3 available and
    // leaves area 4 missing.
    scope.WriteText("Viewer/Data/Y3.zip.tiny", "package");
    EXPECT_TRUE(GLDocument::IsBodyAreaAvailable(3));
    EXPECT_FALSE(GLDocument::IsBodyAreaAvailable(4)) << "another method's file";
    // The file has to go first, because the folder made next takes the very same path.
    std::filesystem::remove(scope.Native("Viewer/Data/Y3.zip.tiny"));
    std::filesystem::create_directories(scope.Native("Viewer/Data/Y3.zip.tiny"));
    EXPECT_FALSE(GLDocument::IsBodyAreaAvailable(3)) << "a folder of that name is no package";
}

TEST_F(DocumentModes, WithoutAScene_ControllerOnlyMissingSynk) {
    const LogCapture log;
    document->StartTumorMode(3, "text", "detail");
    // The whole log is compared: a start without a controller must stop before it even logs the
    // choices, and the checks below show that it changes nothing.
    EXPECT_EQ(log.Messages(), Messages{"Missing Synk!"});
    EXPECT_FALSE(document->SceneInput);
    EXPECT_EQ(document->BodyAreaNumber, 0);
}

TEST_F(DocumentModes, TheTumourModeLoadsTheBodyAreaAndTurnsTheSceneOn) {
    AddRecordedSynk();
    // The form starts hidden (the last argument), so finding it visible at the end is the work of
    // the mode's start.
    AddForm(TheInfoForm, "InfoForm", true);
    // The four choices differ from one another and from their initial values, so a mix-up between
    // them would show in the log or in the recorded load.
    document->GlobalRiskUID = 77;
    document->TumorModeTargetUID = 12;
    document->TumorModeDataOrientation = 2;
    document->TumorModeTargetSex = 0;
    Element* shown = Element::CreateCustom("Shown");
    Element::SetVisible(shown, {true, true, false});
    // Guards the later check: if nothing were shown now, an empty list after the start would prove
    // nothing.
    ASSERT_FALSE(Element::GetShownList().empty());

    const LogCapture log;
    document->StartTumorMode(3, "", "");
    const Messages messages = log.Messages();
    ASSERT_GE(messages.size(), 4u);
    // The choices must be logged first and in this order; the body area's number is looked for
    // only from the fifth message on.
    EXPECT_EQ(Messages(messages.begin(), messages.begin() + 4),
              (Messages{"GlobalRiskUID=77", "TumorModeTargetUID=12", "TumorModeDataOrientation=2",
                        "TumorModeTargetSex=0"}));
    EXPECT_TRUE(std::count(messages.begin() + 4, messages.end(), "BodyAreaNumber=3")) << "after the load";
    EXPECT_TRUE(Element::GetShownList().empty()) << "every shown structure hidden";
    // Loaded once with the choices; the change to the same number after it
    // keeps that load.
    EXPECT_EQ(loads, (std::vector<std::tuple<int, int, int>>{{3, 77, 2}}));
    EXPECT_TRUE(synk->GetBodyArea());
    EXPECT_EQ(document->BodyAreaNumber, 3);
    // No stage is stored under 77, so the title is set to an empty text; it is still set, which
    // the single entry shows.
    EXPECT_EQ(titles, std::vector<String>{""}) << "no stage record for 77";
    EXPECT_TRUE(std::count(messages.begin(), messages.end(), "InfoFormTitle=''"));
    EXPECT_EQ(hierarchies, std::vector<std::int32_t>{3});
    EXPECT_FALSE(TheInfoForm.Get()->hidden) << "the information form shown";
    EXPECT_TRUE(document->SceneInput);
}

TEST_F(DocumentModes, TheTitleNamesTheSexAndDescribesTheStage) {
    AddRecordedSynk();
    AddForm(TheInfoForm, "InfoForm", true);
    ReplaceCellTypeNames({{4, "Adenocarcinoma"}});
    TumorStage stage;
    stage.name = "Stage IIA";
    stage.cellTypeId = 4;
    stage.tCategory = "2";
    stage.nCategory = "0";
    // The stage is stored under 55, the value given to GlobalRiskUID below; that number is the key
    // by which the title finds it.
    ReplaceTumorStages({{55, stage}});
    document->GlobalRiskUID = 55;
    // A sex of -1, the initial value, is titled "Female" like any sex that is not 0 here, while 0
    // gives "Male".
    document->TumorModeTargetSex = -1;
    document->StartTumorMode(2, "", "");
    document->TumorModeTargetSex = 0;
    document->StartTumorMode(2, "", "");
    // The title joins the sex, the stage's name, the cell type's name and the two categories: type
    // 4 becomes "Adenocarcinoma", "2" becomes "T2" and "0" becomes "N0". Both starts use body area
    // 2, so the title is set anew even when the area stays the same.
    EXPECT_EQ(titles, (std::vector<String>{"Female Stage IIA Adenocarcinoma T2 N0", "Male Stage IIA Adenocarcinoma T2 N0"}));
}

TEST_F(DocumentModes, TheKeyFormIsDockedAtTheGuiBottomAndShown) {
    AddRecordedSynk();
    int docked = 0;
    // Changes one hook and leaves the fixture's recorders in place.
    ChangeDocumentHooks([&](DocumentHooks& hooks) { hooks.resetKeyFormDocking = [&] { ++docked; }; });
    const auto key = AddForm(TheKeyForm, "KeyForm", true, 10, 0, 640, 350);
    document->StartTumorMode(1, "", "");
    EXPECT_EQ(docked, 1);
    // The form is 350 high and begins at the top, so its bottom edge meets the GUI's when its top
    // is the cell height less 350. With a cell height of 1000 that would be 650.
    EXPECT_EQ(key->GetTop(), GL::ScaledCellHeight - 350);
    EXPECT_FALSE(key->hidden);
}

TEST_F(DocumentModes, HomeYesResetsTheChoicesAndHidesNoOnlyLogs) {
    AddRecordedSynk();
    const auto selection = AddForm(TheBodyAreaSelectionForm, "BodyAreaSelectionForm", true);
    const auto drill = AddForm(TheDrillForm, "DrillForm", false);
    const auto other = AddForm(TheLightingForm, "LightingForm", false);
    document->StartTumorMode(4, "", "");
    // The 9s are written after the start and match none of the initial values, so the reset has
    // something visible to undo.
    document->GlobalRiskUID = 9;
    document->TumorModeTargetUID = 9;
    document->TumorModeDataOrientation = 9;
    document->TumorModeTargetSex = 9;

    {
        const LogCapture log;
        // Answer 2 is the no: one message, and the mode, the body area and the forms stay as they
        // were.
        document->OnGoHomeAnswer(2);
        EXPECT_EQ(log.Messages(), Messages{"User Canceled Going Home"});
        EXPECT_TRUE(document->SceneInput);
        EXPECT_EQ(document->BodyAreaNumber, 4);
        EXPECT_FALSE(other->hidden);
    }
    const LogCapture log;
    document->OnGoHomeAnswer(1);
    // Only the first message is pinned, since going home also changes state that may log messages
    // of its own.
    EXPECT_EQ(log.Messages().front(), "User Selected To Go Home");
    EXPECT_FALSE(document->SceneInput);
    EXPECT_EQ(document->BodyAreaNumber, 0);
    EXPECT_EQ(document->GlobalRiskUID, 0);
    EXPECT_EQ(document->TumorModeTargetUID, -1);
    EXPECT_EQ(document->TumorModeDataOrientation, -1);
    EXPECT_EQ(document->TumorModeTargetSex, -1);
    EXPECT_TRUE(other->hidden) << "every top-level control hidden";
    EXPECT_TRUE(drill->hidden);
    EXPECT_FALSE(selection->hidden) << "the body-area selection shown";
    EXPECT_FALSE(synk->GetBodyArea()) << "the body area left";
    // This form's slot is global, so the test empties it to keep the form from reaching later
    // tests.
    TheLightingForm.Set(nullptr);
}

TEST_F(DocumentModes, VREnteredTwicePushesOnceAndALeaveWithoutEntryDoesNothing) {
    const auto form = AddForm(TheLightingForm, "LightingForm", false);
    // Depths are compared with this starting value, so the test does not depend on the stack being
    // empty.
    const std::size_t depth = document->VisibilityDepth();
    // Leaving without having entered must not pop, or it would take away a level that something
    // else had pushed.
    document->LeaveVRMode();
    EXPECT_EQ(document->VisibilityDepth(), depth);
    document->EnterVRMode();
    // The second entry must not save again: by now everything is hidden, and a second level would
    // make the leave below restore that hidden state instead of the original one.
    document->EnterVRMode();
    EXPECT_EQ(document->VisibilityDepth(), depth + 1);
    EXPECT_TRUE(document->VRMirror);
    EXPECT_TRUE(form->hidden);
    document->LeaveVRMode();
    EXPECT_EQ(document->VisibilityDepth(), depth);
    EXPECT_FALSE(document->VRMirror);
    EXPECT_FALSE(form->hidden) << "the saved visibility back";
    TheLightingForm.Set(nullptr);
}

TEST_F(DocumentModes, CaptureEnteredTwicePushesTwiceAndKeepsOnlyItsForm) {
    const auto form = AddForm(TheLightingForm, "LightingForm", false);
    const auto captureForm = AddForm(TheCaptureModeForm, "CaptureModeForm", true);
    AddSynk(false);
    // Switched on first, so that finding it off after the entry shows that capture mode turned it
    // off.
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Enabled3D = true; });
    const std::size_t depth = document->VisibilityDepth();
    document->EnterCaptureMode();
    // Unlike the VR mode, each entry saves a level. The first holds the lighting form visible, the
    // second holds it hidden.
    document->EnterCaptureMode();
    EXPECT_EQ(document->VisibilityDepth(), depth + 2);
    EXPECT_TRUE(document->CaptureMode);
    EXPECT_TRUE(form->hidden);
    EXPECT_FALSE(captureForm->hidden);
    EXPECT_FALSE(CurrentSettings.Copy().Enabled3D);
    // The first resume pops the second level, where the form is hidden, yet the mode flag already
    // goes off. It takes one resume per entry to reach the original visibility.
    document->ResumeNormalMode();
    EXPECT_FALSE(document->CaptureMode);
    EXPECT_TRUE(form->hidden) << "the later entry's visibility: all hidden";
    document->ResumeNormalMode();
    EXPECT_FALSE(form->hidden);
    TheLightingForm.Set(nullptr);
}

namespace {

// Counts the calls instead of moving a view, so the test sees whether the hook arrives at the
// document's virtual method.
class CentringDocument : public GLDocument {
public:
    void CenterOnTarget() override { ++centred; }
    int centred = 0;
};

}  // namespace

TEST_F(DocumentModes, TheSceneControllerReachesCenterOnTargetThroughTheHookTheFormsSet) {
    auto centring = std::make_shared<CentringDocument>();
    PrimaryDocument = centring;
    TheDataSynk.Set(nullptr);
    // Creating the forms is what installs the hook, so the call below would have nothing to go
    // through without it.
    centring->CreateForms(4);
    CenterOnTarget();
    EXPECT_EQ(centring->centred, 1);
    centring->StoreServer->Stop();
    // Gives the primary slot back to the fixture's document, so that the reset on the next line
    // releases the test's last reference to the other one.
    PrimaryDocument = document;
    centring.reset();
    // The hook is still installed but its document has been released; the call must return without
    // reaching it. There is no value to compare, so getting past this line is the check.
    CenterOnTarget();
    // The hook is global as well and is emptied for the tests that follow.
    SetCenterOnTargetHook({});
}

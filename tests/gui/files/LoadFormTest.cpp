// LoadForm: the chosen file must end with a ticked kind's extension; then
// every ticked kind is loaded under its base name with the append or the
// replace loader, and one message reports it. Otherwise the errors, the
// dialog it asks for and the buttons disabled while it runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/files/LoadForm.h"
#include "gui/support/FileFormFixture.h"

namespace {

using filestest::FileCalls;
using filestest::FileFormTest;
using filestest::ReportCase;

// Drives a LoadForm through its two load buttons with scripted dialog answers, then checks which
// loaders ran, with which paths, and what the one message says. Each kind is registered with two
// recorders, the base fixture's for Append and a second one for Replace, so a test can tell whose
// loaders were called. Load waits for the dialog's task, so the assertions after it see the
// finished result. The tests that need the state in between hold the dialog instead and release it
// themselves.
constexpr const char* kWrongKind =
    "The selected file is not of one of the types desired to be loaded.  Please try again and selected a "
    "different file to load.";

class LoadFormTest : public FileFormTest<LoadForm> {
protected:
    LoadFormTest() : FileFormTest("LoadForm") {}

    // Both loaders are given the same result, so one flag makes a kind succeed or fail whichever
    // button is pressed. Only the append recorder is the one that also notes whether the dialog
    // was open during the call.
    void AddType(const char* extension, bool loads = true) override {
        form->AddLoadType(String("Kind ") + extension, "Files of the kind", extension, RecordWithDialog(loads),
                          replaced.Recorder(loads));
    }
    // Presses Append (or Replace) with the scripted answer and waits for
    // the dialog's task.
    void Load(std::optional<std::string> answer, bool replace = false) {
        // An answer of nullopt plays a cancelled dialog.
        Press(*(replace ? form->buttonLoadReplace : form->buttonLoadAppend), std::move(answer));
    }

    // Calls of the replace loaders; those of the append loaders are in the base's calls.
    FileCalls replaced;
};

TEST_F(LoadFormTest, AFileOfNoTickedKindLoadsNothing) {
    AddType(".draw");
    Load("case1.txt");
    EXPECT_TRUE(calls.Paths().empty());
    EXPECT_EQ(MessageCaption(), "File Load Error");
    EXPECT_EQ(MessageText(), kWrongKind);
}

// One match is enough: ".txt" fits and is cut off, and "case1" then gets each ticked extension in
// the order of registration, so case1.draw is loaded although case1.txt was chosen.
TEST_F(LoadFormTest, AFileOfOneTickedKindLoadsEveryTickedKindUnderItsBaseName) {
    AddType(".draw");
    AddType(".txt");
    Load("case1.txt");
    EXPECT_EQ(calls.Paths(), (std::vector<std::string>{"case1.draw", "case1.txt"}));
    EXPECT_EQ(calls.OpenDuringCall(), (std::vector<bool>{true, true}));
    EXPECT_TRUE(replaced.Paths().empty());
    EXPECT_EQ(MessageCaption(), "Load Notification");
    EXPECT_EQ(MessageText(), "Your work was loaded successfully.\n(case1.draw, case1.txt)");
    EXPECT_TRUE(form->IsHidden());
}

// The base name keeps its folder: "C:\Work\case1.draw" loses ".draw" and the second kind gets
// "C:\Work\case1.info".
TEST_F(LoadFormTest, ReplaceCallsTheReplaceLoaders) {
    AddType(".draw");
    AddType(".info");
    Load("C:\\Work\\case1.draw", true);
    EXPECT_TRUE(calls.Paths().empty());
    EXPECT_EQ(replaced.Paths(), (std::vector<std::string>{"C:\\Work\\case1.draw", "C:\\Work\\case1.info"}));
}

// Only the end of the whole path is compared. Here ".draw" ends a folder's name and the file
// "case1" has no extension, so nothing matches.
TEST_F(LoadFormTest, AnExtensionInsideThePathIsNoKindOfFile) {
    AddType(".draw");
    Load("C:\\old.draw\\case1");
    EXPECT_TRUE(calls.Paths().empty());
    EXPECT_EQ(MessageText(), kWrongKind);
}

TEST_F(LoadFormTest, AnUntickedKindNeitherMatchesNorLoads) {
    AddType(".draw");
    AddType(".txt");
    // Kinds are ticked when registered and kept in that order, so index 1 is ".txt", the very kind
    // the chosen file would match.
    form->types[1]->checked = false;
    Load("case1.txt");
    EXPECT_TRUE(calls.Paths().empty());
    EXPECT_EQ(MessageText(), kWrongKind);
}

TEST_F(LoadFormTest, NothingTickedSaysSoAndKeepsTheFormOpen) {
    AddType(".draw");
    form->types[0]->checked = false;
    // The file itself would match; the refusal comes from the missing tick alone.
    Load("case1.draw", true);
    ExpectRefusedBeforeTheDialog("File Load Error", "Please select a type of file you would like to load.");
}

TEST_F(LoadFormTest, TheDialogIsAskedForWithTheFormsTitleAndFilter) {
    AddType(".draw");
    Load("case1.draw");
    ExpectOneDialog(platform::FileDialogKind::Open, "Load File(s) As...");
}

TEST_F(LoadFormTest, ACancelledDialogLoadsNothingAndSaysNothing) {
    AddType(".draw");
    Load(std::nullopt);
    ExpectNothingDone();
}

TEST_F(LoadFormTest, EachKindAddsARowAndRecentresTheHiddenForm) {
    // Moved into the corner first, so that the centred position checked below can only come from
    // registering the kind.
    form->SetPosition(0, 0);
    const int emptyHeight = form->groupLoadTypes->GetHeight();
    AddType(".draw");
    EXPECT_GT(form->groupLoadTypes->GetHeight(), emptyHeight);
    ExpectHiddenAndCentred();
}

class LoadFormReport : public LoadFormTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(LoadFormReport, OneMessageListsTheLoadedAndTheFailedFiles) {
    AddReportKinds(GetParam());
    // The chosen file has to end with one of the report kinds' extensions, or no loader would run
    // and the wrong-kind error would appear instead.
    Load("case1.a");
    ExpectReport("Load Notification", GetParam());
}

// The flags are the results of the ".a" and ".b" loaders, in that order. A mixed result gives two
// labelled lists, a uniform one a single list without a label.
const ReportCase kLoadReports[] = {
    {"OneFailed", {true, false},
     "Part of your work was not loaded successfully, please make sure the filename exists and try again.\n"
     "(Success loading: case1.a)\n(Failure loading: case1.b)"},
    {"AllFailed", {false, false},
     "Your work was not loaded successfully, please make sure the filename exists and try again.\n"
     "(case1.a, case1.b)"},
};

INSTANTIATE_TEST_SUITE_P(Results, LoadFormReport, ::testing::ValuesIn(kLoadReports),
                         [](const auto& info) { return std::string(info.param.name); });

// A loader's note (a copy that could not be used, a file kept aside) follows
// the outcomes, and the load is then never called a plain success.
TEST_F(LoadFormTest, ALoadersNotesFollowTheOutcomesAndNoLongerCallTheLoadASuccess) {
    struct Case {
        const char* name;
        bool loads;
        const char* expected;
    };
    // With a note, even a lone failure gets the "Failure loading" label, unlike the plain list of
    // a load without notes.
    const Case cases[] = {
        {"Loaded", true, "Your work was loaded.\n(case1.draw)\nThe copy could not be used.\nA second note."},
        {"NotLoaded", false,
         "Your work was not loaded successfully, please make sure the filename exists and try again.\n"
         "(Failure loading: case1.draw)\nThe copy could not be used.\nA second note."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the kind of the case before, so that only this case's loader runs. The append
        // loader can stay empty because only Replace is pressed.
        form->types.clear();
        form->AddLoadType("Kind", "Files of the kind", ".draw", {}, [this, loads = c.loads](String) {
            form->AddLoadNote("The copy could not be used.");
            form->AddLoadNote("A second note.");
            return loads;
        });
        Load("case1.draw", true);
        EXPECT_EQ(MessageText(), c.expected);
    }
    // Notes are the load's own: the next load without any is a plain one.
    form->types.clear();
    AddType(".draw");
    // Must not show up in the message of the load that follows.
    form->AddLoadNote("Left by a call outside a load.");
    Load("case1.draw");
    EXPECT_EQ(MessageText(), "Your work was loaded successfully.\n(case1.draw)");
}

TEST_F(LoadFormTest, BothLoadButtonsAreDisabledWhileTheDialogRuns) {
    AddType(".draw");
    // The answer is held back, so the form can be examined while its dialog is still running.
    ASSERT_TRUE(PressWhileTheDialogIsHeld(*form->buttonLoadAppend, "case1.draw"));
    EXPECT_TRUE(form->buttonLoadAppend->disabled);
    EXPECT_TRUE(form->buttonLoadReplace->disabled);
    EXPECT_FALSE(form->buttonCancel->disabled);
    // Calls the handler directly, past the disabled button. It has to be ignored: the form stays
    // visible and no replace loader runs, even after the dialog has answered.
    form->OnReplace();
    EXPECT_FALSE(form->IsHidden());
    LetTheHeldDialogAnswer();
    EXPECT_FALSE(form->buttonLoadAppend->disabled);
    EXPECT_FALSE(form->buttonLoadReplace->disabled);
    EXPECT_EQ(calls.Paths(), std::vector<std::string>{"case1.draw"});
    EXPECT_TRUE(replaced.Paths().empty());
}

}  // namespace

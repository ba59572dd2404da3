// SaveForm: the typed name turned into one file per ticked kind through the
// save dialog on the OpenGL worker, the reports, the errors that keep the
// form open, the dialog it asks for, a click while the dialog runs, and
// the rows and centring of registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/files/SaveForm.h"
#include "gui/root/SaveDirectory.h"
#include "gui/support/FileFormFixture.h"
#include "gui/widgets/CheckBox.h"

namespace {

using filestest::FileFormTest;
using filestest::ReportCase;
using platform::FileDialogRequest;

// Presses Save with a scripted dialog answer and checks which files the savers were asked to write
// and what the form reports. AddType registers a kind whose saver only records its path, thread
// and whether the dialog was open, so no test depends on real files. SaveAs returns after the
// dialog's task, so results can be read straight away; the test of a second click holds the dialog
// open instead. The refusals and the late answer are checked by the absence of recorded calls and
// by the message.
class SaveFormTest : public FileFormTest<SaveForm> {
protected:
    SaveFormTest() : FileFormTest("SaveForm") {}

    // The flag is the result given to the saver, so false plays a save that failed.
    void AddType(const char* extension, bool saves = true) override {
        form->AddSaveType(String("Kind ") + extension, "Files of the kind", extension, RecordWithDialog(saves));
    }
    // Presses Save with the scripted answer and waits for the dialog's task.
    void SaveAs(std::optional<std::string> answer) { Press(*form->buttonSave, std::move(answer)); }
};

// One typed name, the kinds registered for it and the paths expected. The ticked kinds are
// registered first, so the written paths follow the order of that list.
struct BaseNameCase {
    const char* name;
    const char* typed;
    std::vector<const char*> checked;    // extensions of ticked kinds, in order
    std::vector<const char*> unchecked;  // then extensions of unticked kinds
    std::vector<std::string> written;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const BaseNameCase& c, std::ostream* os) { *os << c.name; }

class SaveFormBaseName : public SaveFormTest, public ::testing::WithParamInterface<BaseNameCase> {};

TEST_P(SaveFormBaseName, EachTickedKindIsWrittenUnderTheBaseNameOfTheTypedName) {
    const BaseNameCase& c = GetParam();
    for (const char* extension : c.checked) AddType(extension);
    for (const char* extension : c.unchecked) {
        AddType(extension);
        // The kind just added is the last one, and it starts ticked.
        form->types.back()->checked = false;
    }
    SaveAs(c.typed);
    EXPECT_EQ(calls.Paths(), c.written);
}

// The rule behind the cases: an extension is cut only if it ends the typed name exactly, in the
// same case, and belongs to a ticked kind. Then every ticked extension is appended. With ".draw"
// and ".info" ticked, "case1.info" becomes "case1" and gives case1.draw and case1.info; with only
// ".draw" ticked, nothing is cut and the file is case1.info.draw.
const BaseNameCase kBaseNames[] = {
    {"BothKindsAppended", "C:\\Work\\case1", {".draw", ".info"}, {},
     {"C:\\Work\\case1.draw", "C:\\Work\\case1.info"}},
    {"ItsOwnExtensionIsNotDoubled", "case1.draw", {".draw"}, {}, {"case1.draw"}},
    {"AnotherKindsExtensionIsTheOneStripped", "C:\\Work\\case1.info", {".draw", ".info"}, {},
     {"C:\\Work\\case1.draw", "C:\\Work\\case1.info"}},
    {"ExtensionsCompareWithCase", "case1.DRAW", {".draw"}, {}, {"case1.DRAW.draw"}},
    // An extension inside the path is a folder's name, not the file's end.
    {"AFolderNamedLikeTheExtensionIsKept", "C:\\old.draw\\case1", {".draw"}, {},
     {"C:\\old.draw\\case1.draw"}},
    {"AnExtensionMidNameIsKept", "case.draw.v2", {".draw"}, {}, {"case.draw.v2.draw"}},
    {"AnUntickedKindsExtensionIsNotStripped", "case1.info", {".draw"}, {".info"}, {"case1.info.draw"}},
};

INSTANTIATE_TEST_SUITE_P(Typed, SaveFormBaseName, ::testing::ValuesIn(kBaseNames),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFormTest, SaversRunOnTheWorkerWhileTheDialogIsOpenAndTheFormHides) {
    AddType(".draw");
    AddType(".info");
    SaveAs("C:\\Work\\case1");
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(calls.OpenDuringCall(), (std::vector<bool>{true, true}));
    // The recorded ids are compared with the test's own thread, which must not have run a saver.
    for (const std::thread::id& thread : calls.Threads()) EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(MessageCaption(), "Save Notification");
    EXPECT_EQ(MessageText(), "Your work was saved successfully. (C:\\Work\\case1.draw, C:\\Work\\case1.info)");
    EXPECT_FALSE(form->dialog->IsOpen());
}

TEST_F(SaveFormTest, TheDialogIsAskedForWithTheFormsTitleFilterAndSaveFolder) {
    AddType(".draw");
    SaveAs("case1");
    // An ASSERT inside a helper leaves only the helper. This wrapper ends the test too, so the
    // request list is not indexed below when it is empty.
    ASSERT_NO_FATAL_FAILURE(ExpectOneDialog(platform::FileDialogKind::Save, "Save File(s) As..."));
    const FileDialogRequest asked = platform::ScriptedFileDialogRequests()[0];
    EXPECT_EQ(asked.folder, GetSaveDirectory());
    EXPECT_EQ(asked.owner, 0u);
}

TEST_F(SaveFormTest, NothingTickedSaysSoAndKeepsTheFormOpen) {
    AddType(".draw");
    form->types[0]->checked = false;
    SaveAs("case1");
    EXPECT_TRUE(calls.Paths().empty());
    ExpectRefusedBeforeTheDialog("File Save Error", "Please select a type of file you would like to save.");
}

// An empty list of kinds takes the same way out as a list with nothing ticked.
TEST_F(SaveFormTest, NoKindRegisteredSaysSoToo) {
    SaveAs("case1");
    EXPECT_FALSE(form->IsHidden());
    EXPECT_EQ(MessageCaption(), "File Save Error");
}

TEST_F(SaveFormTest, ACancelledDialogSavesNothingSaysNothingAndLeavesTheFormHidden) {
    AddType(".draw");
    SaveAs(std::nullopt);
    ExpectNothingDone();
}

class SaveFormReport : public SaveFormTest, public ::testing::WithParamInterface<ReportCase> {};

// A failed saver does not stop the ones after it: with {false, true} the second kind is still
// saved and both appear in the one message.
TEST_P(SaveFormReport, OneMessageListsTheSavedAndTheFailedFiles) {
    AddReportKinds(GetParam());
    SaveAs("case1");
    ExpectReport("Save Notification", GetParam());
}

// In a mixed report the saved files come first whatever the order of registration: here ".a" fails
// and ".b" is saved, yet case1.b is listed before case1.a.
const ReportCase kSaveReports[] = {
    {"AllSaved", {true, true}, "Your work was saved successfully. (case1.a, case1.b)"},
    {"OneFailed", {false, true},
     "Part of your work was not saved successfully, make sure the data you are trying to save exists.\n"
     "(Success saving: case1.b)\n(Failure saving: case1.a)"},
    {"AllFailed", {false, false},
     "Your work was not saved successfully, please make sure the filename exists and try again.\n"
     "(case1.a, case1.b)"},
};

INSTANTIATE_TEST_SUITE_P(Results, SaveFormReport, ::testing::ValuesIn(kSaveReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFormTest, AnAnswerAfterEveryKindWasUntickedSavesNothing) {
    AddType(".draw");
    form->types[0]->checked = false;
    // Hands over the dialog's answer directly, because pressing Save with nothing ticked would be
    // refused before any dialog. This is the state after a kind was unticked while the dialog was
    // open.
    form->OnFileChosen("case1");
    EXPECT_TRUE(calls.Paths().empty());
    EXPECT_EQ(MessageText(), "Please selected valid data to save.");
}

TEST_F(SaveFormTest, SaveIsIgnoredAndDisabledWhileTheDialogRuns) {
    AddType(".draw");
    // Nothing below would mean much if the dialog were not really waiting, hence the ASSERT.
    ASSERT_TRUE(PressWhileTheDialogIsHeld(*form->buttonSave, "first"));
    EXPECT_TRUE(form->buttonSave->disabled);
    // Past the disabled button too: a click that arrives first is ignored.
    form->OnSave();
    EXPECT_FALSE(form->IsHidden());
    LetTheHeldDialogAnswer();
    EXPECT_FALSE(form->buttonSave->disabled);
    // One request and one written file show that the second click neither opened a dialog nor was
    // kept for later.
    EXPECT_EQ(platform::ScriptedFileDialogRequests().size(), 1u);
    EXPECT_EQ(calls.Paths(), std::vector<std::string>{"first.draw"});
}

TEST_F(SaveFormTest, EachKindAddsACheckBoxRowBoundToItsFlagAndTheFormStaysCentred) {
    // The height without rows is the base line: each registered kind has to make the group taller
    // than before.
    const int emptyHeight = form->groupSaveTypes->GetHeight();
    AddType(".draw");
    const int oneRowHeight = form->groupSaveTypes->GetHeight();
    AddType(".info");
    EXPECT_GT(oneRowHeight, emptyHeight);
    EXPECT_GT(form->groupSaveTypes->GetHeight(), oneRowHeight);
    ExpectHiddenAndCentred();

    std::vector<std::shared_ptr<CheckBox>> boxes;
    // The group may have children of other types, so only the check boxes are collected.
    for (const auto& child : form->groupSaveTypes->CopyChildren())
        if (auto box = std::dynamic_pointer_cast<CheckBox>(child)) boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 2u);
    // The rows are in registration order, from the top.
    if (boxes[0]->top > boxes[1]->top) std::swap(boxes[0], boxes[1]);
    MouseEventArgs e = widgettest::Click(0, 0);
    boxes[1]->OnLeftClick(e);
    // Both flags start ticked. Clicking the second box clears the second flag and leaves the
    // first, which shows that each row is bound to its own kind.
    EXPECT_TRUE(form->types[0]->checked);
    EXPECT_FALSE(form->types[1]->checked);
}

}  // namespace

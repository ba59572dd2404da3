// The save and load forms are made by the root's Initialize, hidden, first
// among its standard forms and kept in their globals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/files/FileFormsInstall.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/root/HeadControl.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"
#include "support/GLTestWindow.h"

// Installs the file forms, initializes a fresh recording root and checks that its first two
// children are the hidden save and load forms, the same objects the two globals hold. The order of
// calls matters: the install comes before Initialize, because Initialize is where the forms are
// made.
TEST(FileFormsInstall, InitializeMakesTheHiddenSaveAndLoadFormsFirstAndKeepsThemInTheirGlobals) {
    testsupport::TestWindow();
    InstallFileForms();
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    // Done before the assertions, so that a failing ASSERT, which leaves the test at once, cannot
    // skip it.
    HeadControl::RegisterStandardForm(0, nullptr);
    HeadControl::RegisterStandardForm(1, nullptr);

    const std::vector<Control::ControlPtr> children = doc->CopyChildren();
    const std::vector<std::string> names = guitest::Names(children);
    // Stops the test here if a form is missing; the indexing below would otherwise read past the
    // end.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "SaveForm");
    EXPECT_EQ(names[1], "LoadForm");
    ASSERT_TRUE(TheSaveForm);
    ASSERT_TRUE(TheLoadForm);
    EXPECT_EQ(children[0], TheSaveForm);
    EXPECT_EQ(children[1], TheLoadForm);
    EXPECT_TRUE(TheSaveForm->hidden);
    EXPECT_TRUE(TheLoadForm->hidden);
}

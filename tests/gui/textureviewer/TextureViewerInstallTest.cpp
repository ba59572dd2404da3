// The texture viewer is made by the root's Initialize, hidden, last among
// its standard forms, 40 from the top and left, and kept as the program's
// viewer form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/root/HeadControl.h"
#include "gui/support/RecordingControl.h"
#include "gui/support/RecordingDocument.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "support/GLTestWindow.h"

TEST(TextureViewerInstall, InitializeMakesTheHiddenViewerLastAmongTheStandardForms) {
    testsupport::TestWindow();
    InstallTextureViewerForm();
    auto doc = std::make_shared<guitest::RecordingDocument>();
    doc->Initialize();
    HeadControl::RegisterStandardForm(9, nullptr);

    const std::vector<Control::ControlPtr> children = doc->CopyChildren();
    const std::vector<std::string> names = guitest::Names(children);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.back(), "TextureViewerForm");
    EXPECT_EQ(names[names.size() - 2], "MessageBox");
    const std::shared_ptr<TextureViewerForm> form = GetTextureViewerForm();
    SetTextureViewerForm(nullptr);
    ASSERT_TRUE(form);
    EXPECT_EQ(children.back(), form);
    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(int(form->top), 40);
    EXPECT_EQ(int(form->left), 40);
}

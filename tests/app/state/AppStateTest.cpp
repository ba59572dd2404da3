// The application state as the program finds it when it starts. Checked in
// a fresh process: other tests of this program change the values.
#include <gtest/gtest.h>

#include "app/document/GLDocument.h"
#include "app/state/AppState.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "support/ChildProcess.h"

// The expectations sit inside the child's function, so they read the globals there and not the
// ones earlier tests may have changed in this process.
TEST(AppState, StartsWithTheValuesTheProgramExpects) {
    testsupport::InChildProcess([] {
        EXPECT_EQ(ByteOrder, 0) << "this machine is little-endian";
        EXPECT_FALSE(IsBigEndian);
        // True from the start, with no call here that sets it.
        EXPECT_TRUE(AppRunning.load());
        EXPECT_EQ(GL::StereoMode.load(), 0);
        EXPECT_EQ(GL::GridColumns, 1);
        EXPECT_EQ(GL::GridRows, 1);
        EXPECT_TRUE(GL::FullScreen);
        EXPECT_EQ(GuiOpacity.load(), 255);
        EXPECT_EQ(GL::WindowX, 0);
        EXPECT_EQ(GL::WindowY, 0);
        EXPECT_EQ(GL::WindowWidth, 0);
        EXPECT_EQ(GL::WindowHeight, 0);
        EXPECT_EQ(GL::EyeSeparationNow(), 0.0f);
        EXPECT_FALSE(GL::SwapEyesNow());
        EXPECT_FALSE(GL::ScreenshotRequested.load());
        EXPECT_EQ(BackgroundColorNow(), Color(0, 0, 0, 0));
        EXPECT_TRUE(ExecutablePath.empty());
        EXPECT_EQ(PrimaryDocument, nullptr);
        EXPECT_EQ(GetDocument(), nullptr);
    });
}

// Comparing pointers shows that the very object that was locked comes back, not a duplicate of it.
TEST(AppState, GetDocumentCopiesTheLockedDocument) {
    auto document = std::make_shared<GLDocument>();
    SetLockedDocument(document);
    EXPECT_EQ(GetDocument(), document);
    // Any Control can be locked, but one that is no GLDocument has to come back as null instead of
    // being passed off as a document.
    SetLockedDocument(std::make_shared<Control>("Not a document"));
    EXPECT_EQ(GetDocument(), nullptr);
    // Empties the global slot so that the control does not stay locked for later tests in this
    // process.
    SetLockedDocument(nullptr);
}

// The shutdown after the main loop, on a real window: the steps in their
// order, the VR runtime shut down while the render context still exists,
// and what is left behind. Window creation starts workers that never end,
// so the case runs in a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/document/GLDocument.h"
#include "app/shell/Shutdown.h"
#include "foundation/logging/Log.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "server/connection/ServerInterface.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "vr/runtime/VRWrapper.h"

namespace {

class LoggingWrapper : public SteamVRWrapper {
public:
    void Shutdown() override {
        contextCurrent = platform::GLWindow::IsContextCurrent();
        Log("VR runtime shut down");
    }
    bool contextCurrent = false;
};

}  // namespace

TEST(Shutdown, TearsDownInOrderAndEndsWithGoodbye) {
    testsupport::InChildProcess([] {
        GL::FullScreen = false;
        ASSERT_TRUE(GL::CreateGLWindow("Velkora Viewer", 0, 0, 320, 240));
        PrimaryDocument = std::make_shared<GLDocument>();
        const auto wrapper = std::make_shared<LoggingWrapper>();
        SetVRWrapper(wrapper);
        CreateServerInterface();
        testsupport::LogCapture log;
        LogBegin("MAIN LOOP");

        ShutDown();

        const std::vector<std::string> expected = {"MAIN LOOP", "MAIN LOOP", "VR runtime shut down",
                                                   "Skipping removal of .", "Goodbye. LogOffQuit=0"};
        std::vector<std::string> messages = log.Messages();
        // Only the lines of the steps themselves: the background worker may
        // still log the document's start-up loads meanwhile.
        messages.erase(std::remove_if(messages.begin(), messages.end(),
                                      [&](const std::string& m) {
                                          return std::find(expected.begin(), expected.end(), m) == expected.end();
                                      }),
                       messages.end());
        EXPECT_EQ(messages, expected);
        EXPECT_TRUE(wrapper->contextCurrent) << "the runtime goes before the render context";
        EXPECT_EQ(GetVRWrapper(), nullptr);
        EXPECT_FALSE(HasServerInterface());
        EXPECT_EQ(GL::Window, nullptr);
        EXPECT_FALSE(platform::GLWindow::IsContextCurrent());
        EXPECT_NE(PrimaryDocument, nullptr) << "the document is left to the end of the process";
    });
}

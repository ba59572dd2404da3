// The main window and its two contexts, created and torn down the way
// start-up and shutdown do it. Window creation starts the workers, which
// never end, so every case runs in a child process of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "foundation/logging/Log.h"
#include "foundation/threads/TaskQueue.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "platform/window/GLWindow.h"
#include "platform/dialogs/MessageBox.h"
#include "support/ChildProcess.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"

namespace {

using testsupport::InChildProcess;
using testsupport::LogCapture;

// Runs window creation, work on the OpenGL worker and teardown as whole sequences, and judges them
// by what they leave behind: log lines, message boxes, the GL globals and a drawn pixel. Each body
// is a lambda given to InChildProcess, so it sets GL::FullScreen and the like itself and restores
// nothing. Order in the log is checked by moving an iterator forward through the captured
// messages, while the worker's own log is polled until the awaited line turns up. The failure
// cases repeat one creation for each row of a table, with a different step forced to fail.
std::size_t CountPrefix(const std::vector<std::string>& messages, const std::string& prefix) {
    return std::count_if(messages.begin(), messages.end(),
                         [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
}

// The whole line has to match; CountPrefix serves the lines that end in a value the driver
// decides.
bool Contains(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// The whole text of the OpenGL worker's log once it holds `expected`.
std::string WaitForWorkerLog(const std::string& expected) {
    // The steady clock is not moved by changes to the system time, so the wait stays at about 30
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        text = testsupport::ReadThreadLog(".", "OpenGL");
        if (text.find(expected) != std::string::npos) return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On a timeout the last text read is returned and nothing fails here; the caller's checks then
    // fail and print that text.
    return text;
}

}  // namespace

TEST(MainWindow, OpensAtTheConfiguredSizeAndLogsItsSetUp) {
    InChildProcess([] {
        // Must exist before CreateGLWindow runs, or the first lines of the sequence would be
        // missed.
        LogCapture view;
        GL::FullScreen = false;
        ASSERT_TRUE(GL::CreateGLWindow("Velkora Viewer", 10, 20, 640, 480));
        // A failed ASSERT leaves the lambda, so the lines below never go through a null window.
        ASSERT_NE(GL::Window, nullptr);
        EXPECT_EQ(GL::Window->Width(), 640);
        EXPECT_EQ(GL::Window->Height(), 480);

        const auto messages = view.Messages();
        const char* inOrder[] = {"Window Initialization",  "Window Class Registered",
                                 "Window Positioned / Resized", "Created Window",
                                 "Requesting Device Context", "Selecting Pixel Format",
                                 "Pixel format Selected",  "Double check the format",
                                 "Creating OpenGL Temporary Context", "Starting GLEW",
                                 "Releasing Temporary Context",
                                 "Requesting Final Context with WGL", "Pixel format locked",
                                 "Bring to forground and start GL",
                                 "CreateGLWindow Success (width=640, height=480)"};
        // Each search starts at the previous match, so the lines must come in this order but
        // others may stand between them.
        auto from = messages.begin();
        for (const char* message : inOrder) {
            from = std::find(from, messages.end(), message);
            ASSERT_NE(from, messages.end()) << "missing or out of order: " << message;
        }
        EXPECT_TRUE(Contains(messages, "PFD_DOUBLEBUFFER"));
        EXPECT_TRUE(Contains(messages, "PFD_SUPPORT_OPENGL"));

        // The capability report: 16 version lines, 22 required extensions,
        // one optional, two line-width ranges.
        EXPECT_EQ(CountPrefix(messages, "OpenGL Version "), 16u);
        // The texture case of this suite uses glCreateTextures and its relatives, which are core
        // from OpenGL 4.5 on.
        EXPECT_TRUE(Contains(messages, "OpenGL Version 4.5: 1"));
        EXPECT_TRUE(Contains(messages, "Required: "));
        // The two headings bound the block of required extensions. Counting the tab lines between
        // them leaves out the optional extension, which comes after the second heading.
        const auto required = std::find(messages.begin(), messages.end(), "Required: ");
        const auto optional = std::find(messages.begin(), messages.end(), "Not required: ");
        ASSERT_NE(optional, messages.end());
        EXPECT_EQ(std::count_if(required, optional,
                                [](const std::string& m) { return m.rfind("\t", 0) == 0; }),
                  22);
        EXPECT_TRUE(Contains(messages, "\tARB_compute_shader: true"));
        // Only the presence of the line is checked, since a driver may lack the optional
        // extension. The same goes for the two line-width ranges below, whose numbers differ
        // between drivers.
        EXPECT_EQ(CountPrefix(messages, "\tEXT_direct_state_access: "), 1u);
        EXPECT_EQ(CountPrefix(messages, "Aliased Line Width Range: "), 1u);
        EXPECT_EQ(CountPrefix(messages, "Smoothed Line Width Range: "), 1u);
        EXPECT_EQ(platform::SystemMessageBoxCount(), 0);
    });
}

// Shows that the worker's context and the render context share their objects: a texture name made
// on one thread is valid and drawable on the other.
TEST(MainWindow, TextureMadeOnTheOpenGLWorkerIsDrawnByTheRenderContext) {
    InChildProcess([] {
        GL::FullScreen = false;
        ASSERT_TRUE(GL::CreateGLWindow("Velkora Viewer", 0, 0, 320, 240));
        const std::uint8_t colour[4] = {30, 160, 220, 255};
        std::promise<GLuint> made;
        // The task holds the promise and the colour by reference, so this body has to wait for it
        // before those locals go away.
        PostGLTask("MainWindowTest::MakeTexture", [&] {
            std::uint8_t texels[16];
            // Offsets 0, 4, 8 and 12 fill the 16 bytes with one colour. The 2 by 2 texture is
            // therefore flat, and it does not matter which texel a pixel is taken from.
            for (int i = 0; i < 4; ++i) std::memcpy(texels + 4 * i, colour, 4);
            GLuint texture = 0;
            glCreateTextures(GL_TEXTURE_2D, 1, &texture);
            glTextureStorage2D(texture, 1, GL_RGBA8, 2, 2);
            glTextureSubImage2D(texture, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
            // Nearest filtering returns the bytes of a texel unblended, which allows the exact
            // comparison at the end.
            glTextureParameteri(texture, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTextureParameteri(texture, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            made.set_value(texture);
        });
        // The value is set inside the task; the fence that ends the task
        // comes after it, so wait for the task's last line too.
        auto future = made.get_future();
        ASSERT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
        const GLuint texture = future.get();
        // A second context can rely on the upload only once its commands have completed, so having
        // the texture name is not enough.
        const std::string log = WaitForWorkerLog("Stop: MainWindowTest::MakeTexture");
        EXPECT_NE(log.find("OpenGL MakeCurrent: 1"), std::string::npos) << log;
        EXPECT_NE(log.find("OpenGL Information: 1"), std::string::npos) << log;
        EXPECT_NE(log.find("Stop: MainWindowTest::MakeTexture"), std::string::npos) << log;

        // Asked on the main thread: a false answer here means that the name is unknown to the
        // render context.
        ASSERT_TRUE(glIsTexture(texture));
        testsupport::DrawTextureOverViewport(texture, GL::Window->Width(), GL::Window->Height());
        // The window is double-buffered and nothing has been swapped yet, so the picture is still
        // in the back buffer. The pixel at (160, 120) is the middle of the 320 by 240 window.
        glReadBuffer(GL_BACK);
        const auto pixel = testsupport::ReadPixelsRGBA(160, 120, 1, 1);
        EXPECT_EQ(pixel[0], colour[0]);
        EXPECT_EQ(pixel[1], colour[1]);
        EXPECT_EQ(pixel[2], colour[2]);
    });
}

TEST(MainWindow, ShutdownDeletesTheRenderContextAndDestroysTheWindow) {
    InChildProcess([] {
        GL::FullScreen = false;
        ASSERT_TRUE(GL::CreateGLWindow("Velkora Viewer", 0, 0, 320, 240));
        // The context goes first, while its window still exists. GL::Window stays set after this
        // call, which the next check relies on, and becomes null only in DestroyGLWindow.
        DestroyGLContext();
        EXPECT_FALSE(GL::Window->HasRenderContext());
        EXPECT_FALSE(platform::GLWindow::IsContextCurrent());
        EXPECT_TRUE(GL::DestroyGLWindow());
        EXPECT_EQ(GL::Window, nullptr);
        // The class is unregistered once; a second call has nothing to do.
        EXPECT_FALSE(GL::DestroyGLWindow());
    });
}

TEST(MainWindow, PassiveStereoMakesTheWindowFullScreenEvenWhenWindowedWasAsked) {
    InChildProcess([] {
        GL::FullScreen = false;
        // Stereo mode 1 wins over the windowed setting above. CreateGLWindow writes the result
        // into GL::FullScreen, so code that reads the global later sees the mode in use.
        GL::StereoMode = 1;
        ASSERT_TRUE(GL::CreateGLWindow("Velkora Viewer", 0, 0, 320, 240));
        EXPECT_TRUE(GL::FullScreen);
    });
}

// One row of the failure table: the step to break and what creation must leave behind. A true
// result marks a failure that creation survives with its window open.
struct FailureCase {
    const char* name;
    platform::GLWindowStep step;
    bool result;
    const char* boxText;   // null: no box
    const char* boxTitle;
    // An empty list demands no error line; it does not check that none was logged.
    std::vector<std::string> errorLines;  // "|<function> <message>" endings, in order
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name where it
// would otherwise dump the bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }

class MainWindowFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MainWindowFailure, ReportsAndTearsDown) {
    const FailureCase failure = GetParam();
    InChildProcess([failure] {
        LogCapture view;
        GL::FullScreen = false;
        // The failure is armed just before the one call it is meant for and cleared right after
        // it, so the checks that follow run against normal behaviour.
        platform::ForceGLWindowFailure(failure.step);
        const bool created = GL::CreateGLWindow("Velkora Viewer", 0, 0, 320, 240);
        platform::ForceGLWindowFailure(std::nullopt);
        EXPECT_EQ(created, failure.result);
        // The window has to exist exactly when creation reported success; a false result with a
        // window left over would mean that the teardown did not finish.
        EXPECT_EQ(GL::Window != nullptr, failure.result);

        const auto box = platform::LastSystemMessageBox();
        if (failure.boxText) {
            ASSERT_TRUE(box.has_value());
            EXPECT_EQ(box->text, failure.boxText);
            EXPECT_EQ(box->title, failure.boxTitle);
        } else {
            // The streamed text is evaluated only when the check fails, which is when the box does
            // hold a value.
            EXPECT_FALSE(box.has_value()) << box->text;
        }

        const auto messages = view.Messages();
        auto from = messages.begin();
        for (const std::string& ending : failure.errorLines) {
            // An error line is known by its leading "* " and by its ending, such as "|GL::InitGL
            // 14"; what stands between is not compared. The size test comes first because the
            // unsigned subtraction would wrap for a line shorter than the ending.
            from = std::find_if(from, messages.end(), [&](const std::string& m) {
                return m.rfind("* ", 0) == 0 && m.size() > ending.size() &&
                       m.compare(m.size() - ending.size(), ending.size(), ending) == 0;
            });
            ASSERT_NE(from, messages.end()) << "missing error line ending in: " << ending;
            // Steps past the match, so one log line cannot satisfy two expected endings.
            ++from;
        }
    });
}

// ExtendedPixelFormat is the one row with a true result: a box appears, yet the window opens. The
// lambda at the end names each test after its row, so row names must be unique and hold only
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, MainWindowFailure,
    ::testing::Values(
        FailureCase{"RegisterClass", platform::GLWindowStep::RegisterClass, false, nullptr, nullptr,
                    {"|GL::CreateGLWindow Unable to register window class"}},
        FailureCase{"CreateWindow", platform::GLWindowStep::CreateWindow, false, nullptr, nullptr,
                    {"|GL::CreateGLWindow Failed to CreateWindowEx", "|GL::CreateGLWindow 13"}},
        FailureCase{"DeviceContext", platform::GLWindowStep::DeviceContext, false,
                    "Unable to Create Window.", "Windows Error",
                    {"|GL::InitGL Unable to get DC", "|GL::InitGL 14"}},
        FailureCase{"ChoosePixelFormat", platform::GLWindowStep::ChoosePixelFormat, false,
                    "Unable to Create OpenGL Window Pixel Format.", "Windows OpenGL Error",
                    {"|GL::InitGL Unable to get Pixel Format", "|GL::InitGL 15"}},
        FailureCase{"SetPixelFormat", platform::GLWindowStep::SetPixelFormat, false,
                    "Unable to Select OpenGL Window Pixel Format.", "Windows OpenGL Error",
                    {"|GL::InitGL Unable to continue format selection", "|GL::InitGL 16"}},
        FailureCase{"ExtendedPixelFormat", platform::GLWindowStep::ExtendedPixelFormat, true,
                    "Invalid Pixel Format", "Error! (SetupWGLPixelFormat)", {}},
        FailureCase{"RenderContext", platform::GLWindowStep::RenderContext, false,
                    "Unable to create OpenGL Rendering Context, are you sure OpenGL is installed?",
                    "OpenGL Error", {}},
        FailureCase{"BackgroundContext", platform::GLWindowStep::BackgroundContext, false,
                    "Unable to create OpenGL Background Context, are you sure OpenGL is installed?",
                    "OpenGL Error", {}},
        FailureCase{"ActivateContext", platform::GLWindowStep::ActivateContext, false,
                    "Unable to activate OpenGL Context, are you sure OpenGL is installed?",
                    "OpenGL Error", {}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

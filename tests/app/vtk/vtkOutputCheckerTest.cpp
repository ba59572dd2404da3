// VTK's messages routed into the reporting thread's log by the program's
// output window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vtkNew.h>
#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include "app/vtk/vtkOutputChecker.h"
#include "support/LogCapture.h"

namespace {

// VTK keeps one output window for the whole process, so the checker is installed before each test
// and removed after it; otherwise later tests would go on logging through it.
class VtkMessages : public ::testing::Test {
protected:
    void SetUp() override { InstallVtkOutputChecker(); }
    // VTK makes its own window again on the next message.
    void TearDown() override { vtkOutputWindow::SetInstance(nullptr); }

    static std::vector<std::string> Prefixed(const testsupport::LogCapture& log) {
        std::vector<std::string> found;
        // rfind from position 0 can match only at the start, so a message with the prefix further
        // in is not counted.
        for (const std::string& message : log.Messages())
            if (message.rfind("VTK ERROR: ", 0) == 0) found.push_back(message);
        return found;
    }
};

}  // namespace

TEST_F(VtkMessages, AReaderGivenAMissingFileLogsAVtkErrorLine) {
    testsupport::LogCapture log;
    testing::internal::CaptureStderr();
    vtkNew<vtkPolyDataReader> reader;
    reader->SetFileName("no such mesh.vtk");
    // The reader opens the file here, not when the name is set, so the error is raised inside the
    // stderr capture.
    reader->Update();
    // Ends the capture before the first assertion, since a failing ASSERT returns at once and
    // would leave stderr redirected.
    const std::string standardError = testing::internal::GetCapturedStderr();

    const std::vector<std::string> lines = Prefixed(log);
    ASSERT_FALSE(lines.empty()) << "nothing logged";
    EXPECT_NE(lines[0].find("no such mesh.vtk"), std::string::npos) << lines[0];
    EXPECT_EQ(standardError.find("no such mesh.vtk"), std::string::npos) << "the base window is never called";
}

TEST_F(VtkMessages, WarningsCarryTheSameErrorPrefix) {
    testsupport::LogCapture log;
    vtkGenericWarningMacro("a warning for the log");
    const std::vector<std::string> lines = Prefixed(log);
    // One warning has to give exactly one prefixed line, neither split nor repeated.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("a warning for the log"), std::string::npos) << lines[0];
}

TEST_F(VtkMessages, TheInstalledWindowAnswersAsTheOutputWindowItStandsFor) {
    vtkOutputWindow* window = vtkOutputWindow::GetInstance();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetClassName(), "vtkOutputChecker");
    const struct {
        const char* name;
        bool is;
    } cases[] = {{"vtkOutputChecker", true},      {"vtkWin32OutputWindow", true}, {"vtkOutputWindow", true},
                 {"vtkObject", true},             {"vtkObjectBase", true},        {"vtkPolyDataReader", false},
                 {"vtkFileOutputWindow", false}, {"", false}};
    for (const auto& c : cases) EXPECT_EQ(window->IsA(c.name) != 0, c.is) << c.name;
    // NewInstance hands its reference to the caller. Take adopts it without adding another, so the
    // object is freed at the end of the test.
    vtkSmartPointer<vtkObjectBase> made = vtkSmartPointer<vtkObjectBase>::Take(window->NewInstance());
    EXPECT_STREQ(made->GetClassName(), "vtkOutputChecker");
}

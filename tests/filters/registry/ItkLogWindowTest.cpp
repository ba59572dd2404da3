// ITK's messages routed into the reporting thread's log by the program's
// output window, standard error left quiet.
#include <gtest/gtest.h>
#include <itkGradientAnisotropicDiffusionImageFilter.h>
#include <itkImage.h>
#include <itkMacro.h>
#include <itkOutputWindow.h>

#include <string>
#include <vector>

#include "filters/registry/ItkLogWindow.h"
#include "support/LogCapture.h"

namespace {

// Makes ITK raise warnings, once from a real diffusion filter and once straight through its output
// macro, and checks how they arrive in the log. The fixture installs the program's output window
// before each test and drops it afterwards. Each test starts its LogCapture before raising the
// message, then reads the captured entries through Prefixed, which keeps those that begin with
// "ITK: ".
class ItkMessages : public ::testing::Test {
protected:
    void SetUp() override { InstallItkLogWindow(); }
    // ITK makes its own window again on the next message.
    void TearDown() override { itk::OutputWindow::SetInstance(nullptr); }

    static std::vector<std::string> Prefixed(const testsupport::LogCapture& log) {
        std::vector<std::string> found;
        for (const std::string& message : log.Messages())
            if (message.rfind("ITK: ", 0) == 0) found.push_back(message);
        return found;
    }
};

TEST_F(ItkMessages, AnUnstableDiffusionTimeStepIsLoggedNotPrinted) {
    using Image = itk::Image<float, 3>;
    const auto image = Image::New();
    Image::RegionType region;
    region.SetSize({{4, 4, 4}});
    image->SetRegions(region);
    image->Allocate();
    image->FillBuffer(0.5f);
    const auto diffusion = itk::GradientAnisotropicDiffusionImageFilter<Image, Image>::New();
    diffusion->SetInput(image);
    // Above ITK's stable limit for three dimensions (0.0625).
    diffusion->SetTimeStep(0.125);
    diffusion->SetNumberOfIterations(1);

    testsupport::LogCapture log;
    // Capturing starts just before Update, which runs the filter and raises the warning, and must
    // be ended by GetCapturedStderr.
    testing::internal::CaptureStderr();
    diffusion->Update();
    const std::string standardError = testing::internal::GetCapturedStderr();

    const std::vector<std::string> lines = Prefixed(log);
    // Stops the test before lines[0] is read from an empty vector.
    ASSERT_FALSE(lines.empty()) << "nothing logged";
    EXPECT_NE(lines[0].find("unstable time step"), std::string::npos) << lines[0];
    EXPECT_EQ(standardError.find("unstable time step"), std::string::npos) << standardError;
}

TEST_F(ItkMessages, EachMessageIsOneLineWithoutTrailingBlankLines) {
    testsupport::LogCapture log;
    itkGenericOutputMacro(<< "a message for the log");
    const std::vector<std::string> lines = Prefixed(log);
    // The macro puts its own line breaks around the text, so a window that logged line by line
    // would give more than one entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("a message for the log"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].back(), ' ');
}

}  // namespace

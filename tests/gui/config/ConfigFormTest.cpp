// The configuration form: made hidden by the root in its place, fields that
// start with the values in use and take digits only, the diagnostics text,
// and Save: the values kept within their limits, nothing at all for a field
// that is no integer, the form hidden, config.cfg written with the monitor
// index unchanged and the window resized by the next frame. Clicks go
// through the real mouse input thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/Viewport.h"
#include "gl/window/MainWindow.h"
#include "gl/window/WindowState.h"
#include "gui/config/ConfigForm.h"
#include "gui/config/ConfigFormsInstall.h"
#include "gui/config/MatrixForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/support/RecordingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TextBox.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardBackend.h"
#include "platform/window/GLWindow.h"
#include "support/WorkingDirectoryScope.h"

namespace {

// The root's rows of the two forms, needed to clear them again in TearDown.
constexpr int ConfigFormPlace = 3;
constexpr int MatrixFormPlace = 4;
// The control character that Ctrl+V produces, V being the 22nd letter.
constexpr int kCtrlV = 22;

// Fixture for both configuration forms. It swaps shared state for values of its own, the clipboard
// and the monitor index, and puts them back in TearDown. The resize queue is emptied at both ends,
// because the tests check exactly what Save adds to it.
class ConfigFormInput : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        platform::SetClipboardBackend(clipboard);
        savedMonitor_ = GL::MonitorIndex;
        // A fixed index that the tests expect as the last line of config.cfg. It shows that Save
        // carries the monitor over, as the form has no field for it.
        GL::MonitorIndex = 3;
        // Must come before Initialize, which makes the registered forms.
        InstallConfigForms();
        doc->Initialize();
        form = TheConfigForm;
        ASSERT_TRUE(form);
        // Drops whatever the set-up queued, so that the tests can expect an exact list of waiting
        // tasks.
        DiscardQueuedResizes();
    }
    void TearDown() override {
        // A resize queued by Save and not run by the test would otherwise wait for the next
        // RunAll, possibly in another test with a real window.
        DiscardQueuedResizes();
        HeadControl::RegisterStandardForm(ConfigFormPlace, nullptr);
        HeadControl::RegisterStandardForm(MatrixFormPlace, nullptr);
        TheConfigForm.reset();
        TheMatrixForm.reset();
        form.reset();
        GL::MonitorIndex = savedMonitor_;
        platform::SetClipboardBackend(nullptr);
        InputThreadFixture::TearDown();
    }

    // Runs what is queued without a main window, so a resize does nothing.
    static void DiscardQueuedResizes() {
        platform::GLWindow* const window = GL::Window;
        GL::Window = nullptr;
        RenderTaskQueue::RunAll();
        GL::Window = window;
    }
    // Sets the texts directly, not key by key, so a case can also hold text that could not be
    // typed.
    void Fill(const std::string& width, const std::string& height, const std::string& scale) {
        form->textWidth->SetText(width);
        form->textHeight->SetText(height);
        form->textGuiScale->SetText(scale);
    }
    void ClickSave() {
        // The form starts hidden and a successful Save hides it again, so it has to be shown
        // before each click can reach the button.
        form->Show(true);
        const auto& button = form->buttonOk;
        ClickAt(form->left + button->left + button->width / 2, form->top + button->top + button->height / 2);
    }
    // Read in binary mode so that the line ends arrive as they were written. A missing file gives
    // an empty string, which matches no expected text.
    std::string ConfigFile() const {
        std::ifstream file(workingDirectory.Native("config.cfg"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The expected file: width, height, scale and monitor, each ended by a carriage return and a
    // line feed. For 1024, 768, 20 and 3 that is "1024\r\n768\r\n20\r\n3\r\n".
    static std::string ConfigText(int width, int height, int scale, int monitor) {
        return std::to_string(width) + "\r\n" + std::to_string(height) + "\r\n" + std::to_string(scale) + "\r\n" +
               std::to_string(monitor) + "\r\n";
    }

    testsupport::WorkingDirectoryScope workingDirectory;
    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<ConfigForm> form;

private:
    std::int32_t savedMonitor_ = 0;
};

// The three strings are what the fields hold when Save is clicked, and the three integers are what
// the file must then contain. The label becomes part of the test's name, so it has to be unique
// and made of letters and digits.
struct SaveCase {
    const char* label;
    const char* width;
    const char* height;
    const char* scale;
    int savedWidth;
    int savedHeight;
    int savedScale;
};

// Names the case in the test name, where GoogleTest would dump its bytes.
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }

class ConfigFormSaveLimits : public ConfigFormInput, public ::testing::WithParamInterface<SaveCase> {};

}  // namespace

TEST_F(ConfigFormInput, TheRootMakesBothFormsHiddenInTheirPlacesAQuarterIntoTheGui) {
    const std::vector<Control::ControlPtr> children = doc->CopyChildren();
    EXPECT_EQ(guitest::Names(children), (std::vector<std::string>{"ConfigForm", "MatrixForm", "MessageBox"}));
    // The indexing below relies on this count, so it is an ASSERT. The order is checked too: the
    // form in row 3 comes before the one in row 4.
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], TheConfigForm);
    EXPECT_EQ(children[1], TheMatrixForm);
    for (const Control::ControlPtr& made : {children[0], children[1]}) {
        EXPECT_TRUE(made->hidden) << made->name;
        EXPECT_EQ(int(made->top), GL::ScaledCellHeight / 4) << made->name;
        EXPECT_EQ(int(made->left), GL::ScaledCellWidth / 4) << made->name;
    }
    EXPECT_GT(int(form->width), 400) << "grown around the diagnostics";
    EXPECT_FALSE(form->resizableLeft || form->resizableRight || form->resizableTop || form->resizableBottom);
}

TEST_F(ConfigFormInput, FieldsStartWithTheSizeAndScaleInUseAndAcceptOnlyDigitsFromTheKeyboard) {
    EXPECT_EQ(form->textWidth->GetText(), std::to_string(GL::WindowWidth));
    EXPECT_EQ(form->textHeight->GetText(), std::to_string(GL::WindowHeight));
    EXPECT_EQ(form->textGuiScale->GetText(), std::to_string(GL::GuiScalePercent));
    for (const auto& box : {form->textWidth, form->textHeight, form->textGuiScale}) {
        // Starting from an empty field, the final "7" proves that the three refused keys left
        // nothing behind.
        box->SetText("");
        EXPECT_FALSE(box->OnKey('-')) << box->name;
        EXPECT_FALSE(box->OnKey('a')) << box->name;
        EXPECT_FALSE(box->OnKey(' ')) << box->name;
        EXPECT_TRUE(box->OnKey('7')) << box->name;
        EXPECT_EQ(box->GetText(), "7") << box->name;
    }
}

TEST_P(ConfigFormSaveLimits, SaveWritesTheValuesWithinTheirLimitsAndTheUnchangedMonitor) {
    const SaveCase& c = GetParam();
    Fill(c.width, c.height, c.scale);
    // Taken before the click, to show that Save writes the new scale to the file without putting
    // it to use.
    const std::int32_t scaleInUse = GL::GuiScalePercent;
    ClickSave();

    EXPECT_TRUE(form->hidden);
    EXPECT_EQ(ConfigFile(), ConfigText(c.savedWidth, c.savedHeight, c.savedScale, 3));
    EXPECT_EQ(GL::GuiScalePercent, scaleInUse) << "the new scale waits for the next start";
    // Save only queues the resize. The click is handled on the mouse input thread, and the window
    // is left to whoever runs the queue.
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), (std::vector<String>{"ResizeClientArea"}));
}

// Sides are kept within 512 to 32767 and the scale within 20 to 500. So 300 x 200 becomes 512 x
// 512, a scale of 5 or 0 becomes 20, and 900 becomes 500. AtTheLimits holds one side exactly at
// 512 and the other one below it, at 511, which is raised.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigFormSaveLimits,
                         ::testing::Values(SaveCase{"SmallSize", "300", "200", "100", 512, 512, 100},
                                           SaveCase{"SmallScale", "1024", "768", "5", 1024, 768, 20},
                                           SaveCase{"LargeScale", "1024", "768", "900", 1024, 768, 500},
                                           SaveCase{"AtTheLimits", "512", "511", "20", 512, 512, 20},
                                           SaveCase{"InRange", "1920", "1080", "150", 1920, 1080, 150},
                                           SaveCase{"BeyondTheWindowSystem", "40000", "99999", "0", 32767,
                                                    32767, 20}),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.label; });

TEST_F(ConfigFormInput, AFieldThatIsNoIntegerMakesSaveDoNothing) {
    // Each field is empty once while the other two are valid, so a single bad field must be enough
    // to stop Save. The last row holds letters instead of nothing.
    const std::vector<std::vector<std::string>> fills = {
        {"", "768", "100"}, {"1024", "", "100"}, {"1024", "768", ""}, {"abc", "768", "100"}};
    for (const auto& fill : fills) {
        Fill(fill[0], fill[1], fill[2]);
        ClickSave();
        // Still shown, since ClickSave showed it and Save gave up before hiding it. No file and no
        // queued resize means that nothing was done halfway.
        EXPECT_FALSE(form->hidden) << fill[0] << "/" << fill[1] << "/" << fill[2];
        EXPECT_FALSE(std::filesystem::exists(workingDirectory.Native("config.cfg")));
        EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    }
}

TEST_F(ConfigFormInput, ANegativeWidthPastedPastTheDigitFilterIsRaisedToTheSmallestSide) {
    form->textWidth->SetText("");
    SetClipboardText("-5");
    // Typing refuses the minus sign, but a paste enters the text as a whole. "-5" is a valid
    // integer, so unlike an empty field it does not stop Save: it is raised to 512.
    EXPECT_TRUE(form->textWidth->OnKey(kCtrlV));
    ASSERT_EQ(form->textWidth->GetText(), "-5");
    form->textHeight->SetText("600");
    form->textGuiScale->SetText("100");
    ClickSave();
    EXPECT_EQ(ConfigFile(), ConfigText(512, 600, 100, 3));
}

TEST_F(ConfigFormInput, AfterSaveTheNextFrameGivesTheWindowTheNewClientSize) {
    platform::GLWindow& window = testsupport::TestWindow();
    const int oldWidth = window.Width(), oldHeight = window.Height();
    // Picks a size that differs from the present one in both directions, or the resize could not
    // be seen. A window 640 wide gets 700, and one of any other width gets 640.
    const int newWidth = oldWidth == 640 ? 700 : 640, newHeight = oldHeight == 560 ? 600 : 560;
    Fill(std::to_string(newWidth), std::to_string(newHeight), "100");
    ClickSave();
    EXPECT_EQ(window.Width(), oldWidth) << "the window changes on the main thread only";

    platform::GLWindow* const savedWindow = GL::Window;
    // The queued task resizes the main window, so the test window takes that place while the queue
    // runs. The earlier pointer is put back straight after.
    GL::Window = &window;
    RenderTaskQueue::RunAll();  // what the root does before the next GUI draw
    GL::Window = savedWindow;
    // All results are copied before the window gets its old size back, because that changes them
    // again.
    const int width = window.Width(), height = window.Height();
    const std::int32_t windowWidth = GL::WindowWidth, windowHeight = GL::WindowHeight;
    const std::int32_t guiWidth = GL::ScaledCellWidth;
    window.SetClientSize(oldWidth, oldHeight);

    EXPECT_EQ(width, newWidth);
    EXPECT_EQ(height, newHeight);
    EXPECT_EQ(windowWidth, newWidth) << "the resize handling ran";
    EXPECT_EQ(windowHeight, newHeight);
    // The GUI's width follows the window through the scale in use: 640 at 150 percent would be 640
    // * 150 / 100 = 960.
    EXPECT_EQ(guiWidth, newWidth * GL::GuiScalePercent / 100);
}

TEST_F(ConfigFormInput, DiagnosticsListTheWindowCellAndGuiSizesAndTheStereoModeWhenThereIsOne) {
    // At 150 percent the scaled sizes differ from the plain ones: 1000 * 150 / 100 = 1500 and 800
    // * 150 / 100 = 1200. That way the third line cannot pass by repeating the second.
    GL::GuiScalePercent = 150;
    GL::ResizeWindow(1000, 800);
    const std::string sizes =
        "Window (Device): 1000 x 800 \nWindow (Frame): 1000 x 800 \nWindow (Frame Scaled): 1500 x 1200 \n";
    struct ModeCase {
        std::int32_t mode;
        std::string stereoLine;
    };
    const std::int32_t savedMode = GL::StereoMode;
    // Mode 0 adds no stereo line at all. The whole text is compared each time, so an update must
    // rebuild it and not append to what the previous mode left.
    for (const ModeCase& c : {ModeCase{0, ""}, ModeCase{1, "Stereo: Passive \n"}, ModeCase{2, "Stereo: HMD \n"}}) {
        GL::StereoMode = c.mode;
        form->OnUpdate();
        EXPECT_EQ(form->labelDiagnostics->GetText(), sizes + c.stereoLine) << "mode " << c.mode;
    }
    GL::StereoMode = savedMode;
}

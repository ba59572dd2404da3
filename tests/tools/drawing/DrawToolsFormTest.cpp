// The drawing tools form: showing and hiding it drive drawing, its toggles
// follow the live flags, the width and colour of the next strokes, the
// "Home?" question, its one registration with the save and load forms, the
// names it saves under, the relay servers around a save and a load (whose
// copy never replaces newer work), and saves that fail are told as failed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "anatomy/drawing/DrawMode.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/scene/DataSynk.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/files/File.h"
#include "foundation/files/FileSystem.h"
#include "foundation/paths/NativePath.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/view/LiveDrawSettings.h"
#include "gl/window/WindowState.h"
#include "gui/colour/ColorForm.h"
#include "gui/files/LoadForm.h"
#include "gui/files/SaveForm.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/support/WidgetFixture.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/ToggleButtons.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "support/WorkingDirectoryScope.h"
#include "tools/drawing/DrawFileName.h"
#include "tools/drawing/DrawFileRelay.h"
#include "tools/drawing/DrawToolsForm.h"
#include "volume/set/VolumeTexture.h"

namespace {

// The using-declaration makes ReplaceScene callable from the fixture, so a test can put a body
// area and volume in place directly instead of loading them.
class SceneSynk : public DataSynk {
public:
    using DataSynk::ReplaceScene;
};

// PutBodyArea and StrokesInFile both set up their areas from this one definition, so stroke counts
// taken from either can be compared.
const bodyareatest::Definition Area{7, 1, 40, 2.0, {256.0, 256.0, 80.0}, {1, 2, 3}};

// Reads the shared live settings, not the toggle, so a test can tell the real state from what the
// form happens to display.
bool DrawingOn() { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.EnabledDrawMode; }); }
bool EraseOn() { return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.EnabledDrawModeErase; }); }

// A drawing of `count` strokes of two points each, on slices 1, 2, ...
DrawMode Strokes(int count) {
    // Strokes(2) gives (10,10,1) to (20,10,1) and then (10,11,2) to (20,11,2). Strokes(0) gives an
    // empty drawing.
    DrawMode drawing;
    for (int i = 0; i < count; ++i) {
        // Ended before every stroke but the first: without it the next two points would carry on
        // the stroke before. The last stroke is left unended.
        if (i > 0) drawing.EndStroke();
        drawing.AddPoint({10.0f, 10.0f + float(i), float(i + 1)}, Color(255, 0, 0, 255), 3.0f);
        drawing.AddPoint({20.0f, 10.0f + float(i), float(i + 1)}, Color(255, 0, 0, 255), 3.0f);
    }
    return drawing;
}

// The pieces a drawing file holds, by the independent reader.
int PiecesInFile(const std::string& nativePath) {
    // The quotes keep a path with spaces in one argument.
    const testsupport::ToolRun run = testsupport::RunPythonTool("draw_file.py", "read '" + nativePath + "'");
    // An EXPECT, because the ASSERT macros return without a value and cannot stand in a function
    // that returns int.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    int pieces = 0;
    // Each search starts one character after the last match, so every occurrence counts once, and
    // output without the text gives 0.
    for (std::size_t at = run.output.find("  Piece Count="); at != std::string::npos;
         at = run.output.find("  Piece Count=", at + 1))
        ++pieces;
    return pieces;
}

// A relay interface that records what it is asked. Connected or not; a
// fetch answers `answer` and, when that is Received, writes a drawing of
// `servedStrokes` strokes (or `servedBytes`, when set) where it was asked to.
struct FakeRelay {
    // Left at its defaults, the relay is connected and serves three strokes. The tests save one or
    // two strokes of their own, so a stroke count tells whose copy was loaded.
    bool connected = true;
    DrawFetch answer = DrawFetch::Received;
    int servedStrokes = 3;
    std::string servedBytes;
    std::vector<String> uploads;
    // Runs parallel to `uploads`: entry i tells whether the file of upload i was on disk and not
    // empty at the moment of the call.
    std::vector<bool> uploadedFileExisted;
    std::vector<String> fetches;
    std::vector<String> fetchedInto;
    std::vector<std::uint32_t> bounds;

    // The hooks hold `this` and read the fields on each call. A test may therefore change
    // `connected` or `answer` after installing them, but the relay must not be moved or destroyed
    // while they can still be called.
    DrawFileRelay Hooks() {
        return {[] { return true; }, [this] { return connected; },
                [this](const String& path) {
                    uploads.push_back(path);
                    // Looked up during the call, not afterwards, because the point is the order:
                    // the file has to be written before it is uploaded.
                    uploadedFileExisted.push_back(FileExists(path) && GetFileSize(path) > 0);
                    return true;
                },
                [this](const String& name, const String& saveAs, std::uint32_t largestFile) {
                    fetches.push_back(name);
                    fetchedInto.push_back(saveAs);
                    bounds.push_back(largestFile);
                    // Recorded above first, so a refused fetch still counts as asked for. Nothing
                    // is written to `saveAs` in this case.
                    if (answer != DrawFetch::Received) return answer;
                    if (!servedBytes.empty()) {
                        // The temporary stream is destroyed at the end of the statement, which
                        // flushes and closes the file before the caller looks at it.
                        std::ofstream(ToNativePath(saveAs), std::ios::binary) << servedBytes;
                        return answer;
                    }
                    // If the drawing cannot be written, the fake must not claim Received, so it
                    // answers Unusable.
                    return Strokes(servedStrokes).Save(saveAs) ? answer : DrawFetch::Unusable;
                }};
    }
};

std::string Bytes(const std::string& nativePath) {
    // Binary mode keeps the comparison exact to the byte. A file that cannot be opened reads as an
    // empty string, so a missing file looks the same as an empty one here.
    std::ifstream in(nativePath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of the folder whose names start with `prefix`.
std::vector<std::string> FilesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // rfind with start position 0 can match only at the beginning. The prefix "kept.draw"
        // takes both "kept.draw" and "kept.draw.uploaded", but no name that merely contains it.
        if (name.rfind(prefix, 0) == 0) found.push_back(name);
    }
    // A directory iterator promises no order, so the names are sorted to make them comparable with
    // a fixed list.
    std::sort(found.begin(), found.end());
    return found;
}

class DrawToolsFormTest : public widgettest::WidgetFixture {
protected:
    // The order matters: the save and load forms have to be in place before the drawing form is
    // made, because making it registers the draw type with them. Settings, scene and relay are
    // also set first, so each test starts from the same state.
    void SetUp() override {
        WidgetFixture::SetUp();
        GL::ResizeWindow(1000, 800);
        root->SetBounds(0, 0, 1000, 800);
        SetLockedDocument(root);
        CurrentSettings.Set(CurrentDrawSettings());
        // The global forms are set aside here and put back by TearDown, so that other tests in the
        // same program find them unchanged.
        savedSave = TheSaveForm;
        savedLoad = TheLoadForm;
        savedBox = TheMessageBoxForm;
        savedColor = TheColorForm;
        TheSaveForm = std::make_shared<SaveForm>("SaveForm");
        TheLoadForm = std::make_shared<LoadForm>("LoadForm");
        TheMessageBoxForm = std::make_shared<MessageBoxForm>();
        TheColorForm = std::make_shared<ColorForm>("ColorForm", 0, 0, 200, 200);
        synk = std::make_shared<SceneSynk>();
        volumes = std::make_shared<VolumeTexture>();
        // The scene starts with a volume but no body area. A test that needs one calls
        // PutBodyArea, and those about its absence simply leave it out.
        synk->ReplaceScene(nullptr, volumes);
        TheDataSynk.Set(synk);
        // Only the first hook is set. Loads then read the local file, whereas a wholly empty relay
        // makes a load fail, as WithoutARelayInterfaceALoadFails shows.
        SetDrawFileRelay({[] { return true; }, {}, {}, {}});
        form = std::make_shared<DrawToolsForm>("DrawToolsForm", 100, 10, 350, 0);
        root->AddChild(form);
    }
    void TearDown() override {
        // Drops only the fixture's reference: `root` still holds the form as a child until
        // ClearChildren below.
        form.reset();
        SetDrawFileRelay({});
        TheDataSynk.Set(nullptr);
        // Drains the queue, so that render tasks left over from this test do not run during a
        // later one.
        RenderTaskQueue::RunAll();
        TheSaveForm = savedSave;
        TheLoadForm = savedLoad;
        TheMessageBoxForm = savedBox;
        TheColorForm = savedColor;
        CurrentSettings.Set(CurrentDrawSettings());
        root->ClearChildren();
        // SetUp forced the size to 1000 by 800, so the real size of the test window is restored
        // for whatever runs next.
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        WidgetFixture::TearDown();
    }

    std::shared_ptr<BodyArea> PutBodyArea() {
        // The definition has to be loaded before SetupFromDefinition can look it up by its number.
        bodyareatest::LoadDefinitions(scope, {Area});
        auto area = BodyArea::Make();
        area->SetupFromDefinition(Area.number);
        // Passes the same volume again, so only the body area of the scene changes.
        synk->ReplaceScene(area, volumes);
        return area;
    }
    // The strokes the body area holds after loading the file alone.
    static std::size_t StrokesInFile(const String& path) {
        // A separate area that never enters the scene, so counting the strokes of a file does not
        // disturb the drawing under test.
        auto reference = BodyArea::Make();
        reference->SetupFromDefinition(Area.number);
        reference->LoadDrawing(path, false);
        return reference->GetDrawing().GetStrokes().size();
    }
    // The strokes a body area holds after loading a file of Strokes(count).
    static std::size_t LoadedStrokes(int count) {
        // Expected counts go through a save and a load, as the tested drawing does, because the
        // number after loading need not equal the number drawn. The "reference-" names stay clear
        // of the prefixes that FilesStartingWith is asked for.
        const String reference = SystemPath("reference-" + std::to_string(count) + ".draw");
        EXPECT_TRUE(Strokes(count).Save(reference));
        return StrokesInFile(reference);
    }
    // The path in the system's form below the working directory.
    static String SystemPath(const std::string& relative) { return WorkingDirectory + "\\" + relative; }
    // The host's form of the same file: SystemPath("new\\folder\\case.draw") and
    // Native("new/folder/case.draw") name one file. An empty argument gives the working folder
    // itself.
    std::string Native(const std::string& relative) const { return scope.Native(relative).string(); }

    // A member and not a local of a test, so the working directory lasts through SetUp, the test
    // body and TearDown.
    testsupport::WorkingDirectoryScope scope;
    std::shared_ptr<SceneSynk> synk;
    std::shared_ptr<VolumeTexture> volumes;
    std::shared_ptr<DrawToolsForm> form;
    std::shared_ptr<SaveForm> savedSave;
    std::shared_ptr<LoadForm> savedLoad;
    std::shared_ptr<MessageBoxForm> savedBox;
    std::shared_ptr<ColorForm> savedColor;
};

TEST_F(DrawToolsFormTest, HoldsItsNineControlsInTheirRowsAndStartsHidden) {
    EXPECT_TRUE(form->IsHidden());
    EXPECT_EQ(form->GetText(), "Draw Tools");
    EXPECT_TRUE(form->resizableLeft);
    EXPECT_TRUE(form->resizableRight);
    EXPECT_FALSE(form->resizableTop);
    EXPECT_EQ(form->labelWidth->GetText(), "Line Width: ");
    EXPECT_EQ(form->labelColor->GetText(), "Color: ");
    EXPECT_EQ(form->widthSlider->name, "Width");
    EXPECT_EQ(form->currentColor->name, "CurrentColor");
    EXPECT_EQ(form->currentColor->color.load(), Color(255, 255, 0, 255));
    EXPECT_EQ(form->currentColor->GetWidth(), form->currentColor->GetHeight());
    EXPECT_EQ(form->currentColor->GetHeight(), form->widthSlider->GetHeight());
    // The buttons have different types, so each pointer is converted to the common base to check
    // them in one loop.
    for (const std::shared_ptr<Control>& button :
         {std::shared_ptr<Control>(form->buttonEnable), std::shared_ptr<Control>(form->toggleErase),
          std::shared_ptr<Control>(form->resetDrawn), std::shared_ptr<Control>(form->saveDrawFileButton),
          std::shared_ptr<Control>(form->loadDrawFileButton)}) {
        EXPECT_EQ(button->GetWidth(), 4 * LineHeight()) << button->name;
        EXPECT_EQ(button->GetHeight(), 3 * LineHeight()) << button->name;
    }
    // Width row over colour row over the buttons; the slider takes the rest
    // of its row.
    EXPECT_LT(form->widthSlider->GetBottom(), form->currentColor->GetTop());
    // More than 15 pixels must separate the colour row from the buttons, while the check above
    // asks only that the two upper rows do not overlap.
    EXPECT_LT(form->currentColor->GetBottom() + 15, form->buttonEnable->GetTop());
    EXPECT_EQ(form->widthSlider->GetLeft(), form->labelWidth->GetRight() + 4);
    EXPECT_EQ(form->toggleErase->GetLeft(), form->buttonEnable->GetRight() + 32);
    EXPECT_EQ(form->resetDrawn->GetLeft(), form->toggleErase->GetRight() + 32);
    EXPECT_EQ(form->saveDrawFileButton->GetLeft(), form->resetDrawn->GetRight() + 4);
    EXPECT_EQ(form->loadDrawFileButton->GetLeft(), form->saveDrawFileButton->GetRight() + 4);
    // One pixel of slack: the slider has to reach at least the last button's right edge, less one.
    EXPECT_GE(form->widthSlider->GetRight(), form->loadDrawFileButton->GetRight() - 1);
}

TEST_F(DrawToolsFormTest, ShowingTurnsDrawingOnWhateverTheToggleShowedAndTheCloseBoxTurnsItOff) {
    // Without a body area the first Update would hide the form and stop drawing, so the checks
    // after it would fail.
    PutBodyArea();
    ASSERT_FALSE(DrawingOn());
    form->Show(true);
    EXPECT_FALSE(form->IsHidden());
    EXPECT_TRUE(DrawingOn());
    // Show turns on the live flag, and the toggle is checked after the Update that brings it into
    // line.
    form->Update();
    EXPECT_TRUE(form->buttonEnable->IsChecked());
    form->closeBox->click(form->closeBox);
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(DrawingOn());
}

TEST_F(DrawToolsFormTest, TheTogglesFollowAndFlipTheLiveFlagsSetElsewhere) {
    PutBodyArea();
    form->Show(true);
    form->Update();
    // Changes the settings behind the form's back, as another part of the program would. Both
    // flags are set opposite to what the form last showed, so a toggle that did not follow would
    // be noticed.
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.EnabledDrawMode = false;
        s.EnabledDrawModeErase = true;
    });
    form->Update();
    EXPECT_FALSE(form->buttonEnable->IsChecked());
    EXPECT_TRUE(form->toggleErase->IsChecked());
    // The other direction: from here on no Update is called, so the toggles themselves must write
    // the flags.
    form->toggleErase->Uncheck();
    EXPECT_FALSE(EraseOn()) << "the toggle writes the live flag";
    form->buttonEnable->Check(true);
    EXPECT_TRUE(DrawingOn());
}

TEST_F(DrawToolsFormTest, WithoutABodyAreaTheFormHidesItselfAndDrawingStops) {
    // Show does not look for a body area, so drawing does start. It is the following Update that
    // finds none, hides the form and turns drawing off again.
    form->Show(true);
    ASSERT_TRUE(DrawingOn());
    form->Update();
    EXPECT_TRUE(form->IsHidden());
    EXPECT_FALSE(DrawingOn());
}

TEST_F(DrawToolsFormTest, TheWidthSliderWritesTheLineWidthFromOneToSeven) {
    PutBodyArea();
    EXPECT_FLOAT_EQ(form->widthSlider->GetMinimum(), 1.0f);
    EXPECT_FLOAT_EQ(form->widthSlider->GetMaximum(), 7.0f);
    EXPECT_FLOAT_EQ(form->widthSlider->GetDefaultValue(), 3.0f);
    EXPECT_FLOAT_EQ(form->LineWidth, 3.0f);
    // Positions along the track, beyond its ends too, as a drag gives them.
    for (const auto& [position, expected] :
         std::vector<std::pair<float, float>>{{-0.5f, 1.0f}, {0.0f, 1.0f}, {0.5f, 4.0f}, {1.0f, 7.0f}, {1.5f, 7.0f}}) {
        // The width is 1 + position * 6, held between 1 and 7: position 0.5 gives 4, while -0.5
        // and 1.5 stop at 1 and 7.
        form->widthSlider->SetPosition(position, true);
        EXPECT_FLOAT_EQ(form->LineWidth, expected) << position;
        EXPECT_FLOAT_EQ(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.DrawModeLineWidth; }),
                        expected)
            << position;
    }
    // Without a scene controller the setting is left alone.
    TheDataSynk.Set(nullptr);
    // The loop ended with a setting of 7. Moving the slider to 1 therefore shows the two apart:
    // the form's own LineWidth follows, the shared setting does not.
    form->widthSlider->SetPosition(0.0f, true);
    EXPECT_FLOAT_EQ(form->LineWidth, 1.0f);
    EXPECT_FLOAT_EQ(CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.DrawModeLineWidth; }), 7.0f);
}

TEST_F(DrawToolsFormTest, ANewSwatchColourReachesTheBodyAreaByTheNextFrame) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    form->Show(true);
    // The first frame hands the swatch's starting colour to the drawing, which gives the later
    // comparison a known old value.
    form->Update();
    EXPECT_EQ(area->GetDrawing().GetColor(), Color(255, 255, 0, 255));
    // The swatch opens the colour form on its colour; Save stores the pick.
    form->currentColor->colorChanged(form->currentColor, form->currentColor->color.load());
    ASSERT_FALSE(TheColorForm->IsHidden());
    // The pick goes through the colour form's own Save handler. That changes the swatch at once,
    // and the drawing takes the colour only when the form's next Update passes it on.
    TheColorForm->SetExample(Color(0, 128, 255, 255));
    TheColorForm->saveButton->click(TheColorForm->saveButton);
    EXPECT_EQ(form->currentColor->color.load(), Color(0, 128, 255, 255));
    EXPECT_EQ(area->GetDrawing().GetColor(), Color(255, 255, 0, 255)) << "not before the next frame";
    form->Update();
    EXPECT_EQ(area->GetDrawing().GetColor(), Color(0, 128, 255, 255));
}

struct ResetCase {
    const char* name;
    int answer;
    // Whether the strokes are still there after this answer.
    bool keeps;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const ResetCase& c, std::ostream* out) { *out << c.name; }

class DrawToolsReset : public DrawToolsFormTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(DrawToolsReset, HomeAsksAndOnlyYesClearsEverySlice) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    ASSERT_TRUE(Strokes(2).Save(SystemPath("two.draw")));
    area->LoadDrawing(SystemPath("two.draw"), false);
    const std::size_t before = area->GetDrawing().GetStrokes().size();
    // With no strokes to begin with, keeping them and clearing them would look the same.
    ASSERT_GE(before, 2u);
    // Gives the form a title with a file name, as after a load. The title must be plain again as
    // soon as the question is asked, before any answer, so No does not bring the file name back.
    form->SetTitle("Draw Tools: \\two.draw");
    form->OnResetClicked();
    EXPECT_EQ(form->GetText(), "Draw Tools");
    EXPECT_TRUE(TheMessageBoxForm->IsShown());
    EXPECT_EQ(TheMessageBoxForm->GetTitle(), "Home?");
    EXPECT_EQ(TheMessageBoxForm->GetMessage(),
              "Are you sure you want to return to clear your drawn structures?  (Any unsaved progress will be "
              "permanently lost.)");
    EXPECT_EQ(TheMessageBoxForm->GetVisibleButtons(), MessageBoxForm::ButtonYes | MessageBoxForm::ButtonNo);
    // Answers the box directly with the case's button. For No the count must equal the one taken
    // before the question.
    TheMessageBoxForm->OnButtonClick(GetParam().answer);
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), GetParam().keeps ? before : 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, DrawToolsReset,
                         testing::Values(ResetCase{"Yes", MessageBoxForm::AnswerYes, false},
                                         ResetCase{"No", MessageBoxForm::AnswerNo, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawToolsFormTest, RegistersTheDrawTypeOnceWithTheSaveAndLoadForms) {
    // A second form with the same arguments, while the first still lives. Making it must not add
    // another entry, yet it becomes the form that the existing entry serves.
    auto second = std::make_shared<DrawToolsForm>("DrawToolsForm", 100, 10, 350, 0);
    ASSERT_EQ(TheSaveForm->types.size(), 1u);
    ASSERT_EQ(TheLoadForm->types.size(), 1u);
    const SaveForm::SaveType& save = *TheSaveForm->types.front();
    EXPECT_EQ(save.name, "Draw Tools");
    EXPECT_EQ(save.description, "This saves the currently drawn objects to a file.");
    EXPECT_EQ(save.extension, ".draw");
    const LoadForm::LoadType& load = *TheLoadForm->types.front();
    EXPECT_EQ(load.name, "Draw Tools");
    EXPECT_EQ(load.description, "This loads drawn shapes from a file.");
    EXPECT_EQ(load.extension, ".draw");
    // The one registration reaches the newest form, and none once it is gone.
    PutBodyArea();
    EXPECT_TRUE(save.saver(SystemPath("via-form.draw")));
    // Only the newer form's title changes, which shows which of the two did the saving.
    EXPECT_EQ(second->GetText(), "Draw Tools: \\via-form.draw");
    EXPECT_EQ(form->GetText(), "Draw Tools");
    EXPECT_TRUE(load.replaceLoader(SystemPath("via-form.draw")));
    // Letting go of the older form must leave the registration working for the newer one.
    form.reset();
    EXPECT_TRUE(save.saver(SystemPath("still.draw")));
    // `second` was never added to `root`, so the test holds its only expected owner. The weak
    // pointer proves that the registration does not keep the form alive.
    const std::weak_ptr<DrawToolsForm> gone = second;
    second.reset();
    ASSERT_TRUE(gone.expired());
    // The body area is still there, so the refusal comes from the missing form: the saver must
    // report false and not reach for a destroyed object.
    EXPECT_FALSE(save.saver(SystemPath("nobody.draw")));
}

struct NameCase {
    const char* name;
    const char* given;
    // The file name expected on disk and in the title. Only the ending counts: "a.draw" stays as
    // it is, while "a.draw.b" becomes "a.draw.b.draw".
    const char* saved;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class DrawToolsNaming : public DrawToolsFormTest, public testing::WithParamInterface<NameCase> {};

TEST_P(DrawToolsNaming, SavesUnderANameEndingInDrawAndTitlesTheFormWithIt) {
    PutBodyArea();
    const NameCase& c = GetParam();
    // Checks the naming rule by itself first, then through a real save, so a failure shows which
    // of the two is wrong.
    EXPECT_EQ(WithDrawExtension(c.given), c.saved);
    ASSERT_TRUE(form->SaveDrawFile(SystemPath(c.given)));
    EXPECT_TRUE(std::filesystem::exists(Native(c.saved))) << c.saved;
    EXPECT_EQ(form->GetText(), std::string("Draw Tools: \\") + c.saved);
}

TEST_F(DrawToolsFormTest, ANativePathTitlesTheFormWithItsFileNameAlone) {
    PutBodyArea();
    // The path uses the host's separators and names no extension. The title still takes the last
    // part alone, after a backslash: "native/b" is shown as "\b.draw".
    ASSERT_TRUE(form->SaveDrawFile(Native("native/b")));
    EXPECT_EQ(form->GetText(), "Draw Tools: \\b.draw");
    EXPECT_TRUE(std::filesystem::exists(Native("native/b.draw")));
    ASSERT_TRUE(form->LoadDrawFileAppend(Native("native/b.draw")));
    EXPECT_EQ(form->GetText(), "Draw Tools: \\b.draw");
}

INSTANTIATE_TEST_SUITE_P(Names, DrawToolsNaming,
                         testing::Values(NameCase{"NoExtension", "a", "a.draw"},
                                         NameCase{"EndsInDraw", "a.draw", "a.draw"},
                                         NameCase{"DrawInTheMiddle", "a.draw.b", "a.draw.b.draw"},
                                         NameCase{"LongerExtension", "a.drawing", "a.drawing.draw"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawToolsFormTest, ASavedDrawingIsReadByAnIndependentReaderInMissingFolders) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    ASSERT_TRUE(Strokes(2).Save(SystemPath("two.draw")));
    // The form saves the drawing of the scene's body area, so the strokes have to be loaded into
    // that area first.
    area->LoadDrawing(SystemPath("two.draw"), false);
    testsupport::LogCapture log;
    // Neither "new" nor "folder" exists yet, so the save has to make both, and it also has to add
    // the extension.
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("new\\folder\\case")));
    EXPECT_TRUE(log.HasMessage("Saving: " + SystemPath("new\\folder\\case.draw")));
    const testsupport::ToolRun run =
        testsupport::RunPythonTool("draw_file.py", "read '" + Native("new/folder/case.draw") + "'");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ends nul nul"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Segments Created="), std::string::npos) << run.output;
    // Both strokes of the body area's drawing, where they were drawn.
    EXPECT_NE(run.output.find("Location=10.000000\\10.000000\\1.000000"), std::string::npos) << run.output;
    // The second stroke of Strokes(2) starts at x 10, y 10 + 1 and slice 1 + 1, hence 10, 11, 2.
    EXPECT_NE(run.output.find("Location=10.000000\\11.000000\\2.000000"), std::string::npos) << run.output;
    EXPECT_GE(PiecesInFile(Native("new/folder/case.draw")), 2);
}

TEST_F(DrawToolsFormTest, ASaveThatWritesNothingIsReportedAsFailed) {
    // The relay is connected by default, so the empty upload list at the end cannot be put down to
    // a missing connection.
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    EXPECT_FALSE(form->SaveDrawFile("")) << "an empty path";
    // Has to come before PutBodyArea, since this case is about there being nothing to save.
    EXPECT_FALSE(form->SaveDrawFile(SystemPath("nobody.draw"))) << "no body area";
    EXPECT_FALSE(std::filesystem::exists(Native("nobody.draw")));
    PutBodyArea();
    // A plain file takes the name that the next path needs for a folder, so the folder cannot be
    // created even though a body area is now present.
    std::ofstream(Native("plain")) << "a file, not a folder";
    EXPECT_FALSE(form->SaveDrawFile(SystemPath("plain\\below.draw"))) << "a folder that cannot be made";
    EXPECT_TRUE(relay.uploads.empty()) << "nothing written, nothing uploaded";
}

TEST_F(DrawToolsFormTest, WhileConnectedASavedFileIsUploadedOnceItExists) {
    PutBodyArea();
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("up")));
    // The upload gets the name the file was really saved under, "up.draw", and not the "up" that
    // was passed in.
    ASSERT_EQ(relay.uploads, std::vector<String>{SystemPath("up.draw")});
    EXPECT_TRUE(relay.uploadedFileExisted.front());
    // The installed hooks read this field, so the connection drops without installing the relay
    // again.
    relay.connected = false;
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("local")));
    EXPECT_EQ(relay.uploads.size(), 1u) << "not connected: no upload";
}

TEST_F(DrawToolsFormTest, ALocalDrawingUnchangedSinceItsUploadIsReplacedByTheServersCopyAndKeptAsBackup) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    // One stroke locally against the three that the relay serves, so the count shows which copy
    // ends up in the file and in the body area.
    area->EditDrawing([](DrawMode& drawing) { drawing = Strokes(1); });
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("shared.draw")));
    ASSERT_EQ(relay.uploads.size(), 1u) << "the local file is what the server took";
    // Taken before the load, since the load replaces this file and the backup must match these
    // bytes.
    const std::string uploaded = Bytes(Native("shared.draw"));
    testsupport::LogCapture log;
    ASSERT_TRUE(form->LoadDrawFileReplace(SystemPath("shared.draw")));
    EXPECT_EQ(relay.fetches, std::vector<String>{SystemPath("shared.draw")});
    // Fetching beside the drawing keeps the local file whole until the fetched copy has been
    // judged.
    EXPECT_EQ(relay.fetchedInto, std::vector<String>{SystemPath("shared.draw.fetch")}) << "a temporary file beside it";
    // 64 shifted left by 20 is 67,108,864, the limit on the file's size passed with the fetch.
    EXPECT_EQ(relay.bounds, std::vector<std::uint32_t>{64u << 20});
    const std::size_t three = LoadedStrokes(3);
    EXPECT_EQ(StrokesInFile(SystemPath("shared.draw")), three) << "the server's newer copy took its place";
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), three) << "the fetched copy, not the local one";
    EXPECT_EQ(Bytes(Native("shared.draw.backup")), uploaded) << "the replaced file is kept";
    EXPECT_FALSE(std::filesystem::exists(Native("shared.draw.fetch")));
    EXPECT_TRUE(log.HasMessage("Loading: " + SystemPath("shared.draw")));
    EXPECT_TRUE(log.HasMessage("Draw File Exists"));
    EXPECT_EQ(form->GetText(), "Draw Tools: \\shared.draw");
    // The same copy again changes nothing; append merges it.
    ASSERT_TRUE(form->LoadDrawFileAppend(SystemPath("shared.draw")));
    // More than three, because append adds the fetched strokes to the ones from the replace before
    // it.
    EXPECT_GT(area->GetDrawing().GetStrokes().size(), three) << "the fetched strokes added to those there";
    EXPECT_EQ(StrokesInFile(SystemPath("shared.draw")), three);
    // The backup lasts until the next successful save.
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("shared.draw")));
    EXPECT_FALSE(std::filesystem::exists(Native("shared.draw.backup")));
}

TEST_F(DrawToolsFormTest, ALocalDrawingChangedSinceItsUploadSurvivesALoadAndTheServersCopyIsKeptBesideIt) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    area->EditDrawing([](DrawMode& drawing) { drawing = Strokes(1); });
    FakeRelay relay;
    // The server holds the same single stroke that is uploaded below, so its copy is the older one
    // once a second stroke has been saved locally.
    relay.servedStrokes = 1;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("mine.draw")));
    // The second stroke is saved while the server is away.
    relay.connected = false;
    // With no connection this save uploads nothing, so the record of the last upload no longer
    // matches the local file. That mismatch is what protects the file during the load.
    area->EditDrawing([](DrawMode& drawing) { drawing = Strokes(2); });
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("mine.draw")));
    ASSERT_EQ(relay.uploads.size(), 1u);
    const std::string local = Bytes(Native("mine.draw"));
    relay.connected = true;
    // Emptied first, so any strokes found later must have come from the load.
    area->ClearDrawing();
    testsupport::LogCapture log;
    // Goes through the load form and not straight to the drawing form, because the message to the
    // user is checked as well.
    TheLoadForm->OnReplaceFileChosen(SystemPath("mine.draw"));
    EXPECT_EQ(relay.fetches.size(), 1u);
    EXPECT_EQ(Bytes(Native("mine.draw")), local) << "the newer local file is untouched";
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), LoadedStrokes(2)) << "both strokes loaded";
    // The end of the name is not fixed, so the kept copy is found by its prefix, and its real name
    // is then used in the log and message checks.
    const std::vector<std::string> beside = FilesStartingWith(Native(""), "mine.draw.server-");
    ASSERT_EQ(beside.size(), 1u) << "the server's copy kept beside it";
    EXPECT_EQ(StrokesInFile(SystemPath(beside.front())), LoadedStrokes(1));
    EXPECT_TRUE(FilesStartingWith(Native(""), "mine.draw.fetch").empty());
    EXPECT_TRUE(log.HasMessage("The local drawing " + SystemPath("mine.draw") +
                               " is newer than the server's copy, which is kept beside it as " +
                               SystemPath(beside.front())));
    const std::string message = TheMessageBoxForm->GetMessage();
    EXPECT_EQ(message.find("loaded successfully"), std::string::npos) << message;
    EXPECT_NE(message.find("which was kept as " + std::string(SystemPath(beside.front()))), std::string::npos)
        << message;
}

// What a server took is recorded beside the drawing, so a program started
// again still tells a local file unchanged since its upload (the server's
// copy replaces it) from one it cannot vouch for (a damaged record: the
// local file stays).
TEST_F(DrawToolsFormTest, WhatTheServerTookIsRecordedBesideTheDrawingAndOutlivesTheProgram) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    area->EditDrawing([](DrawMode& drawing) { drawing = Strokes(1); });
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("kept.draw")));
    // Two drawings with equal content: one has its record damaged below, the other keeps its
    // record as the control.
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("vouched.draw")));
    ASSERT_EQ(relay.uploads.size(), 2u);
    std::string digest = Bytes(Native("kept.draw.uploaded"));
    // sha256sum prints lower-case digits, so the record passes in either case. The unsigned char
    // parameter matters because tolower is undefined for negative values.
    std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // sha256sum prints the digest, two spaces, the path and a newline. The expected line is built
    // the same way, so the record must hold the bare digest with nothing after it.
    EXPECT_EQ(digest + "  " + Native("kept.draw") + "\n", testsupport::CommandOutput("sha256sum '" + Native("kept.draw") + "'"))
        << "the SHA-256 of what the server took";

    // The program starts again: nothing of the earlier run is in memory.
    root->RemoveChild(form);
    form = std::make_shared<DrawToolsForm>("DrawToolsForm", 100, 10, 350, 0);
    root->AddChild(form);
    const std::string local = Bytes(Native("kept.draw"));
    // Overwrites the record of an unchanged drawing. The local file still equals what was
    // uploaded, but nothing can prove it, so it must be treated as if it had been changed.
    std::ofstream(Native("kept.draw.uploaded"), std::ios::binary) << "not a digest";
    ASSERT_TRUE(form->LoadDrawFileReplace(SystemPath("kept.draw")));
    EXPECT_EQ(Bytes(Native("kept.draw")), local) << "no record vouches for it: the local file stays";
    EXPECT_EQ(FilesStartingWith(Native(""), "kept.draw.server-").size(), 1u);

    // The intact record was written while the earlier form lived, so this replacement shows that
    // the new form reads it from disk.
    ASSERT_TRUE(form->LoadDrawFileReplace(SystemPath("vouched.draw")));
    EXPECT_EQ(StrokesInFile(SystemPath("vouched.draw")), LoadedStrokes(3)) << "the server's newer copy took its place";
    EXPECT_TRUE(std::filesystem::exists(Native("vouched.draw.backup")));
}

TEST_F(DrawToolsFormTest, AnAbsentLocalDrawingIsTheServersCopy) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    // There is no local file to compare or protect, so the three served strokes are loaded and no
    // backup is made.
    ASSERT_TRUE(form->LoadDrawFileReplace(SystemPath("elsewhere.draw")));
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), LoadedStrokes(3));
    EXPECT_FALSE(std::filesystem::exists(Native("elsewhere.draw.backup"))) << "nothing was replaced";
}

// A copy that could not be had or is no drawing leaves the local drawing
// byte for byte, loads it, and the message says the copy was not used.
struct UnusableCopy {
    const char* name;
    DrawFetch answer;
    // The bytes the relay writes. A case that answers Received needs some text here, because with
    // an empty string FakeRelay would serve a proper drawing instead.
    const char* served;
};

void PrintTo(const UnusableCopy& c, std::ostream* out) { *out << c.name; }

class DrawToolsUnusableCopy : public DrawToolsFormTest, public testing::WithParamInterface<UnusableCopy> {};

TEST_P(DrawToolsUnusableCopy, LeavesTheLocalDrawingByteIdenticalAndTheMessageSaysSo) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    area->EditDrawing([](DrawMode& drawing) { drawing = Strokes(2); });
    FakeRelay relay;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->SaveDrawFile(SystemPath("kept.draw")));
    const std::string local = Bytes(Native("kept.draw"));
    // Changed only after the save, so the upload and its record are in order and the copy itself
    // is the only thing wrong.
    relay.answer = GetParam().answer;
    relay.servedBytes = GetParam().served;
    area->ClearDrawing();
    TheLoadForm->OnReplaceFileChosen(SystemPath("kept.draw"));
    EXPECT_EQ(Bytes(Native("kept.draw")), local);
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), LoadedStrokes(2)) << "the local drawing is loaded";
    // The whole list is compared, so a leftover temporary file, a backup or a kept server copy
    // would each fail the test.
    EXPECT_EQ(FilesStartingWith(Native(""), "kept.draw"), (std::vector<std::string>{"kept.draw", "kept.draw.uploaded"}))
        << "nothing of the copy is left, the record of the upload is";
    const std::string message = TheMessageBoxForm->GetMessage();
    // The local drawing did load, but a plain report of success would hide that the server's copy
    // was not used.
    EXPECT_EQ(message.find("loaded successfully"), std::string::npos) << message;
    EXPECT_NE(message.find("The server's copy of the drawing could not be used"), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Copies, DrawToolsUnusableCopy,
    testing::Values(UnusableCopy{"RefusedOrBroken", DrawFetch::Unusable, ""},
                    UnusableCopy{"NotADrawing", DrawFetch::Received, "garbage that no drawing reader takes"},
                    UnusableCopy{"AnXmlDocumentOfAnotherKind", DrawFetch::Received, "<Other Count=\"1\"/>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawToolsFormTest, WithoutAConnectionALoadReadsTheLocalFileAndAsksNoServer) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    // Written straight to disk without the form, so no upload and no record of one exist for this
    // file.
    ASSERT_TRUE(Strokes(2).Save(SystemPath("local.draw")));
    FakeRelay relay;
    relay.connected = false;
    SetDrawFileRelay(relay.Hooks());
    ASSERT_TRUE(form->LoadDrawFileReplace(SystemPath("local.draw")));
    EXPECT_EQ(area->GetDrawing().GetStrokes().size(), StrokesInFile(SystemPath("local.draw")));
    EXPECT_FALSE(area->GetDrawing().GetStrokes().empty());
    EXPECT_TRUE(relay.fetches.empty());
    EXPECT_TRUE(relay.uploads.empty());
}

TEST_F(DrawToolsFormTest, WithoutARelayInterfaceALoadFails) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    ASSERT_TRUE(Strokes(2).Save(SystemPath("local.draw")));
    // Takes away even the first hook that SetUp installed. The file is present and sound, so the
    // failure comes from the relay alone.
    SetDrawFileRelay({});
    EXPECT_FALSE(form->LoadDrawFileReplace(SystemPath("local.draw")));
    EXPECT_TRUE(area->GetDrawing().GetStrokes().empty());
}

TEST_F(DrawToolsFormTest, AnEmptyOrMissingDrawFileIsNotLoaded) {
    const std::shared_ptr<BodyArea> area = PutBodyArea();
    // Opening the stream is enough to create the file, with a length of zero.
    std::ofstream(Native("empty.draw")).flush();
    for (const char* name : {"empty.draw", "missing.draw"}) {
        // A new capture for each name, so the message logged for the empty file cannot stand in
        // for the one about the missing file.
        testsupport::LogCapture log;
        EXPECT_FALSE(form->LoadDrawFileAppend(SystemPath(name))) << name;
        EXPECT_TRUE(log.HasMessage("Draw File Doesn't Exist")) << name;
    }
    EXPECT_FALSE(form->LoadDrawFileReplace("")) << "an empty path";
    EXPECT_TRUE(area->GetDrawing().GetStrokes().empty());
}

}  // namespace

// The catalogue editor: the root makes it hidden at its place, the stage
// toggles choose one stage, the chooser follows the catalogue, and Apply
// stores the stage, rebuilds the catalogue as a render task and copies the
// text to the clipboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "gl/shaders/ShaderTestSupport.h"
#include "gui/shadereditor/ShaderEditorFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/dialogs/MessageBox.h"

using namespace shadereditortest;

namespace {

// Builds one catalogue entry as text. A stage given as an empty string gets no element at all.
// CDATA lets a source keep its quotes, angle brackets and line breaks as they are, but a source
// holding "]]>" would end it early. The name and type go in unescaped, so they must be plain
// words.
String Document(const String& name, const String& type, const String& vertex, const String& geometry,
                const String& fragment) {
    String text = "<Shader Name=\"" + name + "\" Type=\"" + type + "\">";
    if (!vertex.empty()) text += "<Vert><![CDATA[" + vertex + "]]></Vert>";
    if (!geometry.empty()) text += "<Geom><![CDATA[" + geometry + "]]></Geom>";
    if (!fragment.empty()) text += "<Frag><![CDATA[" + fragment + "]]></Frag>";
    return text + "</Shader>";
}

const char* const kVersion = "#version 430 compatibility";
const char* const kVertex = "//@include \"Version\"\nvoid main() { gl_Position = gl_Vertex; }";
// Stands only in the fragment part of the "Shade" header, so the colour "Shaded" draws can be
// changed by editing the header while the including entry's own source stays the same.
const char* const kShadeRed = "const vec4 Shade = vec4(1.0, 0.0, 0.0, 1.0);";
const char* const kShadedFragment =
    "//@include \"Version\"\n//@include \"Shade\"\nout vec4 FragColor;\nvoid main() { FragColor = Shade; }";
// Does not include "Shade", so a program built from it draws green whatever that header holds.
const char* const kGreenFragment =
    "//@include \"Version\"\nout vec4 FragColor;\nvoid main() { FragColor = vec4(0.0, 1.0, 0.0, 1.0); }";

// Catalogue indices of the entries below.
constexpr int kShadeIndex = 1;
constexpr int kShadedIndex = 2;
constexpr int kLinesIndex = 3;

// Puts a catalogue of two headers, one drawable program and one entry of marker sources behind the
// shown editor. No entry is chosen at the start, which the test of Apply without a selection
// relies on.
class ShaderEditor : public ShaderEditorFixture {
protected:
    void SetUp() override {
        ShaderEditorFixture::SetUp();
        catalogue = std::make_shared<ShaderManager>();
        // The order here fixes the catalogue indices: "Version" is 0, "Shade" 1, "Shaded" 2 and
        // "Lines" 3. An entry put in before another shifts the constants above and the dropdown
        // values used in the tests.
        for (const String& document :
             {Document("Version", "Header", kVersion, "", kVersion), Document("Shade", "Header", "", "", kShadeRed),
              Document("Shaded", "Full", kVertex, "", kShadedFragment),
              Document("Lines", "", "void vertexStage() {}", "void geometryStage() {}", "void fragmentStage() {}")})
            ASSERT_TRUE(ShaderManager::ParseDocument(*catalogue, document));
        // BuildAll takes no catalogue argument, so this one has to be the current one before the
        // build.
        ShaderManager::SetCurrent(catalogue);
        ASSERT_TRUE(ShaderManager::BuildAll());
        editor->Show(true);
        // The chooser is filled in Update, so the tests can select entries as soon as set-up ends.
        editor->Update();
    }

    // The index is not checked, so it must lie within the catalogue. The entry belongs to the
    // catalogue, and reading it again after Apply gives the stored source.
    const ShaderManager::ShaderInfo& Entry(int index) const { return *catalogue->Entries()[std::size_t(index)]; }
    // The dropdown's values are catalogue indices written as text: Choose(kShadedIndex) selects
    // "2".
    void Choose(int index) { editor->shaderDropdown->SelectValue(String(index), true); }
    // The order is fragment, vertex, geometry, so {true, false, false} means that the fragment
    // stage alone is checked.
    std::vector<bool> Checked() const {
        return {editor->fragmentToggle->IsChecked(), editor->vertexToggle->IsChecked(),
                editor->geometryToggle->IsChecked()};
    }
    // The program's colour on a square drawn with it.
    std::vector<std::uint8_t> DrawnColour(const char* name) {
        shadertest::TestFramebuffer target(4, 4);
        const auto shader = ShaderManager::GetShader(name);
        EXPECT_TRUE(shader && shader->IsLinked());
        // The expectation above does not stop the function, so a missing program must return here
        // before it is used. The empty result then differs from any expected colour of four bytes.
        if (!shader) return {};
        shader->Use();
        shadertest::DrawSquare();
        Shader::Unuse();
        return target.Pixel(1, 1);
    }

    std::shared_ptr<ShaderManager> catalogue;
};

}  // namespace

TEST_F(ShaderEditor, RootMakesBothEditorsHiddenBesideTheMessageBox) {
    // A second document beside the fixture's: its Initialize replaces the global editors, while
    // the fixture's `editor` still holds the first one for the comparison below.
    const auto fresh = std::make_shared<guitest::RecordingDocument>();
    // The fixture's set-up took the makers of forms 7 and 8 away again, so they are installed anew
    // for this document and removed once it is initialized.
    InstallShaderEditorForms();
    fresh->Initialize();
    HeadControl::RegisterStandardForm(7, nullptr);
    HeadControl::RegisterStandardForm(8, nullptr);
    ASSERT_NE(TheShaderEditorForm, editor) << "a new start-up makes new editors";
    std::vector<std::string> names;
    for (const auto& child : fresh->CopyChildren()) {
        names.emplace_back(child->name);
        EXPECT_TRUE(child->IsHidden()) << child->name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"MessageBox", "ShaderEditorForm", "ComputeShaderEditorForm"}));
    // The global pointers still own both editors after the document lets its children go, so the
    // references in the table below stay valid.
    fresh->ClearChildren();
    // A form grows around a row wider than it was made; the catalogue
    // editor stands at the right edge whatever its width.
    const struct {
        const Control& form;
        // The width is a minimum and the other three are exact. A catalogue editor that grew to
        // 620 units is expected at left 1000 - 620 - 10 = 370, so its right edge stays at 990.
        int top, left, width, height;
    } places[] = {{*TheShaderEditorForm, 10, 1000 - int(TheShaderEditorForm->width) - 10, 600, 800 - 20},
                  {*TheComputeShaderEditorForm, 10, 10, 600, 800 - 20}};
    for (const auto& place : places) {
        EXPECT_EQ(int(place.form.top), place.top) << place.form.name;
        EXPECT_EQ(int(place.form.left), place.left) << place.form.name;
        EXPECT_GE(int(place.form.width), place.width) << place.form.name;
        EXPECT_EQ(int(place.form.height), place.height) << place.form.name;
        EXPECT_LE(place.form.left + place.form.width, 1000 - 10) << place.form.name << " ends inside the GUI";
        EXPECT_LE(place.form.top + place.form.height, 800 - 10) << place.form.name;
    }
}

TEST_F(ShaderEditor, ChosenEntryShowsTheSourceOfTheClickedStage) {
    const struct {
        int entry;
        // Pointers to members let one loop pair each toggle with the source field it must show.
        std::shared_ptr<ToggleButton> ShaderEditorForm::*toggle;
        String ShaderManager::ShaderInfo::*source;
        const char* expected;
    } cases[] = {
        {kLinesIndex, &ShaderEditorForm::vertexToggle, &ShaderManager::ShaderInfo::vertexSource, "vertexStage"},
        {kLinesIndex, &ShaderEditorForm::geometryToggle, &ShaderManager::ShaderInfo::geometrySource,
         "geometryStage"},
        {kLinesIndex, &ShaderEditorForm::fragmentToggle, &ShaderManager::ShaderInfo::fragmentSource,
         "fragmentStage"},
        {kShadedIndex, &ShaderEditorForm::geometryToggle, &ShaderManager::ShaderInfo::geometrySource, ""},
        {kShadedIndex, &ShaderEditorForm::vertexToggle, &ShaderManager::ShaderInfo::vertexSource, "gl_Vertex"},
    };
    for (const auto& c : cases) {
        Choose(c.entry);
        ClickChild(*editor, *((*editor).*c.toggle));
        const std::string shown = editor->editorTextbox->GetText();
        EXPECT_EQ(shown, std::string(Entry(c.entry).*c.source)) << Entry(c.entry).name;
        EXPECT_NE(shown.find(c.expected), std::string::npos) << shown;
        // Searching for an empty string succeeds in any text, so the check above proves nothing
        // for the missing geometry stage, and the text itself is compared here.
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(shown, "") << "no geometry stage: an empty text";
        }
    }
    // A new choice shows the stage now checked.
    Choose(kLinesIndex);
    // The last click in the table was on the vertex toggle, so choosing "Lines" without a click
    // must show its vertex source.
    EXPECT_EQ(editor->editorTextbox->GetText(), Entry(kLinesIndex).vertexSource);
}

TEST_F(ShaderEditor, ClickingTheCheckedToggleKeepsItAndAnotherUnchecksTheRest) {
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false})) << "fragment at the start";
    ClickChild(*editor, *editor->fragmentToggle);
    EXPECT_EQ(Checked(), (std::vector<bool>{true, false, false}));
    ClickChild(*editor, *editor->geometryToggle);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true}));
    ClickChild(*editor, *editor->geometryToggle);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, false, true}));
    ClickChild(*editor, *editor->vertexToggle);
    EXPECT_EQ(Checked(), (std::vector<bool>{false, true, false}));
}

TEST_F(ShaderEditor, ChoiceOutsideTheCatalogueClearsTheSelectionAndKeepsTheText) {
    Choose(kShadedIndex);
    const String shown = editor->editorTextbox->GetText();
    ASSERT_EQ(editor->GetSelectedEntry(), catalogue->Entries()[kShadedIndex]);
    // With four entries the valid indices are 0 to 3: "4" is one past the end, "-1" lies before
    // the start and "two" is no number.
    for (const char* value : {"4", "-1", "two"}) {
        // The value is added as an item first, so that the list really holds what is then
        // selected.
        editor->shaderDropdown->AddItem(DropDownItem{String("Other ") + value, value, String()});
        editor->shaderDropdown->SelectValue(value, true);
        EXPECT_FALSE(editor->GetSelectedEntry()) << value;
        EXPECT_EQ(editor->editorTextbox->GetText(), shown) << value;
        // Goes back to a valid entry, so that the next value has a selection to clear. Otherwise
        // the check would pass on what the previous value left behind.
        Choose(kShadedIndex);
    }
}

TEST_F(ShaderEditor, ListFollowsTheCatalogueOnlyWhenProgramsWereMade) {
    const auto& chooser = editor->shaderDropdown;
    ASSERT_EQ(chooser->GetCount(), 4);
    chooser->SelectValue(String(kLinesIndex), false);
    EXPECT_EQ(chooser->GetSelectedText(), "Lines");

    ASSERT_TRUE(ShaderManager::BuildAll());
    editor->Update();
    // The count would be 4 with or without a refill. The selection tells them apart, because
    // refilling the list clears it.
    EXPECT_EQ(chooser->GetSelectedText(), "Lines") << "a rebuild makes no program: the list stays";

    ASSERT_TRUE(ShaderManager::ParseDocument(*catalogue, Document("Green", "Full", kVertex, "", kGreenFragment)));
    ASSERT_TRUE(ShaderManager::BuildAll());
    editor->Update();
    EXPECT_EQ(chooser->GetCount(), 5);
    EXPECT_EQ(chooser->GetSelectedText(), "") << "refilled";
    // The new entry was parsed last, after indices 0 to 3, so its value is "4".
    chooser->SelectValue("4", false);
    EXPECT_EQ(chooser->GetSelectedText(), "Green");
}

TEST_F(ShaderEditor, ApplyRunsAsTheNextFrameStoresTheStageAndTheProgramDrawsIt) {
    // Red before the edit, through the "Shade" header, so the green further down can only come
    // from the applied source.
    EXPECT_EQ(DrawnColour("Shaded"), (std::vector<std::uint8_t>{255, 0, 0, 255}));
    Choose(kShadedIndex);
    editor->editorTextbox->SetText(kGreenFragment);
    ClickChild(*editor, *editor->applyButton);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), (std::vector<String>{"ShaderEditorForm::Apply"}));
    // The click only queues the task. The catalogue must stay unchanged until a frame runs it.
    EXPECT_NE(Entry(kShadedIndex).fragmentSource, kGreenFragment) << "nothing on the mouse input thread";

    DrawNextFrame();
    // DrawNextFrame empties the handlers before it draws, so an entry found here would have been
    // added during that frame.
    EXPECT_TRUE(doc->handlers.empty()) << "no forced frame inside the frame that ran the task";
    EXPECT_EQ(Entry(kShadedIndex).fragmentSource, kGreenFragment);
    EXPECT_EQ(DrawnColour("Shaded"), (std::vector<std::uint8_t>{0, 255, 0, 255}));
    EXPECT_EQ(GetClipboardText(), kGreenFragment);
    EXPECT_FALSE(box->IsShown());

    // The catalogue keeps the edit: choosing the entry again shows it.
    editor->editorTextbox->SetText("");
    // The box was emptied and another entry is chosen in between, so the text seen at the end must
    // have been read from the catalogue again.
    Choose(kLinesIndex);
    Choose(kShadedIndex);
    EXPECT_EQ(editor->editorTextbox->GetText(), kGreenFragment);
}

TEST_F(ShaderEditor, ApplyWithNothingSelectedOnlyCopiesTheText) {
    const auto shaded = ShaderManager::GetShader("Shaded");
    const GLuint program = shaded->GetProgram();
    // Taken before the click together with the program's id: if both are the same after the frame,
    // Apply built nothing.
    const std::int32_t made = ShaderObjectCount;
    editor->editorTextbox->SetText("free text\nsecond line");
    ClickChild(*editor, *editor->applyButton);
    DrawNextFrame();
    EXPECT_EQ(GetClipboardText(), "free text\nsecond line");
    EXPECT_EQ(shaded->GetProgram(), program) << "nothing rebuilt";
    EXPECT_EQ(ShaderObjectCount.load(), made);
    EXPECT_EQ(Entry(kShadedIndex).fragmentSource.find("free text"), String::npos);
    EXPECT_FALSE(box->IsShown());
}

TEST_F(ShaderEditor, BrokenFullFragmentShowsShaderInitErrorWithTheNameABlankLineAndTheLog) {
    Choose(kShadedIndex);
    editor->editorTextbox->SetText("//@include \"Version\"\nvoid main() { nonsense; }");
    ClickChild(*editor, *editor->applyButton);
    DrawNextFrame();
    // Looked up after the frame, so the log compared with the box is the one the rebuild left.
    const auto shaded = ShaderManager::GetShader("Shaded");
    ASSERT_FALSE(shaded->IsLinked());
    ASSERT_FALSE(shaded->GetLastError().empty());
    EXPECT_TRUE(BoxShows("Shader Init Error", "Shaded\n\n" + std::string(shaded->GetLastError())))
        << box->GetTitle() << "|" << box->GetMessage();
}

TEST_F(ShaderEditor, BrokenHeaderRebuildsItsIncludersWithoutAnInitErrorBox) {
    // The count runs on through the process, so the test compares it with its value before Apply.
    const int systemBoxes = platform::SystemMessageBoxCount();
    Choose(kShadeIndex);
    // The fragment toggle is checked from the start, so the header's fragment part is what gets
    // edited.
    ASSERT_EQ(editor->editorTextbox->GetText(), Entry(kShadeIndex).fragmentSource);
    editor->editorTextbox->SetText("const vec4 Shade = nonsense;");
    ClickChild(*editor, *editor->applyButton);
    DrawNextFrame();
    // The source of "Shaded" was not touched. It can only fail because the rebuild put the broken
    // header into it again.
    EXPECT_FALSE(ShaderManager::GetShader("Shaded")->IsLinked()) << "the including program was rebuilt";
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(platform::SystemMessageBoxCount(), systemBoxes + 1) << "the catalogue reports its own failure";

    // Mended, the header colours its includer again.
    editor->editorTextbox->SetText("const vec4 Shade = vec4(0.0, 0.0, 1.0, 1.0);");
    ClickChild(*editor, *editor->applyButton);
    DrawNextFrame();
    // Blue appears in neither the original header nor the green source, so it proves that the
    // mended header reached the program.
    EXPECT_EQ(DrawnColour("Shaded"), (std::vector<std::uint8_t>{0, 0, 255, 255}));
}

TEST_F(ShaderEditor, SceneViewFlagsReadBeforeApplyAreWrittenBackAfterIt) {
    // Two opposite settings, so that a fixed value written back would fail one of them, and the
    // case of no flags to read.
    const std::optional<SceneViewFlags> scenes[] = {SceneViewFlags{true, false}, SceneViewFlags{false, true},
                                                    std::nullopt};
    Choose(kShadedIndex);
    for (const auto& scene : scenes) {
        std::optional<SceneViewFlags> current = scene;
        int writes = 0;
        // Whatever moves the flags after they were read (the scene's mouse
        // handlers during the rebuild's frames), Apply puts them back.
        SetSceneViewFlagHooks({[&] {
                                   // Hands out the flags as they were and then flips them. For
                                   // {true, false} the reader gets {true, false} while `current`
                                   // becomes {false, true}, so the checks below pass only if the
                                   // value read is written back.
                                   const auto read = current;
                                   if (current) current = SceneViewFlags{!current->view2D, !current->view3D};
                                   return read;
                               },
                               [&](SceneViewFlags flags) {
                                   ++writes;
                                   current = flags;
                               }});
        ClickChild(*editor, *editor->applyButton);
        DrawNextFrame();
        // With no flags read there is nothing to restore, so the write hook must not be called.
        EXPECT_EQ(writes, scene ? 1 : 0);
        // Stops the test here if the two differ, since the comparisons below read `current`
        // without checking that it holds a value.
        ASSERT_EQ(current.has_value(), scene.has_value());
        if (scene) {
            EXPECT_EQ(current->view2D, scene->view2D);
            EXPECT_EQ(current->view3D, scene->view3D);
        }
    }
}

// The compute editor: the chooser lists the registry afresh every frame
// while closed, a choice shows the source the driver holds, Apply compiles
// the edit as a render task (with the log in a box when it fails), and a
// kernel destroyed while chosen is never touched.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/shaders/ShaderSupport.h"
#include "gl/shaders/glComputeShader.h"
#include "gui/shadereditor/ShaderEditorFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"

using namespace shadereditortest;

namespace {

// One value written by a kernel into a storage buffer.
String Writer(const char* value) {
    // The value is pasted in as GLSL text, so it must be a valid float expression such as 7.5.
    // Binding 0 and the group size of 1 match Dispatched, which binds its buffer there and starts
    // a single group, so main runs once.
    return String("#version 430\nlayout(local_size_x = 1) in;\nlayout(std430, binding = 0) buffer Out{float v;};\n"
                  "void main(){v = ") +
           value + ";}";
}

// Gives each test one linked kernel, registered under kLabel, and an open compute editor whose
// chooser already lists it. Tests act through the editor's widgets, let DrawNextFrame run the
// queued render tasks, and use Dispatched to learn which source the kernel really runs.
class ComputeShaderEditor : public ShaderEditorFixture {
protected:
    void SetUp() override {
        ShaderEditorFixture::SetUp();
        // The kernel must exist before Update below, which fills the chooser from the registry.
        kernel = std::make_unique<glComputeShader>(Writer("1.0").c_str(), kLabel);
        ASSERT_TRUE(kernel->IsLinked()) << kernel->GetLastError();
        computeEditor->Show(true);
        computeEditor->Update();
    }
    void TearDown() override {
        // Releases the kernel while the fixture it was made under is still up. A test may have
        // destroyed it already; resetting an empty pointer does nothing.
        kernel.reset();
        ShaderEditorFixture::TearDown();
    }

    void Choose(const String& label) {
        // Passing true reports the choice to the editor, which queues a render task for it. The
        // source is not shown until the next frame has run that task.
        computeEditor->shaderDropdown->SelectValue(label, true);
        DrawNextFrame();
    }
    // What the registered kernel writes when dispatched.
    float Dispatched() {
        // Looked up by label, so the check also covers the registry entry. A kernel must be
        // registered under kLabel when this is called.
        glComputeShader* registered = glComputeShader::Registered(kLabel);
        EXPECT_EQ(registered, kernel.get());
        // No test kernel writes -1, so reading it back would mean that the dispatch wrote nothing.
        const float start = -1;
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        // This also binds the buffer to the general storage target, which glBufferData and
        // glGetBufferSubData use below.
        glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, buffer);
        glBufferData(GL_SHADER_STORAGE_BUFFER, sizeof start, &start, GL_DYNAMIC_COPY);
        // The program is fetched on each call, so after an Apply the kernel's current program
        // runs.
        glUseProgram(registered->GetProgram());
        glDispatchCompute(1, 1, 1);
        // Without a barrier the read below need not see what the shader wrote.
        glMemoryBarrier(GL_ALL_BARRIER_BITS);
        float written = 0;
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof written, &written);
        glUseProgram(0);
        glDeleteBuffers(1, &buffer);
        return written;
    }

    static constexpr const char* kLabel = "Editor Test Writer";
    std::unique_ptr<glComputeShader> kernel;
};

}  // namespace

TEST_F(ComputeShaderEditor, ChoosingAKernelShowsTheWholeSourceTheDriverCompiled) {
    Choose(kLabel);
    EXPECT_EQ(computeEditor->GetSelectedLabel(), kLabel);
    const String shown = computeEditor->editorTextbox->GetText();
    EXPECT_EQ(shown, FormatShaderSource(Writer("1.0")) + "\n\n") << "laid out, with the two line breaks";
    // GL counts the terminating null in a shader's source length, so a string sized by that length
    // could carry it along.
    EXPECT_EQ(shown.find('\0'), String::npos) << "no terminator in the text";
}

TEST_F(ComputeShaderEditor, ChoiceRunsAsARenderTaskAndAGoneLabelClearsIt) {
    // Selected without Choose, because the test needs to look at the queue before a frame empties
    // it.
    computeEditor->shaderDropdown->SelectValue(kLabel, true);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), (std::vector<String>{"ComputeShaderEditorForm::OnShaderChosen"}));
    EXPECT_EQ(computeEditor->editorTextbox->GetText(), "") << "no GL off the main thread";
    DrawNextFrame();
    EXPECT_FALSE(computeEditor->editorTextbox->GetText().empty());

    // This label was registered and then removed, unlike the one below that never existed. Both
    // must end with an empty selection, and the direct calls must leave no task waiting.
    auto gone = std::make_unique<glComputeShader>(Writer("3.0").c_str(), "Editor Test Gone");
    gone.reset();
    computeEditor->Update();
    computeEditor->OnShaderChosen("Editor Test Gone");
    EXPECT_EQ(computeEditor->GetSelectedLabel(), "");
    computeEditor->OnShaderChosen("Editor Test Never Made");
    EXPECT_EQ(computeEditor->GetSelectedLabel(), "");
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
}

TEST_F(ComputeShaderEditor, KernelRegisteredLaterIsListedAtTheNextFrame) {
    const auto& chooser = computeEditor->shaderDropdown;
    const int before = chooser->GetCount();
    ASSERT_EQ(before, int(glComputeShader::Registry().size()));
    // Passing false changes the chooser's text without reporting a choice, so the Update below is
    // what clears it.
    chooser->SelectValue(kLabel, false);
    EXPECT_EQ(chooser->GetSelectedText(), kLabel);
    computeEditor->Update();
    EXPECT_EQ(chooser->GetSelectedText(), "") << "refilled every frame";

    const auto later = std::make_unique<glComputeShader>(Writer("2.0").c_str(), "Editor Test Later");
    computeEditor->Update();
    // Counted against the earlier number, so the result doesn't depend on which other kernels are
    // registered.
    EXPECT_EQ(chooser->GetCount(), before + 1);
    chooser->SelectValue("Editor Test Later", false);
    EXPECT_EQ(chooser->GetSelectedText(), "Editor Test Later");
}

TEST_F(ComputeShaderEditor, OpenListIsNotRefilled) {
    const auto& chooser = computeEditor->shaderDropdown;
    // The chooser's position is relative to the form, so both offsets are added. The list must be
    // open before the new kernel appears.
    ClickAt(computeEditor->left + chooser->left + 10, computeEditor->top + chooser->top + chooser->height / 2);
    ASSERT_TRUE(chooser->IsExpanded());
    const int before = chooser->GetCount();
    const auto later = std::make_unique<glComputeShader>(Writer("2.0").c_str(), "Editor Test While Open");
    computeEditor->Update();
    EXPECT_EQ(chooser->GetCount(), before);
}

TEST_F(ComputeShaderEditor, ApplyCompilesTheEditAndTheKernelRunsIt) {
    Choose(kLabel);
    EXPECT_EQ(Dispatched(), 1.0f);
    // SetText changes the text box alone; the kernel keeps writing 1.0 until the task queued by
    // the click has run.
    computeEditor->editorTextbox->SetText(Writer("7.5"));
    ClickChild(*computeEditor, *computeEditor->applyButton);
    EXPECT_EQ(RenderTaskQueue::WaitingNames(), (std::vector<String>{"ComputeShaderEditorForm::Apply"}));
    DrawNextFrame();
    EXPECT_EQ(Dispatched(), 7.5f);
    EXPECT_EQ(GetClipboardText(), Writer("7.5"));
    EXPECT_FALSE(box->IsShown());
}

TEST_F(ComputeShaderEditor, FailedCompileShowsTheLogAfterThreeLineBreaks) {
    Choose(kLabel);
    // The undeclared name breaks the compile. The kernel object survives this, unlinked, and its
    // last error supplies the log expected in the box.
    computeEditor->editorTextbox->SetText("#version 430\nvoid main(){ nonsense; }");
    ClickChild(*computeEditor, *computeEditor->applyButton);
    DrawNextFrame();
    ASSERT_FALSE(kernel->IsLinked());
    ASSERT_FALSE(kernel->GetLastError().empty());
    EXPECT_TRUE(BoxShows("Compute Shader Compile Error",
                         "The compute shader failed to compile properly.\n\n\n" + std::string(kernel->GetLastError())))
        << box->GetTitle() << "|" << box->GetMessage();
    // The edit reaches the clipboard even when it does not compile.
    EXPECT_EQ(GetClipboardText(), "#version 430\nvoid main(){ nonsense; }");
}

TEST_F(ComputeShaderEditor, ApplyAfterTheKernelWasDestroyedDoesNothing) {
    Choose(kLabel);
    computeEditor->editorTextbox->SetText(Writer("9.0"));
    // A marker: Apply copies the edit to the clipboard, so finding this text unchanged shows that
    // it stopped before that.
    SetClipboardText("before");
    kernel.reset();
    ClickChild(*computeEditor, *computeEditor->applyButton);
    DrawNextFrame();
    EXPECT_EQ(GetClipboardText(), "before");
    EXPECT_FALSE(box->IsShown());

    // Made again under the label, the kernel is the one Apply compiles.
    kernel = std::make_unique<glComputeShader>(Writer("1.0").c_str(), kLabel);
    // Nothing is chosen again and the text box still holds the edit. The new kernel starts out
    // writing 1.0, so reading 9.0 proves that Apply found it by its label.
    ClickChild(*computeEditor, *computeEditor->applyButton);
    DrawNextFrame();
    EXPECT_EQ(Dispatched(), 9.0f);
}

TEST_F(ComputeShaderEditor, ApplyWithoutAChoiceDoesNothing) {
    computeEditor->editorTextbox->SetText(Writer("4.0"));
    SetClipboardText("before");
    ClickChild(*computeEditor, *computeEditor->applyButton);
    // With no kernel chosen, the click does not even queue a task, and the registered kernel goes
    // on writing 1.0.
    EXPECT_EQ(RenderTaskQueue::WaitingCount(), 0u);
    DrawNextFrame();
    EXPECT_EQ(GetClipboardText(), "before");
    EXPECT_EQ(Dispatched(), 1.0f);
}

/*
 * Moves kernel source between the driver and a text box, with the GL work posted as render tasks.
 * A pick in the chooser stores its label under selectionLock_ and posts the read-back; Apply posts
 * the stored label and the box's text to CompileEdit. The tasks carry copies instead of the form,
 * and look the kernel up through WithRegistered when they run, so one that has gone by then is
 * simply skipped.
 */
#include "gui/shadereditor/ComputeShaderEditorForm.h"

#include <GL/glew.h>

#include <algorithm>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/glComputeShader.h"
#include "gl/window/ThreadContract.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"
#include "platform/clipboard/Clipboard.h"

std::shared_ptr<ComputeShaderEditorForm> TheComputeShaderEditorForm;

namespace {

// Wide enough for the longest kernel line without wrapping.
constexpr int TextboxWidth = 2048;

}  // namespace

ComputeShaderEditorForm::ComputeShaderEditorForm(String formName, int topValue, int leftValue, int widthValue,
                                                 int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    const EditorParts parts = MakeEditorParts(width, height, TextboxWidth);
    shaderDropdown = parts.shaderDropdown;
    editorTextbox = parts.editorTextbox;
    scrollEditor = parts.scrollEditor;
    applyButton = parts.applyButton;

    // The handlers capture this, so their connections are scoped ones held by the form. As the
    // last member they are destroyed first, which disconnects the handlers before the label, its
    // lock and the widget pointers go.
    connections_.emplace_back(
        shaderDropdown->selectionChanged.connect([this](auto, String label) { OnShaderChosen(label); }));
    connections_.emplace_back(applyButton->click.connect([this](auto) { Apply(); }));

    LayOutEditor(*this, content, {shaderDropdown}, parts);
}

ComputeShaderEditorForm::~ComputeShaderEditorForm() = default;

void ComputeShaderEditorForm::OnUpdate() {
    Form::OnUpdate();
    // Refilled only while closed: an open list keeps its rows under the
    // pointer until the pick.
    if (!shaderDropdown || shaderDropdown->IsExpanded()) return;
    shaderDropdown->Clear();
    for (const auto& [label, kernel] : glComputeShader::Registry())
        shaderDropdown->AddItem(DropDownItem{label, label, String()});
}

void ComputeShaderEditorForm::OnShaderChosen(const String& label) {
    const bool exists = glComputeShader::Registered(label) != nullptr;
    {
        // The lock covers only the label, because picks write it while GetSelectedLabel may read
        // it from another thread. An unknown label empties it, which turns Apply into a no-op.
        std::lock_guard hold(selectionLock_);
        selectedLabel_ = exists ? label : String();
    }
    if (!exists) return;
    // A weak pointer keeps a waiting task from prolonging the text box's life; if the box is gone,
    // the source is dropped.
    std::weak_ptr<TextBox> box = editorTextbox;
    RenderTaskQueue::Post(
        [label, box] {
            String source;
            // The kernel may have been destroyed since the pick; the box then keeps the text it
            // had.
            if (!glComputeShader::WithRegistered(label, [&](glComputeShader& kernel) {
                    source = ReadKernelSource(kernel);
                }))
                return;
            if (const std::shared_ptr<TextBox> text = box.lock()) text->SetText(source);
        },
        "ComputeShaderEditorForm::OnShaderChosen");
}

void ComputeShaderEditorForm::Apply() {
    const String label = GetSelectedLabel();
    if (label.empty()) return;
    // The text is copied at the moment of the click, so typing done before the task runs does not
    // reach this compile.
    const String text = editorTextbox->GetText();
    RenderTaskQueue::Post([label, text] { CompileEdit(label, text); }, "ComputeShaderEditorForm::Apply");
}

String ComputeShaderEditorForm::GetSelectedLabel() {
    std::lock_guard hold(selectionLock_);
    return selectedLabel_;
}

void ComputeShaderEditorForm::CompileEdit(const String& label, const String& text) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    // The kernel is used only while the registry holds it; the box is shown
    // after, outside the registry's lock.
    bool compiled = true;
    String log;
    const bool found = glComputeShader::WithRegistered(label, [&](glComputeShader& kernel) {
        // The copy to the clipboard comes before the compile, so the edited text is there even
        // when compiling fails.
        SetClipboardText(text);
        compiled = kernel.Compile(text);
        if (!compiled) log = kernel.GetLastError();
    });
    if (found && !compiled)
        ShowEditorMessage("Compute Shader Compile Error", "The compute shader failed to compile properly.\n\n\n" + log);
}

String ComputeShaderEditorForm::ReadKernelSource(const glComputeShader& kernel) {
    CHECK_CURRENT_CONTEXT();
    GLint length = 0;
    glGetShaderiv(kernel.GetShader(), GL_SHADER_SOURCE_LENGTH, &length);
    // A kernel without stored source reports a length of 0 and yields an empty text.
    if (length <= 0) return String();
    String source(std::size_t(length), ' ');
    // Starting at 0 means that a call which writes nothing leaves an empty text instead of the
    // blanks the buffer was filled with. For the source "abc" the length is 4 and written becomes
    // 3, so the result is cut to three characters.
    GLsizei written = 0;
    glGetShaderSource(kernel.GetShader(), length, &written, source.data());
    // The driver counts the terminating NUL in the length: the text stops
    // before it, so no NUL reaches the editor, the clipboard or a compile.
    source.resize(std::size_t(std::max<GLsizei>(written, 0)));
    return source;
}

#pragma once
// The developer form that edits the compute kernels live: it lists every
// kernel registered by its label, shows the chosen kernel's source as the
// driver holds it, and Apply recompiles and relinks that kernel with the
// edited text (and copies the text to the clipboard).
//
// The form keeps the chosen label, never the kernel: a kernel may be
// destroyed while chosen, and the registry then maps its label to nothing,
// so every use looks the kernel up again and does nothing once it is gone.
//
// Threads: the choice and Apply run on the mouse input thread, which has
// no GL context; the source read-back and the compile run as render tasks
// on the main thread. OnUpdate runs on the main thread.
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "gui/shadereditor/EditorParts.h"

class glComputeShader;

class ComputeShaderEditorForm : public Form {
public:
    // Hidden, with a close box.
    ComputeShaderEditorForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ComputeShaderEditorForm() override;

    // Every frame while the chooser's list is closed: the chooser lists the
    // registry's labels afresh, so kernels made since appear.
    void OnUpdate() override;

    // The chooser's selection: a registered label whose kernel exists
    // becomes the choice and its source is shown; anything else clears the
    // choice.
    void OnShaderChosen(const String& label);
    // Queues the compile of the text for the main thread (see CompileEdit);
    // nothing without a chosen kernel.
    void Apply();
    // The chosen label; empty when none.
    String GetSelectedLabel();

    // On the main thread: the kernel registered under the label, when it
    // still exists, gets the text on the clipboard and compiled, with a
    // "Compute Shader Compile Error" box carrying its log when that fails.
    static void CompileEdit(const String& label, const String& text);
    // The source the driver holds for the kernel, exactly as long as the
    // driver reports it.
    static String ReadKernelSource(const glComputeShader& kernel);

    std::shared_ptr<DropDownBox> shaderDropdown;
    std::shared_ptr<TextBox> editorTextbox;
    std::shared_ptr<ScrollingControl> scrollEditor;
    std::shared_ptr<Button> applyButton;

private:
    std::mutex selectionLock_;
    String selectedLabel_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

// The program's compute-shader editor once the root's standard forms are
// made.
extern std::shared_ptr<ComputeShaderEditorForm> TheComputeShaderEditorForm;

#pragma once
// The developer form that edits the shader catalogue live: one stage
// (fragment, vertex or geometry source) of the chosen entry at a time.
// Apply stores the edited stage in the entry, rebuilds every program of the
// catalogue and copies the text to the clipboard; nothing is written to
// disk.
//
// Threads: the toggles, the chooser and Apply run on the mouse input
// thread, which has no GL context. Apply takes the text, the stage and the
// entry there and hands the work to the render task queue; the rebuild,
// the message box and the clipboard run on the main thread, and the forced
// frames around them become the frame that runs the task. The entries'
// sources are written there and read by the handlers here, both under the
// editor's source lock. OnUpdate runs on the main thread.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gl/shaders/ShaderManager.h"
#include "gui/frames/Form.h"
#include "gui/shadereditor/EditorParts.h"

class CheckBox;
class ToggleButton;

class ShaderEditorForm : public Form {
public:
    // The stage a toggle edits.
    enum class Stage { Fragment, Vertex, Geometry, None };

    // Hidden, without a close box; the fragment toggle checked.
    ShaderEditorForm(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~ShaderEditorForm() override;

    // Refills the chooser from the catalogue when programs were made since
    // it last looked.
    void OnUpdate() override;

    // The toggles' changed signals: the toggle stays checked, the others
    // are unchecked, and the selected entry's source of that stage replaces
    // the text.
    void ShowFragment();
    void ShowVertex();
    void ShowGeometry();
    // The chooser's selection: a catalogue index selects that entry and
    // shows its source of the checked stage; anything else clears the
    // selection and leaves the text.
    void OnShaderChosen();
    // Queues the edit for the main thread (see ApplyEdit).
    void Apply();
    // The stage of the first checked toggle: fragment, vertex, geometry.
    Stage CheckedStage();
    std::shared_ptr<ShaderManager::ShaderInfo> GetSelectedEntry();

    // Apply's work on the main thread, render context current: the scene's
    // view flags kept around it, a frame, the text stored in the entry's
    // stage and the catalogue rebuilt (with a "Shader Init Error" box when
    // that entry is a program that failed), the text on the clipboard,
    // another frame.
    static void ApplyEdit(const std::shared_ptr<ShaderManager::ShaderInfo>& entry, Stage stage, const String& text);

    std::shared_ptr<ToggleButton> fragmentToggle;
    std::shared_ptr<ToggleButton> vertexToggle;
    std::shared_ptr<ToggleButton> geometryToggle;
    std::shared_ptr<DropDownBox> shaderDropdown;
    std::shared_ptr<TextBox> editorTextbox;
    std::shared_ptr<ScrollingControl> scrollEditor;
    std::shared_ptr<Button> applyButton;

private:
    void ShowStage(const std::shared_ptr<ToggleButton>& chosen, Stage stage);
    // The entry's source of the stage, read under the source lock.
    static String SourceOf(const ShaderManager::ShaderInfo& entry, Stage stage);

    std::mutex selectionLock_;
    std::shared_ptr<ShaderManager::ShaderInfo> selected_;
    // The program count the chooser was last filled at; 0 fills it at the
    // first update.
    std::atomic<std::int32_t> seenShaderCount_{0};
    std::vector<boost::signals2::scoped_connection> connections_;
};

// The program's shader editor once the root's standard forms are made.
extern std::shared_ptr<ShaderEditorForm> TheShaderEditorForm;

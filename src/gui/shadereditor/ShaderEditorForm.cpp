#include "gui/shadereditor/ShaderEditorForm.h"

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/TreeState.h"
#include "gui/root/HeadControl.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/shadereditor/SceneViewFlags.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "platform/clipboard/Clipboard.h"

std::shared_ptr<ShaderEditorForm> TheShaderEditorForm;

namespace {

using Stage = ShaderEditorForm::Stage;

// The catalogue is read by every thread but its sources are changed only
// here, on the main thread, and read off it only by this form's handlers:
// both sides hold this lock for the source they touch.
std::mutex sourceLock;

String ShaderManager::ShaderInfo::*SourceMember(Stage stage) {
    switch (stage) {
        case Stage::Fragment:
            return &ShaderManager::ShaderInfo::fragmentSource;
        case Stage::Vertex:
            return &ShaderManager::ShaderInfo::vertexSource;
        case Stage::Geometry:
            return &ShaderManager::ShaderInfo::geometrySource;
        case Stage::None:
            break;
    }
    return nullptr;
}

// A whole frame drawn at once, when there is a document to draw.
void RenderDocumentFrame() {
    if (auto document = std::dynamic_pointer_cast<HeadControl>(GetLockedDocument())) document->RenderFrameNow();
}

}  // namespace

ShaderEditorForm::ShaderEditorForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    fragmentToggle = std::make_shared<ToggleButton>("FragmentToggle", 0, 0, "Frag");
    vertexToggle = std::make_shared<ToggleButton>("VertexToggle", 0, 0, "Vert");
    geometryToggle = std::make_shared<ToggleButton>("GeometryToggle", 0, 0, "Geom");
    fragmentToggle->Check(false);
    const EditorParts parts = MakeEditorParts(width, height, width - 20);
    shaderDropdown = parts.shaderDropdown;
    editorTextbox = parts.editorTextbox;
    scrollEditor = parts.scrollEditor;
    applyButton = parts.applyButton;

    connections_.emplace_back(fragmentToggle->changed.connect([this](auto, bool) { ShowFragment(); }));
    connections_.emplace_back(vertexToggle->changed.connect([this](auto, bool) { ShowVertex(); }));
    connections_.emplace_back(geometryToggle->changed.connect([this](auto, bool) { ShowGeometry(); }));
    connections_.emplace_back(shaderDropdown->selectionChanged.connect([this](auto, String) { OnShaderChosen(); }));
    connections_.emplace_back(applyButton->click.connect([this](auto) { Apply(); }));

    LayOutEditor(*this, content, {fragmentToggle, vertexToggle, geometryToggle, shaderDropdown}, parts);
}

ShaderEditorForm::~ShaderEditorForm() = default;

void ShaderEditorForm::OnUpdate() {
    Form::OnUpdate();
    // Rebuilding keeps the programs, so the list changes only when new
    // programs were made (a catalogue loaded or grown).
    const std::int32_t count = ShaderObjectCount;
    if (count == seenShaderCount_ || !shaderDropdown) return;
    seenShaderCount_ = count;
    shaderDropdown->Clear();
    const std::shared_ptr<ShaderManager> catalogue = ShaderManager::Current();
    if (!catalogue) return;
    const auto& entries = catalogue->Entries();
    for (std::size_t index = 0; index < entries.size(); ++index)
        shaderDropdown->AddItem(DropDownItem{entries[index]->name, String(int(index)), String()});
}

void ShaderEditorForm::ShowFragment() { ShowStage(fragmentToggle, Stage::Fragment); }
void ShaderEditorForm::ShowVertex() { ShowStage(vertexToggle, Stage::Vertex); }
void ShaderEditorForm::ShowGeometry() { ShowStage(geometryToggle, Stage::Geometry); }

void ShaderEditorForm::ShowStage(const std::shared_ptr<ToggleButton>& chosen, Stage stage) {
    // The toggles choose one stage: a click on the checked one keeps it.
    if (!chosen->IsChecked()) chosen->Check(false);
    for (const std::shared_ptr<ToggleButton>& toggle : {fragmentToggle, vertexToggle, geometryToggle})
        if (toggle != chosen) toggle->Uncheck();
    if (const auto entry = GetSelectedEntry()) editorTextbox->SetText(SourceOf(*entry, stage));
}

void ShaderEditorForm::OnShaderChosen() {
    const String value = shaderDropdown->GetSelectedValue();
    const std::shared_ptr<ShaderManager> catalogue = ShaderManager::Current();
    std::shared_ptr<ShaderManager::ShaderInfo> entry;
    if (catalogue && value.IsInteger()) {
        const int index = value.ToInt();
        if (index >= 0 && std::size_t(index) < catalogue->Entries().size()) entry = catalogue->Entries()[index];
    }
    {
        std::lock_guard hold(selectionLock_);
        selected_ = entry;
    }
    if (!entry) return;
    const Stage stage = CheckedStage();
    if (stage != Stage::None) editorTextbox->SetText(SourceOf(*entry, stage));
}

void ShaderEditorForm::Apply() {
    // Taken now, on the thread of the click: the user's choice as pressed.
    const auto entry = GetSelectedEntry();
    const Stage stage = CheckedStage();
    const String text = editorTextbox->GetText();
    RenderTaskQueue::Post([entry, stage, text] { ApplyEdit(entry, stage, text); }, "ShaderEditorForm::Apply");
}

void ShaderEditorForm::ApplyEdit(const std::shared_ptr<ShaderManager::ShaderInfo>& entry, Stage stage,
                                 const String& text) {
    CHECK_MAIN_THREAD();
    CHECK_CURRENT_CONTEXT();
    const std::optional<SceneViewFlags> flags = ReadSceneViewFlags();
    RenderDocumentFrame();
    if (entry) {
        if (String ShaderManager::ShaderInfo::*source = SourceMember(stage)) {
            std::lock_guard hold(sourceLock);
            (*entry).*source = text;
        }
        // Headers are no programs: every program that includes the edited
        // entry must pick the change up, so the whole catalogue is rebuilt.
        // Its failures are reported by the catalogue itself.
        static_cast<void>(ShaderManager::BuildAll());
        const std::shared_ptr<Shader> shader = entry->shader;
        if (entry->kind == ShaderManager::kFull && shader && !shader->IsLinked())
            ShowEditorMessage("Shader Init Error", entry->name + "\n\n" + shader->GetLastError());
    }
    SetClipboardText(text);
    RenderDocumentFrame();
    if (flags) WriteSceneViewFlags(*flags);
}

ShaderEditorForm::Stage ShaderEditorForm::CheckedStage() {
    if (fragmentToggle->IsChecked()) return Stage::Fragment;
    if (vertexToggle->IsChecked()) return Stage::Vertex;
    if (geometryToggle->IsChecked()) return Stage::Geometry;
    return Stage::None;
}

std::shared_ptr<ShaderManager::ShaderInfo> ShaderEditorForm::GetSelectedEntry() {
    std::lock_guard hold(selectionLock_);
    return selected_;
}

String ShaderEditorForm::SourceOf(const ShaderManager::ShaderInfo& entry, Stage stage) {
    String ShaderManager::ShaderInfo::*source = SourceMember(stage);
    if (!source) return String();
    std::lock_guard hold(sourceLock);
    return entry.*source;
}

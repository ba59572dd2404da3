#pragma once
// The fixture of the shader editor tests: the input-thread fixture's
// document of 1000 x 800 GUI units made up by HeadControl::Initialize with
// both editors installed (the message box is the program's one), a memory
// clipboard, and helpers to click the editors' controls through the real
// mouse input thread and to run the render tasks as the next frame does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/threads/RenderTaskQueue.h"
#include "gl/shaders/Shader.h"
#include "gl/shaders/ShaderManager.h"
#include "gui/forms/MessageBoxForm.h"
#include "gui/shadereditor/ComputeShaderEditorForm.h"
#include "gui/shadereditor/SceneViewFlags.h"
#include "gui/shadereditor/ShaderEditorForm.h"
#include "gui/shadereditor/ShaderEditorsInstall.h"
#include "gui/support/InputThreadFixture.h"
#include "platform/clipboard/Clipboard.h"
#include "platform/clipboard/ClipboardBackend.h"

namespace shadereditortest {

class ShaderEditorFixture : public widgettest::InputThreadFixture {
protected:
    void SetUp() override {
        InputThreadFixture::SetUp();
        RenderTaskQueue::RunAll();
        InstallShaderEditorForms();
        doc->Initialize();
        // Only this fixture's roots make the editors.
        HeadControl::RegisterStandardForm(7, nullptr);
        HeadControl::RegisterStandardForm(8, nullptr);
        editor = TheShaderEditorForm;
        computeEditor = TheComputeShaderEditorForm;
        box = TheMessageBoxForm;
        ASSERT_TRUE(editor && computeEditor && box);
        clipboard = std::make_shared<platform::MemoryClipboard>();
        platform::SetClipboardBackend(clipboard);
    }
    void TearDown() override {
        RenderTaskQueue::RunAll();
        platform::SetClipboardBackend(nullptr);
        SetSceneViewFlagHooks({});
        Shader::Unuse();
        ShaderManager::SetCurrent(nullptr);
        TheShaderEditorForm.reset();
        TheComputeShaderEditorForm.reset();
        TheMessageBoxForm.reset();
        InputThreadFixture::TearDown();
    }

    // A click at the middle of a child of a shown form, through the mouse
    // input thread (at the GUI scale of 100 a GUI unit is a window pixel).
    void ClickChild(const Form& form, const Control& child) {
        ClickAt(form.left + child.left + child.width / 2, form.top + child.top + child.height / 2);
    }
    // The render tasks as the next frame runs them: through the root's draw.
    void DrawNextFrame() {
        doc->handlers.clear();
        doc->Draw();
        glFinish();
    }
    bool BoxShows(const std::string& caption, const std::string& message) const {
        return box->IsShown() && std::string(box->GetTitle()) == caption && std::string(box->GetMessage()) == message;
    }

    std::shared_ptr<ShaderEditorForm> editor;
    std::shared_ptr<ComputeShaderEditorForm> computeEditor;
    std::shared_ptr<MessageBoxForm> box;
    std::shared_ptr<platform::MemoryClipboard> clipboard;
};

}  // namespace shadereditortest

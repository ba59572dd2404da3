#include "app/document/TextureMaskFormRow.h"

#include <memory>

#include "app/document/FormMakers.h"
#include "tools/mask/TextureMaskForm.h"
#include "tools/pointer/ScenePointerTools.h"
#include "volumeforms/volumes/VolumeToolHooks.h"

namespace {

std::shared_ptr<Control> MakeTextureMaskForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<TextureMaskForm>(name, top, left, width, height);
    const std::weak_ptr<TextureMaskForm> weak = form;
    const ScenePointerHandler brush = [weak](MouseEventArgs& e, const glm::dvec4& p) {
        if (const std::shared_ptr<TextureMaskForm> tool = weak.lock()) tool->OnScenePointer(e, p);
    };
    // On both signals: the first call consumes a click or drag, so the
    // second returns at once; a plain move reaches it twice and only moves
    // the wand.
    SetScenePointerHandler(ScenePointerSlot::TextureMask, form, brush);
    SetScenePointerHandler(ScenePointerSlot::TextureMaskLate, form, brush);
    VolumeToolHooks hooks = GetVolumeToolHooks();
    hooks.setMaskVolume = [weak](const std::shared_ptr<BasicVolumeTexture>& volume) {
        if (const std::shared_ptr<TextureMaskForm> tool = weak.lock()) tool->SetVolume(volume);
    };
    SetVolumeToolHooks(std::move(hooks));
    return form;
}

}  // namespace

void InstallTextureMaskForm() { RegisterFormRowUnlessPresent("TextureMaskForm", {MakeTextureMaskForm, {}, {}}); }

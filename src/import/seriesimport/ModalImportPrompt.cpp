/*
 * Keeps one import prompt at a time and couples it to the document's tree and the root's modal
 * slot. Open stores the prompt under the lock; attaching, showing and detaching it happen outside.
 * An answer comes back through the callback, whose owner calls Answer, and that closes the prompt
 * before it reads the text.
 */
#include "import/seriesimport/ModalImportPrompt.h"

#include <utility>

#include "anatomy/scene/DataSynk.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/PromptForm.h"
#include "gui/root/HeadControl.h"
#include "import/seriesimport/PACSImport.h"
#include "volume/set/VolumeTexture.h"

std::shared_ptr<PromptForm> ModalImportPrompt::Get() const {
    std::lock_guard hold(lock_);
    return prompt_;
}

void ModalImportPrompt::Open(const String& name, const String& caption,
                             std::function<void(const String&)> answered) {
    // The prompt reaches itself through this holder, filled once it exists.
    const auto self = std::make_shared<std::weak_ptr<PromptForm>>();
    auto onAnswer = [self, answered = std::move(answered)](String answer) {
        answered(answer);
        // The callback may already have dropped the stored prompt through Close, so the prompt is
        // reached through the weak holder. A strong pointer there could make the prompt own itself
        // through its own callback and never be freed.
        if (const std::shared_ptr<PromptForm> prompt = self->lock()) prompt->Hide();
    };
    std::shared_ptr<PromptForm> prompt;
    {
        std::lock_guard hold(lock_);
        if (prompt_) return;
        prompt = std::make_shared<PromptForm>(
            name, std::move(onAnswer), PACSImport::PromptMessage, caption,
            std::vector<String>{PACSImport::AppendAnswer, PACSImport::ReplaceAnswer, PACSImport::CancelAnswer});
        *self = prompt;
        prompt_ = prompt;
    }
    if (const std::shared_ptr<Control> document = GetLockedDocument()) {
        if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) root->modalControl.Set(prompt);
        document->AddChild(prompt);
    }
    prompt->Show(true);
}

void ModalImportPrompt::Close() {
    const std::shared_ptr<Control> document = GetLockedDocument();
    if (!document) return;
    std::shared_ptr<PromptForm> prompt;
    {
        std::lock_guard hold(lock_);
        prompt = std::move(prompt_);
        prompt_ = nullptr;
    }
    if (prompt) document->RemoveChild(prompt);
    if (const auto root = std::dynamic_pointer_cast<HeadControl>(document)) {
        // With no stored prompt the slot is cleared whatever it holds. Otherwise it is cleared
        // only while it still holds this prompt, so another modal control set since then stays.
        if (!prompt || root->modalControl.Get() == prompt) root->modalControl.Set(nullptr);
    }
}

ImportMode ModalImportPrompt::Answer(const String& answer) {
    Close();
    if (answer == PACSImport::ReplaceAnswer) return ImportMode::Replace;
    if (answer == PACSImport::AppendAnswer) return ImportMode::Append;
    return ImportMode::None;
}

void ModalImportPrompt::ReplaceSceneVolumes() {
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    if (const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr) {
        volumes->Clear(false);
        synk->ResetAlignments();
    }
}

// Finding textures by probing names, while the texture viewer is shown.
// Main thread, render context current.
#include <atomic>

#include "gui/groups/ControlGroup.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/textureviewer/TextureFacts.h"
#include "gui/textureviewer/TextureViewerControl.h"
#include "gui/textureviewer/TextureViewerForm.h"
#include "gui/widgets/Label.h"

namespace {

// Names from here on are not probed.
constexpr std::uint32_t ProbeLimit = 32767;
// How far past the counter a frame probes.
constexpr std::uint32_t ProbeWindow = 20;
constexpr int ThumbnailSide = 256;

std::atomic<std::uint32_t> scanCounter{1};

}  // namespace

std::uint32_t TextureViewerForm::ScanCounter() { return scanCounter; }

void TextureViewerForm::OnUpdate() {
    Scan();
    if (laidOutFor_ && *laidOutFor_ == CurrentLayoutInputs()) return;
    Relayout();
    ++updateLayouts_;
    // Taken after the layout: laying out records the sizes of textures
    // listed since.
    laidOutFor_ = CurrentLayoutInputs();
}

TextureViewerForm::LayoutInputs TextureViewerForm::CurrentLayoutInputs() const {
    LayoutInputs inputs{top, left, width, height, pictureTexture->texture, {}};
    for (const std::shared_ptr<TextureViewerControl>& thumbnail : thumbnails_)
        inputs.thumbnails.push_back({thumbnail->texture.load(), thumbnail->textureWidth.load(),
                                     thumbnail->textureHeight.load()});
    return inputs;
}

void TextureViewerForm::Scan() {
    if (scanCounter >= ProbeLimit) return;
    // The counter is read again after every probe: each find moves the
    // window on, so textures a few names apart are listed in one frame.
    for (std::uint32_t name = scanCounter; name <= scanCounter + ProbeWindow && name < ProbeLimit; ++name) {
        if (!IsResidentTexture(name)) continue;
        AddEntry(name);
        pictureTexture->texture = name;
        // Past the name found, not one more than before: counting finds
        // would leave the counter behind every gap in the names, and the
        // next frames would list the textures beyond it again and again.
        scanCounter = name + 1;
    }
}

void TextureViewerForm::AddEntry(GLuint name) {
    const String number = String(unsigned(name));
    const TextureFacts facts = QueryTextureFacts(name);
    textureList->AddItemDirect(
        std::make_shared<Label>("Label_" + number, 0, 0, 0, ListText(name, facts), Label::AlignLeft));
    auto thumbnail = std::make_shared<TextureViewerControl>("Texture_" + number, 0, 0, ThumbnailSide, ThumbnailSide);
    thumbnail->texture = name;
    textureList->AddItemDirect(thumbnail);
    thumbnails_.push_back(thumbnail);
    textureList->AddItemDirect(std::make_shared<FixedSizeLayout>(GetDoubleSpacer()));
}

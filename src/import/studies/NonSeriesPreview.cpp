/*
 * Builds a series tile in two stages. The constructor reads the text from the series while no
 * other code holds the tile, and Create then has SetupControls run, at once or later on the main
 * thread, to add the button. Update may therefore run before the button exists, so it fetches the
 * pointer through GetImportButton and partsLock on each pass.
 */
#include "import/studies/NonSeriesPreview.h"

#include "gui/widgets/Label.h"
#include "gui/widgets/PictureButtons.h"
#include "import/dicom/DicomTag.h"
#include "import/studies/PreviewSetup.h"
#include "import/studies/SeriesPreview.h"
#include "import/tree/ImportDicomSeries.h"

NonSeriesPreview::NonSeriesPreview(String tileName, std::weak_ptr<ImportDicomSeries> shown)
    : SeriesTile(std::move(tileName), std::move(shown)) {
    const std::shared_ptr<ImportDicomSeries> held = series.lock();
    if (!held) return;
    const String text = held->GetTag(DicomTags::Modality) + "\n" + held->GetTag(DicomTags::SeriesDescription);
    description = std::make_shared<Label>("Description", 0, 0, Size, text, Label::AlignLeft);
    AddChild(description);
}

NonSeriesPreview::~NonSeriesPreview() = default;

std::shared_ptr<NonSeriesPreview> NonSeriesPreview::Create(String tileName, std::weak_ptr<ImportDicomSeries> shown) {
    auto tile = std::make_shared<NonSeriesPreview>(std::move(tileName), std::move(shown));
    // The constructor leaves description empty when the series was already gone, so this test also
    // keeps the button off such a tile.
    if (tile->description)
        SetUpNowOrOnMainThread<NonSeriesPreview>(tile, "NonSeriesPreview::SetupControls",
                                                 [](NonSeriesPreview& held) { held.SetupControls(); });
    return tile;
}

void NonSeriesPreview::SetupControls() {
    if (GetImportButton()) return;
    auto importButton = std::make_shared<PictureButton>("ButtonImport", 0, 0, ButtonSize, ButtonSize, ImportPicture,
                                                  ImportPicture, String());
    importButton->drawFace = true;
    // The handler copies the weak series pointer and not the tile, so a button owned by the tile
    // keeps neither of them alive.
    importButton->click.connect([shown = series](auto&&...) { SeriesPreview::OnImport(shown); });
    {
        // Held for the store alone: Update takes this non-recursive mutex too, so nothing that
        // could lead there may run under it.
        std::lock_guard hold(partsLock);
        buttonImport = importButton;
    }
    AddChild(importButton);
    Relayout();
}

void NonSeriesPreview::Update() {
    if (const std::shared_ptr<PictureButton> importButton = GetImportButton()) {
        // Top comes first, then left: with a Size of 200 and a button 40 square, both are 160.
        importButton->SetPosition(Size - importButton->height, Size - importButton->width);
        MoveToFront(importButton);
    }
    Control::Update();
}

std::shared_ptr<PictureButton> NonSeriesPreview::GetImportButton() const {
    std::lock_guard hold(partsLock);
    return buttonImport;
}

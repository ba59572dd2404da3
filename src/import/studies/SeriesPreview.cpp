/*
 * Builds the image tile in two steps: Create makes the object, then the set-up, run at once or as
 * a render task, makes the view and buttons and publishes them under partsLock. Until then the
 * getters return null, so Update places nothing and OnPreview does nothing. Clicks reach the tile
 * or the series through weak pointers, so no handler keeps either alive.
 */
#include "import/studies/SeriesPreview.h"

#include "gui/widgets/PictureButtons.h"
#include "import/preview/ImagesView.h"
#include "import/seriesimport/PACSImport.h"
#include "import/studies/PreviewSetup.h"
#include "import/tree/ImportDicomSeries.h"

SeriesPreview::SeriesPreview(String tileName, std::weak_ptr<ImportDicomSeries> shown)
    : SeriesTile(std::move(tileName), std::move(shown)) {}

SeriesPreview::~SeriesPreview() = default;

std::shared_ptr<SeriesPreview> SeriesPreview::Create(String tileName, std::weak_ptr<ImportDicomSeries> shown) {
    auto tile = std::make_shared<SeriesPreview>(std::move(tileName), shown);
    // The set-up waits until make_shared has returned, because SetupControls calls
    // shared_from_this, which needs an owning shared_ptr.
    SetUpNowOrOnMainThread<SeriesPreview>(tile, "SeriesPreview::SetupControls",
                                          [shown](SeriesPreview& held) { held.SetupControls(shown); });
    return tile;
}

void SeriesPreview::SetupControls(const std::weak_ptr<ImportDicomSeries>& shown) {
    const std::shared_ptr<ImportDicomSeries> held = shown.lock();
    if (!held || GetImagesView()) return;
    auto view = std::make_shared<ImagesView>("ImagesView", 0, 0, Size, Size, true);
    view->SetSeries(held);
    auto preview = std::make_shared<PictureButton>("ButtonPreview", 0, 0, ButtonSize, ButtonSize, PreviewPicture,
                                                   PreviewPicture, String());
    auto importButton = std::make_shared<PictureButton>("ButtonImport", 0, 0, ButtonSize, ButtonSize, ImportPicture,
                                                  ImportPicture, String());
    const std::weak_ptr<SeriesPreview> self = std::static_pointer_cast<SeriesPreview>(shared_from_this());
    // The tile owns this button, so a strong pointer to the tile in the handler would form a cycle
    // and neither would be freed.
    preview->click.connect([self](auto&&...) {
        if (const std::shared_ptr<SeriesPreview> tile = self.lock()) tile->OnPreview();
    });
    importButton->click.connect([shown](auto&&...) { OnImport(shown); });
    {
        // The getters take this lock too and it is not recursive, so it is released before
        // AddChild and Relayout, which might reach them.
        std::lock_guard hold(partsLock);
        imagesView = view;
        buttonPreview = preview;
        buttonImport = importButton;
    }
    AddChild(view);
    AddChild(preview);
    AddChild(importButton);
    Relayout();
}

void SeriesPreview::Update() {
    const std::shared_ptr<ImagesView> view = GetImagesView();
    const std::shared_ptr<PictureButton> preview = GetPreviewButton();
    const std::shared_ptr<PictureButton> importButton = GetImportButton();
    if (view && preview && importButton) {
        const int viewBottom = view->top + view->height;
        const int viewRight = view->left + view->width;
        // SetPosition takes the top first, then the left. With the view at 0, 0 and 256 square and
        // buttons of 16, the import button goes to top 240, left 240, and the preview button to
        // top 240, left 224.
        importButton->SetPosition(viewBottom - importButton->height, viewRight - importButton->width);
        // Reads the import button's left edge, so that button has to be placed first.
        preview->SetPosition(viewBottom - preview->height, importButton->left - preview->width);
        MoveToFront(importButton);
        MoveToFront(preview);
    }
    Control::Update();
}

void SeriesPreview::OnPreview() {
    if (const std::shared_ptr<ImagesView> view = GetImagesView()) view->OpenPreview();
}

void SeriesPreview::OnImport(const std::weak_ptr<ImportDicomSeries>& shown) {
    // This only avoids a prompt for a series already gone. The prompt receives the weak pointer,
    // so nothing here keeps the series alive while it is open.
    if (!shown.expired()) PACSImport::AskImportMode(shown);
}

std::shared_ptr<ImagesView> SeriesPreview::GetImagesView() const {
    std::lock_guard hold(partsLock);
    return imagesView;
}

std::shared_ptr<PictureButton> SeriesPreview::GetPreviewButton() const {
    std::lock_guard hold(partsLock);
    return buttonPreview;
}

std::shared_ptr<PictureButton> SeriesPreview::GetImportButton() const {
    std::lock_guard hold(partsLock);
    return buttonImport;
}

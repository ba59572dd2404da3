#pragma once
// The tile of a CT, MR or PET series in a study's preview row: the series'
// images in an ImagesView with two small picture buttons over its lower
// right corner, "ButtonPreview" (a larger preview form on the series) and,
// right of it, "ButtonImport" (the single-series import's prompt).
//
// Threads: Create runs on the thread that adds the series to the row; the
// view and the buttons are made at once when that thread has a current
// OpenGL context, else in the render task "SeriesPreview::SetupControls"
// (see PreviewSetup.h). Update runs on the main thread, the click handlers
// on the mouse input thread; the parts' lock guards the three pointers,
// which the set-up writes once and the others read.
#include <memory>
#include <mutex>

#include "import/studies/SeriesTile.h"

class ImagesView;
class PictureButton;

class SeriesPreview : public SeriesTile {
public:
    // The empty tile; Create also sets up its controls.
    SeriesPreview(String name, std::weak_ptr<ImportDicomSeries> series);
    ~SeriesPreview() override;

    static std::shared_ptr<SeriesPreview> Create(String name, std::weak_ptr<ImportDicomSeries> series);

    // Makes the view (given the series) and both buttons and adds them in
    // that order; nothing when the series is gone or the controls exist.
    void SetupControls(const std::weak_ptr<ImportDicomSeries>& shown);
    // Places the buttons at the view's bottom-right and moves them to the
    // front, when all three exist; then updates as every control does.
    void Update() override;

    // Mouse input thread: a new preview form on the view's series.
    void OnPreview();
    // Mouse input thread: the import prompt for the series, while it exists.
    // The import button of either kind of tile calls this.
    static void OnImport(const std::weak_ptr<ImportDicomSeries>& shown);

    std::shared_ptr<ImagesView> GetImagesView() const;
    std::shared_ptr<PictureButton> GetPreviewButton() const;
    std::shared_ptr<PictureButton> GetImportButton() const;

private:
    mutable std::mutex partsLock;
    std::shared_ptr<ImagesView> imagesView;
    std::shared_ptr<PictureButton> buttonPreview;
    std::shared_ptr<PictureButton> buttonImport;
};

#pragma once
// The tile of a series of any other modality than CT, MR and PET (structure
// sets, plans, dose grids, reports...): the label "Description" with the
// series' Modality and, on a second line, its Series Description, and an
// import button with the button face over the tile's lower right corner.
// A series gone before the tile is made leaves an empty tile: no text, no
// button.
//
// Threads: as SeriesPreview; the deferred set-up is the render task
// "NonSeriesPreview::SetupControls".
#include <memory>
#include <mutex>

#include "import/studies/SeriesTile.h"

class Label;
class PictureButton;

class NonSeriesPreview : public SeriesTile {
public:
    // The tile with its text; Create also sets up the button.
    NonSeriesPreview(String name, std::weak_ptr<ImportDicomSeries> series);
    ~NonSeriesPreview() override;

    static std::shared_ptr<NonSeriesPreview> Create(String name, std::weak_ptr<ImportDicomSeries> series);

    // Makes and adds the import button, once.
    void SetupControls();
    // Places the button at the tile's own bottom-right and moves it to the
    // front, when it exists; then updates as every control does.
    void Update() override;

    std::shared_ptr<Label> GetDescription() const { return description; }
    std::shared_ptr<PictureButton> GetImportButton() const;

private:
    // Set in the constructor, before the tile is shared.
    std::shared_ptr<Label> description;
    mutable std::mutex partsLock;
    std::shared_ptr<PictureButton> buttonImport;
};

#pragma once
// What the two kinds of preview tile in a study's preview row share: a
// borderless panel of a fixed 256 x 256 that no layout resizes, the series
// it shows held weakly (the tree owns it; a tile never keeps a cleared
// series alive), and the import its button starts.
//
// Threads: a tile is made on whichever thread adds the series to the row;
// the series reference is set once there and only read afterwards.
#include <memory>

#include "gui/widgets/Panel.h"

class ImportDicomSeries;

class SeriesTile : public Panel {
public:
    static constexpr int Size = 256;
    static constexpr int ButtonSize = 16;
    static constexpr int PreviewPicture = 280;
    static constexpr int ImportPicture = 281;

    SeriesTile(String name, std::weak_ptr<ImportDicomSeries> series);
    ~SeriesTile() override;

    // Takes the position only: the tile keeps its own size.
    void SetBounds(int topValue, int leftValue, int widthValue, int heightValue) override;

    std::shared_ptr<ImportDicomSeries> GetSeries() const { return series.lock(); }

protected:
    const std::weak_ptr<ImportDicomSeries> series;
};

/*
 * Fixes the tile's size: a relayout may move it, but the width and height it asks for are dropped.
 */
#include "import/studies/SeriesTile.h"

#include "import/tree/ImportDicomSeries.h"

SeriesTile::SeriesTile(String tileName, std::weak_ptr<ImportDicomSeries> shown)
    : Panel(std::move(tileName), 0, 0, Size, Size), series(std::move(shown)) {
    drawBorder = false;
}

SeriesTile::~SeriesTile() = default;

void SeriesTile::SetBounds(int topValue, int leftValue, int, int) {
    Control::SetBounds(topValue, leftValue, width, height);
}

/*
 * Puts each access these methods make to the shared drawing under one lock, so an edit, a save and
 * a replacement cannot interleave.
 */
#include "anatomy/scene/BodyArea.h"

#include "foundation/logging/Log.h"

void BodyArea::SetDrawColor(Color color) {
    std::lock_guard hold(drawingLockA_);
    drawingA_.SetColor(color);
}

bool BodyArea::SaveDrawing(const String& path) {
    std::lock_guard hold(drawingLockA_);
    return drawingA_.Save(path);
}

void BodyArea::LoadDrawing(const String& path, bool merge) {
    const Grid grid = GetGrid();
    if (merge) {
        // A merge loads into the existing drawing in place, so the lock stays held while the file
        // is read.
        std::lock_guard hold(drawingLockA_);
        drawingA_.Load(path, GridWidth, GridHeight, grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness);
        return;
    }
    // The file is read outside the lock, so the frame keeps drawing the old
    // drawing meanwhile and then sees the new one whole.
    DrawMode loaded;
    loaded.Load(path, GridWidth, GridHeight, grid.voxelSizeX, grid.voxelSizeY, grid.sliceThickness);
    std::lock_guard hold(drawingLockA_);
    drawingA_ = loaded;
}

void BodyArea::ClearDrawing() {
    std::lock_guard hold(drawingLockA_);
    drawingA_.Clear();
}

void BodyArea::ResetDrawing(std::int32_t answer) {
    std::lock_guard hold(drawingLockA_);
    LogBegin("Reset Draw");
    // Only 1 and -1 replace the drawing with a fresh one; another answer, such as 0, just logs.
    if (answer == 1 || answer == -1) drawingA_ = DrawMode();
    LogEnd("Reset Draw");
}

DrawMode BodyArea::GetDrawing() const {
    std::lock_guard hold(drawingLockA_);
    return drawingA_;
}

// Runs the callback with the lock held, so a slow change holds up the other methods here.
void BodyArea::EditDrawing(const std::function<void(DrawMode&)>& change) {
    std::lock_guard hold(drawingLockA_);
    change(drawingA_);
}

#pragma once
// The deferred set-up of a preview tile. A tile's picture buttons (and the
// image view of a series tile) need a current OpenGL context to load their
// textures, but tiles are usually made on a worker: a folder scan, a storage
// server association, the archive's loading. There the set-up becomes a
// render task of its own (appended, never merged with another tile's), which
// holds the tile weakly and skips a tile destroyed before the main thread
// drains the queue.
#include <functional>
#include <memory>

#include "foundation/text/String.h"

// Runs `setup` now when the calling thread has a current context, else
// posts it as the render task `taskName`.
void RunNowOrPostSetup(std::function<void()> setup, const char* taskName);

// Runs `setup` on `tile` the same way; a deferred set-up is skipped when the
// tile is gone by then.
template <typename Tile>
void SetUpNowOrOnMainThread(const std::shared_ptr<Tile>& tile, const char* taskName,
                            std::function<void(Tile&)> setup) {
    const std::weak_ptr<Tile> weak = tile;
    RunNowOrPostSetup(
        [weak, setup = std::move(setup)] {
            if (const std::shared_ptr<Tile> held = weak.lock()) setup(*held);
        },
        taskName);
}

#pragma once
// The default phantom's Chest opened as the frame benchmarks need it: a
// window of the given size with the shader catalogue and the cross-section
// shaders, the body-area definitions read from the phantom's folder, the
// area set up from its definition with the chest series as its scan, and
// the archive's structures shown in it. Skips the benchmark and answers
// nothing when a step fails.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "anatomy/reference/BodyAreaDefinitions.h"
#include "anatomy/scene/BodyArea.h"
#include "anatomy/support/ArchiveStructures.h"
#include "anatomy/support/ChestSeries.h"
#include "foundation/files/File.h"
#include "gl/shaders/ShaderManager.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "support/BenchWindow.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace anatomybench {

constexpr std::int32_t kChest = 2;

struct ChestArea {
    BodyArea::Pointer area;
    std::shared_ptr<VolumeTexture> scans;
    int structures = 0;
};

// `withScan` runs once the area holds its scan, before the structures are
// shown (a benchmark gives the area its ray caster there).
inline std::optional<ChestArea> OpenChestArea(benchmark::State& state, const std::string& phantom, const char* window,
                                              int width, int height,
                                              const std::function<void(ChestArea&)>& withScan = {}) {
    if (!std::filesystem::exists(phantom + "/Viewer/Data/Y2.zip.tiny")) {
        state.SkipWithError(("no default phantom at " + phantom).c_str());
        return std::nullopt;
    }
    NeedBenchWindow(window, width, height);
    GL::ResizeWindow(width, height);
    GL::SelectViewportCell(0);
    if (!ShaderManager::LoadShaders()) {
        state.SkipWithError("the shader catalogue did not build");
        return std::nullopt;
    }
    Element::MakeCrossSectionShaders();
    const String saved = WorkingDirectory;
    WorkingDirectory = String(phantom);
    LoadBodyAreaDefinitions();
    WorkingDirectory = saved;

    ChestArea chest;
    chest.area = BodyArea::Make();
    chest.area->SetupFromDefinition(kChest);
    const BasicVolumeTexture::Pointer series = ReadChestSeries(phantom);
    if (!series) {
        state.SkipWithError("the chest series did not read");
        return std::nullopt;
    }
    chest.scans = std::make_shared<VolumeTexture>();
    chest.scans->AddVolume(series);
    chest.scans->Update();
    chest.area->SetScanVolumes(chest.scans);
    if (withScan) withScan(chest);
    ShowArchiveStructures(String(phantom + "/Viewer/Data/Y2.zip.tiny"), [&](Element* element) {
        ElementGroup::AddElement(&chest.area->GetAnatomicalStructures(), element, false);
        ++chest.structures;
    });
    return chest;
}

}  // namespace anatomybench

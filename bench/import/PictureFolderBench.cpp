// The "Image" tab listing a folder of 100 photographs (JPEG and PNG in turn,
// 0.3 to 12 megapixels): LoadFolder's task run as the OpenGL worker runs it,
// each file tested, its texture made, its thumbnail made, fenced and listed,
// until the panel with the last thumbnail has been drawn. The floor is
// SOIL_load_image of the same files, the decoding alone. Reports the time,
// its ratio to the floor ("vs_baseline", goal at least 1/1.5) and the
// texture memory the listed thumbnails hold (each keeps its picture's full
// size, as RGBA8 without mipmaps).
#include <benchmark/benchmark.h>
#include <GL/glew.h>
#include <SOIL/SOIL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/threads/TaskQueue.h"
#include "gl/view/Viewport.h"
#include "gui/groups/ControlGroup.h"
#include "gui/widgets/PictureControl.h"
#include "import/browser/ImageFilePreview.h"
#include "import/browser/ImageSelectionForm.h"
#include "support/BaselineRatio.h"
#include "support/BenchFont.h"
#include "support/BenchWindow.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int Pictures = 100;

const fs::path& PictureFolder() {
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / "velkora-picture-bench";
        int count = 0;
        if (fs::exists(root))
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root)) ++count;
        if (count != Pictures) {
            fs::remove_all(root);
            const std::string command = std::string(VELKORA_PYTHON) + " " + VELKORA_PICTURE_FIXTURES_SCRIPT +
                                        " --benchmark '" + root.string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return root;
    }();
    return folder;
}

std::vector<std::string> PictureFiles() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(PictureFolder())) files.push_back(entry.path().string());
    return files;
}

// Reads every file once so that both sides start from the page cache.
void WarmPageCache() {
    std::vector<char> buffer(1 << 20);
    for (const std::string& file : PictureFiles()) {
        std::ifstream in(file, std::ios::binary);
        while (in.read(buffer.data(), std::streamsize(buffer.size()))) {
        }
    }
}

void NeedContext() {
    platform::GLWindow* window = NeedBenchWindow("Picture folder", 1024, 768);
    if (!window->MakeRenderContextCurrent()) std::abort();
    NeedBenchFont("Picture folder");
}

// Runs what the OpenGL worker's queue holds on this thread, in order.
void RunWorkerTasks() {
    PostGLTask("Sentinel", [] {});
    for (;;) {
        NamedTask task = GLTaskQueue().Take();
        if (task.name == "Sentinel") return;
        task.body();
    }
}

void DrawPanel(ImageSelectionForm& panel) {
    glViewport(0, 0, 1024, 768);
    glClear(GL_COLOR_BUFFER_BIT);
    GL::SetProjection2D(1024, 768);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    panel.Update();
    panel.Draw();
    glFinish();
}

void BM_PictureFolder_SoilFloor(benchmark::State& state) {
    const std::vector<std::string> files = PictureFiles();
    WarmPageCache();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (const std::string& file : files) {
            int width = 0, height = 0, channels = 0;
            unsigned char* pixels = SOIL_load_image(file.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
            if (!pixels) state.SkipWithError("SOIL could not decode a picture");
            benchmark::DoNotOptimize(pixels);
            SOIL_free_image_data(pixels);
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    RecordBaseline("picture folder", 0, double(state.iterations()) / total);
}

void BM_PictureFolder_LoadFolderUntilDrawn(benchmark::State& state) {
    NeedContext();
    WarmPageCache();
    const auto panel = ImageSelectionForm::Create("ImageSelectionForm", 0, 0, 1024, 768);
    ImageSelectionFormSlot.Set(panel);
    double total = 0, textureBytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        panel->LoadFolder(String(PictureFolder().string()));
        RunWorkerTasks();
        DrawPanel(*panel);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        textureBytes = 0;
        for (const auto& preview : panel->GetPreviews()) {
            const auto [width, height] = preview->GetPicture()->GetPictureSize();
            textureBytes += 4.0 * double(width) * double(height);
        }
        if (panel->GetPreviews().size() != std::size_t(Pictures)) state.SkipWithError("not every picture listed");
        // Untimed: the thumbnails and their textures go before the next pass.
        panel->ClearFolder();
        RunWorkerTasks();
    }
    ImageSelectionFormSlot.Set(nullptr);
    state.counters["texture_MB"] = textureBytes / (1024.0 * 1024.0);
    ReportAgainstBaseline(state, "picture folder", 0, double(state.iterations()) / total);
}

}  // namespace

BENCHMARK(BM_PictureFolder_SoilFloor)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFolder_LoadFolderUntilDrawn)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

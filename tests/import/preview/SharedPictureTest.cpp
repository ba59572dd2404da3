// Previews of a series render on the main thread and on a thread holding the
// shared OpenGL context (as the OpenGL worker does) while the series loads
// on worker threads: every one of them uses the same DCMTK pictures. The
// volume equals a load of the same files without previews, and each view
// ends with the picture dcm2pnm makes of the image it shows. Under the
// sanitizer builds this is the check that the pictures are never used by
// two threads at once.
#include <itkImage.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "import/preview/ImagesView.h"
#include "import/preview/PreviewSupport.h"
#include "support/GLTestWindow.h"

using namespace previewtest;

namespace {

using FloatVolume = itk::Image<float, 3>;

constexpr int MinimumRenders = 24;

// The file of image `index` of the sorted CT series.
String CtSlice(std::int64_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "ct/slice%04d.dcm", int(index));
    return Fixture(name);
}

bool SameVoxels(const FloatVolume::Pointer& a, const FloatVolume::Pointer& b) {
    if (!a || !b) return false;
    if (a->GetLargestPossibleRegion() != b->GetLargestPossibleRegion()) return false;
    const std::size_t count = a->GetLargestPossibleRegion().GetNumberOfPixels();
    return std::equal(a->GetBufferPointer(), a->GetBufferPointer() + count, b->GetBufferPointer());
}

}  // namespace

TEST(SharedPicture, PreviewsRenderOnMainAndWorkerWhileTheSeriesLoads) {
    platform::GLWindow& window = testsupport::TestWindow();
    const FiledSeries reference = FileSeries("ct");
    const FloatVolume::Pointer expected = reference.series->LoadVolume();
    ASSERT_TRUE(expected);

    const FiledSeries filed = FileSeries("ct");
    const auto onMain = std::make_shared<ImagesView>("ImagePreview", 0, 0, 64, 64, false);
    const auto onWorker = std::make_shared<ImagesView>("ImagePreview", 0, 0, 64, 64, false);
    onMain->SetSeries(filed.series);

    std::atomic<bool> loaded{false};
    std::atomic<bool> workerRendered{false};
    FloatVolume::Pointer volume;
    std::thread loader([&] {
        volume = filed.series->LoadVolume();
        loaded = true;
    });
    std::thread worker([&] {
        if (!window.MakeBackgroundContextCurrent()) return;
        // Set up where there is a context, a preview renders at once.
        onWorker->SetSeries(filed.series);
        workerRendered = onWorker->HasTexture();
        for (int renders = 0; !loaded || renders < MinimumRenders; ++renders) {
            filed.series->SetCurrentImageIndex(std::size_t(renders) % 12);
            onWorker->RenderImage();
        }
        platform::GLWindow::ReleaseCurrentContext();
    });
    for (int renders = 0; !loaded || renders < MinimumRenders; ++renders) onMain->RenderImage();
    loader.join();
    worker.join();

    EXPECT_TRUE(workerRendered);
    EXPECT_TRUE(SameVoxels(volume, expected)) << "the load is the load without previews";
    onMain->RenderImage();
    for (const std::shared_ptr<ImagesView>& view : {onMain, onWorker}) {
        EXPECT_EQ(TextureBytes(*view), Dcm2pnm(CtSlice(view->GetDisplayedIndex()), "+Ww 40 400").bytes)
            << view->name << " at image " << view->GetDisplayedIndex();
    }
}

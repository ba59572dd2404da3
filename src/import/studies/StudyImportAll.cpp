// Import All: every image series of a study into an emptied scene, on the
// OpenGL worker, where the volume textures are made.
#include <itkImage.h>

#include "anatomy/scene/DataSynk.h"
#include "foundation/logging/Log.h"
#include "gl/window/ThreadContract.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/progress/ProgressBarForm.h"
#include "import/seriesimport/ImportedSeriesVolume.h"
#include "import/studies/StudySummary.h"
#include "import/seriesimport/ImportedScanPlacement.h"
#include "import/studies/StudyTaskParts.h"
#include "import/tree/ImportDicomStudy.h"
#include "volume/data/SeriesVolume.h"
#include "volume/set/VolumeTexture.h"

void StudySummary::ImportAllSeries(const std::shared_ptr<ImportDicomStudy>& study) {
    CHECK_CURRENT_CONTEXT();
    if (!study) return;
    const std::shared_ptr<DataSynk> synk = TheDataSynk.Get();
    const std::shared_ptr<VolumeTexture> volumes = synk ? synk->GetVolumeTexture() : nullptr;
    if (!volumes) return;
    // The scene is replaced whatever then loads.
    volumes->Clear(false);
    synk->ResetAlignments();

    const std::shared_ptr<ProgressBarForm> form = studytask::MakeProgressForm("LoadAllSeriesProgressBarForm");
    const ControlLifetime attached(GetLockedDocument(), form);
    form->Show(true);
    studytask::Say(*form, "Loading All Image Volumes...");
    for (const ImportDicomSeries::Pointer& series : study->GetSeries()) {
        const String name = ImportedVolumeName(*series);
        // Studies file their series in the folder's order: a structure set
        // or a plan filed first must not end the import of the images
        // after it. The click classified every series.
        if (!series->IsMonochrome()) {
            Log("Skipping series that is not a monochrome image: " + name);
            continue;
        }
        studytask::Say(*form, "Loading '" + name + "'...");
        std::shared_ptr<SeriesVolume> volume;
        {
            // Released at the end of this block: the voxels live on in the
            // volume alone.
            String notice;
            const SeriesVolume::FloatImagePointer image = series->LoadVolume(&notice);
            if (!image) {
                studytask::Tell("Error",
                                "Unable to load selected volume. Make sure the images are a properly formatted and "
                                "aligned dicom image series.");
                break;
            }
            studytask::Say(*form, "Processing '" + name + "'...");
            volume = MakeImportedVolume(*series, image);
            if (!notice.empty()) studytask::Tell("Missing Slices", notice);
        }
        if (volume) AddImportedVolume(volume, ImportMode::Append);
    }
}

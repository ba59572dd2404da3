/*
 * Keeps a row of tiles in step with one study. SetStudy empties the row, connects to the study's
 * new-series signal and then adds the series already there; both paths meet in AddSeries, which
 * drops repeats and picks the kind of tile by modality. The study pointer and the connection
 * change together under studyLock, which SetStudy releases before it clears or makes tiles.
 */
#include "import/studies/StudyInfo.h"

#include <string>

#include "import/dicom/DicomTag.h"
#include "import/studies/NonSeriesPreview.h"
#include "import/studies/SeriesPreview.h"
#include "import/studies/SeriesTile.h"
#include "import/studies/SubtreeKeeper.h"
#include "import/tree/ImportDicomSeries.h"
#include "import/tree/ImportDicomStudy.h"

std::atomic<std::int32_t> StudyInfo::previewCounter{1};

namespace {

bool ShowsAsImages(const String& modality) { return modality == "CT" || modality == "MR" || modality == "PT"; }

}  // namespace

StudyInfo::StudyInfo(String rowName, int topValue, int leftValue, int widthValue, int heightValue)
    : HorizontalControlGroup(std::move(rowName), topValue, leftValue, widthValue, heightValue) {
    drawBorder = false;
}

StudyInfo::~StudyInfo() {
    // Only the connection: the tiles go with the row, and a relayout here
    // could take DrawLock on a thread that holds ChildListLock.
    std::lock_guard hold(studyLock);
    seriesConnection.disconnect();
}

std::shared_ptr<StudyInfo> StudyInfo::Create(String rowName, int topValue, int leftValue, int widthValue,
                                             int heightValue, std::shared_ptr<ImportDicomStudy> shown) {
    auto row = std::make_shared<StudyInfo>(std::move(rowName), topValue, leftValue, widthValue, heightValue);
    // Left to Create because SetStudy calls shared_from_this, which cannot work inside the
    // constructor.
    row->SetStudy(shown);
    return row;
}

std::shared_ptr<ImportDicomStudy> StudyInfo::GetStudy() const {
    std::lock_guard hold(studyLock);
    return study;
}

void StudyInfo::SetStudy(const std::shared_ptr<ImportDicomStudy>& shown) {
    {
        std::lock_guard hold(studyLock);
        // A new row has no study, so an empty argument also counts as unchanged and returns here.
        if (shown == study) return;
    }
    AddSeries(nullptr);
    {
        std::lock_guard hold(studyLock);
        // Assigning over a signals2 connection does not disconnect it. Without this call the
        // previous study would go on appending its series to the row.
        if (shown) seriesConnection.disconnect();
        study = shown;
        if (shown) {
            const std::weak_ptr<StudyInfo> self = std::static_pointer_cast<StudyInfo>(shared_from_this());
            seriesConnection = shown->NewSeries.connect([self](const std::shared_ptr<ImportDicomSeries>& series) {
                if (const std::shared_ptr<StudyInfo> row = self.lock()) row->AddSeries(series);
            });
        }
    }
    // Connected before the copy is taken: a series filed in between comes
    // through both, and AddSeries drops the second.
    if (shown)
        for (const std::shared_ptr<ImportDicomSeries>& series : shown->GetSeries()) AddSeries(series);
    Relayout();
}

void StudyInfo::AddSeries(const std::shared_ptr<ImportDicomSeries>& series) {
    if (!series) {
        SubtreeKeeper keep(*this);
        ClearChildren();
        return;
    }
    // Compares series objects, not their tags. A tile whose series has been destroyed yields null,
    // and since the series is not null here, such a tile cannot match.
    for (const ControlPtr& child : CopyChildren())
        if (const auto tile = std::dynamic_pointer_cast<SeriesTile>(child); tile && tile->GetSeries() == series)
            return;
    // The number is drawn for image tiles too, so the text tiles' numbers can have gaps: with the
    // counter at 1, a CT series followed by a plan names the plan's tile "Description2".
    const std::int32_t number = previewCounter.fetch_add(1);
    std::shared_ptr<Control> tile;
    if (ShowsAsImages(series->GetTag(DicomTags::Modality)))
        tile = SeriesPreview::Create("SeriesPreview", series);
    else
        tile = NonSeriesPreview::Create("Description" + std::to_string(number), series);
    AddItem(tile);
}

#pragma once
// One row of series previews of one study: a tile per series, in the order
// the study lists them, and later series appended as the study announces
// them. CT, MR and PET series get an image tile (SeriesPreview, every one
// named "SeriesPreview"); any other modality, or a modality not spelled in
// capitals, gets a text tile named "Description" + a number from one
// process-wide counter, so two text tiles never share a name.
//
// Threads: the row is made on the thread that lists the study (a study
// form's task) and series arrive on the thread that files them (a folder
// scan, a storage server association, the archive reader); AddSeries takes
// no lock of its own and relies on the group's locked child lists. A tile
// is made before any lock is taken, since making one may post its set-up to
// the render task queue. The row follows its study weakly: the study's
// signal never keeps a removed row alive.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <boost/signals2/connection.hpp>

#include "gui/groups/ControlGroup.h"

class ImportDicomSeries;
class ImportDicomStudy;

class StudyInfo : public HorizontalControlGroup {
public:
    // The empty borderless row; Create also shows the study.
    StudyInfo(String name, int topValue, int leftValue, int widthValue, int heightValue);
    ~StudyInfo() override;

    static std::shared_ptr<StudyInfo> Create(String name, int topValue, int leftValue, int widthValue,
                                             int heightValue, std::shared_ptr<ImportDicomStudy> study);

    // Nothing for the study shown already. Otherwise empties the row, shows
    // the study's series and follows its new-series signal; an empty study
    // leaves the row empty and the previous study's connection in place
    // (its series are then still appended: the row shows what it follows).
    void SetStudy(const std::shared_ptr<ImportDicomStudy>& study);
    // Appends the series' tile; an empty series empties the row. A series
    // that has a tile in the row already (delivered by the signal and by the
    // list copy both) is not added twice.
    void AddSeries(const std::shared_ptr<ImportDicomSeries>& series);

    std::shared_ptr<ImportDicomStudy> GetStudy() const;

    // The number the next tile takes; starts at 1.
    static std::int32_t PeekPreviewNumber() { return previewCounter.load(); }

private:
    mutable std::mutex studyLock;
    std::shared_ptr<ImportDicomStudy> study;     // guarded by studyLock
    boost::signals2::connection seriesConnection;  // guarded by studyLock

    static std::atomic<std::int32_t> previewCounter;
};

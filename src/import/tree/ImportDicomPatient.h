#pragma once
// One patient of a directory, identified by the exact texts of Patient ID
// and Patient's Name: its studies and the attribute texts of its first file.
#include <atomic>
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"
#include "import/tree/DicomChildList.h"
#include "import/tree/DicomTagMap.h"
#include "import/tree/ImportDicomStudy.h"

class DicomDirectory;
struct FilableImage;

class ImportDicomPatient : public std::enable_shared_from_this<ImportDicomPatient> {
public:
    using Pointer = std::shared_ptr<ImportDicomPatient>;

    ImportDicomPatient();
    ~ImportDicomPatient();
    ImportDicomPatient(const ImportDicomPatient&) = delete;
    ImportDicomPatient& operator=(const ImportDicomPatient&) = delete;

    // Live patients over every tree of the program.
    static std::int64_t GetLiveCount();

    // Takes the patient attributes of the first file and files the file.
    void Initialise(const std::shared_ptr<DicomDirectory>& directory, const FilableImage& filable);
    // Files into the study of the file's Study Instance UID (the empty UID
    // too), made and announced when there is none.
    void AddFile(const FilableImage& filable);
    // Appends and announces the study unless one with its UID is there.
    void AddStudy(const ImportDicomStudy::Pointer& study);

    ImportDicomStudy::Pointer FindStudy(const String& uid) const;
    ImportDicomSeries::Pointer FindSeries(const String& uid) const;
    ImportDicomSeries::Pointer FindSeriesByKey(const String& key) const;

    // The stored text; empty for a tag not in the map.
    String GetTag(DicomTag tag) const;
    void SetTag(DicomTag tag, const String& text);

    std::size_t GetStudyCount() const;
    std::vector<ImportDicomStudy::Pointer> GetStudies() const;

    // "%Y-%m-%d %H:%M:%S" (UTC) for patients read from the archive, else empty.
    String GetArchiveDate() const;
    void SetArchiveDate(const String& date);

    std::shared_ptr<DicomDirectory> GetDirectory() const;
    // The parent of a patient made without a first file (the archive reader's).
    void SetDirectory(const std::shared_ptr<DicomDirectory>& parent);

    boost::signals2::signal<void(ImportDicomStudy::Pointer)> NewStudy;

private:
    mutable std::mutex parentLock;
    std::weak_ptr<DicomDirectory> directory;
    DicomTagMap tags;
    DicomChildList<ImportDicomStudy> studies;
    String archiveDate;

    static std::atomic<std::int64_t> liveCount;
};

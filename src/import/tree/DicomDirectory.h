#pragma once
// A tree of DICOM files: patients, their studies, series and images. Filled
// from any thread, one file at a time; every new node is announced through
// its parent's signal on the filing thread, after the parent's list lock is
// released, already holding its first file. Slots that touch controls or
// OpenGL hand that work to the render task queue themselves.
//
// Locks are recursive and taken parent first; lists are copied under their
// lock and walked without it. A missing node is made (its first file filed
// and classified, a decode) without the parent's list lock, so readers never
// wait for a decode; it is appended only when a search under the lock still
// finds none, so two threads filing the first files of one new patient,
// study or series end with one node.
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "import/tree/DicomChildList.h"
#include "import/tree/FilableImage.h"
#include "import/tree/ImportDicomPatient.h"

class DcmDataset;

// What the patient browser's title shows, over every tree of the program.
struct DicomRecordCounts {
    std::int64_t patients = 0;
    std::int64_t studies = 0;
    std::int64_t series = 0;
    std::int64_t images = 0;
};
DicomRecordCounts GetDicomRecordCounts();

class DicomDirectory : public std::enable_shared_from_this<DicomDirectory> {
public:
    using Pointer = std::shared_ptr<DicomDirectory>;

    // Enters the private dictionary entries (once per process).
    DicomDirectory();
    DicomDirectory(const DicomDirectory&) = delete;
    DicomDirectory& operator=(const DicomDirectory&) = delete;

    // Files one parsed data set read from `path` into the patient of its
    // Patient ID and Patient's Name, made and announced when there is none.
    // Callers parse with a short maximum read length, so long values stay on
    // disk until used, and file only data sets with a SOP Instance UID.
    void AddFile(const std::shared_ptr<DcmDataset>& dataset, const String& path);
    // The same for a file made ready to file, perhaps on another thread.
    void AddFile(const FilableImage& filable);
    // Appends and announces a patient; no check for a twin.
    void AddPatient(const ImportDicomPatient::Pointer& patient);

    std::vector<ImportDicomPatient::Pointer> GetPatients() const;
    std::size_t GetPatientCount() const;
    // The first patient whose Patient ID and Patient's Name texts are exactly these.
    ImportDicomPatient::Pointer FindPatient(const String& id, const String& name) const;
    // The first series, patients and studies in list order, with this UID or key.
    ImportDicomSeries::Pointer FindSeries(const String& uid) const;
    ImportDicomSeries::Pointer FindSeriesByKey(const String& key) const;

    // Reads one index document of the local archive below `folder` into the
    // tree; true when it was read to its end (import/archive/).
    bool LoadArchiveIndex(const String& folder, const String& indexPath);

    // Drops every patient; no signal.
    void Clear();

    boost::signals2::signal<void(ImportDicomPatient::Pointer)> NewPatient;

private:
    void FileInPatient(const FilableImage& filable);
    // Files an archive study under its patient: `made` joins the list unless
    // a patient of its identity is there already (perhaps just added by
    // another reader), in which case the study moves to that one. One hold
    // of the list lock decides, so one identity stays one patient.
    void AddArchivePatient(const ImportDicomPatient::Pointer& made, const ImportDicomStudy::Pointer& study);

    DicomChildList<ImportDicomPatient> patients;
};

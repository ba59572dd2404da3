#pragma once
// One study of a patient: its series and the attribute texts of its first
// file. The list lock is taken before any lock of a series.
#include <boost/signals2/signal.hpp>
#include <cstddef>
#include <memory>
#include <vector>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"
#include "import/tree/DicomChildList.h"
#include "import/tree/DicomNodeRegistry.h"
#include "import/tree/DicomTagMap.h"
#include "import/tree/ImportDicomSeries.h"

class ImportDicomPatient;
struct FilableImage;

class ImportDicomStudy : public std::enable_shared_from_this<ImportDicomStudy> {
public:
    using Pointer = std::shared_ptr<ImportDicomStudy>;

    ImportDicomStudy() = default;
    ~ImportDicomStudy();
    ImportDicomStudy(const ImportDicomStudy&) = delete;
    ImportDicomStudy& operator=(const ImportDicomStudy&) = delete;

    // Study Instance UID to study, over every tree; the empty UID counts too.
    static DicomNodeRegistry<ImportDicomStudy>& Registry();

    // Takes the study attributes of the first file, registers the study and
    // files the file.
    void Initialise(const std::shared_ptr<ImportDicomPatient>& patient, const FilableImage& filable);
    // Files into the series of the file's Series Instance UID, made (and
    // announced, then the study classified) when there is none.
    void AddFile(const FilableImage& filable);
    // Appends and announces the series unless one with its UID is there.
    void AddSeries(const ImportDicomSeries::Pointer& series);

    ImportDicomSeries::Pointer FindSeries(const String& uid) const;
    ImportDicomSeries::Pointer FindSeriesByKey(const String& key) const;
    // Classifies every series.
    void Classify();

    // The stored text; empty for a tag not in the map.
    String GetTag(DicomTag tag) const;
    void SetTag(DicomTag tag, const String& text);

    std::size_t GetSeriesCount() const;
    std::vector<ImportDicomSeries::Pointer> GetSeries() const;

    std::shared_ptr<ImportDicomPatient> GetPatient() const;
    // The parent of a study made without a first file (the archive reader's).
    void SetPatient(const std::shared_ptr<ImportDicomPatient>& parent);

    // Gives every image of the study a new patient ID and name and removes
    // what identifies the patient, one new UID per original throughout the
    // study (import/archive/).
    void Anonymise(const String& id, const String& name);
    // Writes the study into the local archive below `folder`: one DICOM file
    // per image and the index document. Answers the index's file name, or
    // the empty text when the patient is gone or a file cannot be written
    // (import/archive/).
    String Archive(const String& folder, const String& id, const String& name);

    boost::signals2::signal<void(ImportDicomSeries::Pointer)> NewSeries;

private:
    mutable std::mutex parentLock;
    std::weak_ptr<ImportDicomPatient> patient;
    DicomTagMap tags;
    DicomChildList<ImportDicomSeries> series;
};

/*
 * Builds small CT studies on disk and files them into a directory tree that the archive tests can
 * work on. WriteStudy turns a list of image counts into one folder per series, has WriteImage save
 * each file from an ImageSpec, then reads the files back and adds them to a new directory in the
 * order written. On request the first image also carries the elements listed by
 * IdentifyingElements, filled in through Put. Pixels gives the values an image was written with,
 * and Listing shows which files and folders exist below a root, so results can be compared with
 * what went in.
 */
#pragma once
// Small DICOM studies written by DCMTK for the archive tests: any Study
// Instance UID, series of a few 4x4 images, and the identifying elements
// anonymisation must deal with.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "../support/DicomFixtures.h"

namespace archivetest {

namespace fs = std::filesystem;

// Every element anonymisation replaces or deletes at the top level.
inline const std::vector<DcmTagKey>& IdentifyingElements() {
    // Built once, on the first call, and shared by reference from then on. WriteImage walks this
    // list to fill the elements in, so a key added here is also written to identifying images.
    static const std::vector<DcmTagKey> keys = {
        {0x0010, 0x0010}, {0x0010, 0x0020}, {0x0010, 0x1005}, {0x0010, 0x0030}, {0x0010, 0x0032}, {0x0010, 0x1020},
        {0x0010, 0x1030}, {0x0010, 0x2180}, {0x0010, 0x1001}, {0x0010, 0x21B0}, {0x0008, 0x1080}, {0x0038, 0x0020},
        {0x0038, 0x0021}, {0x0010, 0x4000}, {0x0008, 0x0081}, {0x0008, 0x1040}, {0x0008, 0x0090}, {0x0008, 0x0092},
        {0x0008, 0x0094}, {0x0008, 0x1050}, {0x0008, 0x1060}, {0x0008, 0x1048}, {0x0008, 0x0014}, {0x0008, 0x1010},
        {0x0008, 0x1070}, {0x0008, 0x1155}, {0x0008, 0x2111}, {0x0018, 0x1000}, {0x0010, 0x1000}, {0x0010, 0x1002},
        {0x0010, 0x1040}, {0x0010, 0x2154}, {0x0010, 0x1060}, {0x0010, 0x1090}};
    return keys;
}

// The member order matters: WriteStudy fills this struct with a braced list by position.
struct ImageSpec {
    std::string studyUid;
    std::string seriesUid;
    int instance = 1;
    bool withPatientId = true;
    // All 34 identifying elements, a Referenced Patient Sequence carrying a
    // name and ID, and a Referenced Image Sequence with a SOP Instance UID.
    bool identifying = false;
};

inline void Put(DcmItem& item, const DcmTagKey& key, const std::string& text) {
    if (key == DcmTagKey(0x0010, 0x1002)) {
        DcmItem* nested = nullptr;
        // This key is a sequence and cannot hold plain text, so the value goes into a nested item
        // instead and the text passed in is not used. The -2 tells DCMTK to append a new item.
        item.findOrCreateSequenceItem(key, nested, -2);
        if (nested) nested->putAndInsertString(DCM_PatientID, "OTHER-ID");
        return;
    }
    item.putAndInsertString(DcmTag(key), text.c_str());
}

// The pixel values of an image: a ramp offset by the instance number.
inline std::vector<std::uint16_t> Pixels(int instance) {
    std::vector<std::uint16_t> values(16);
    // Image 2 holds 200 to 215, so images with different instance numbers can be told apart by
    // their pixels. Values stay within 16 bits up to instance 655.
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::uint16_t(100 * instance + i);
    return values;
}

inline void WriteImage(const fs::path& path, const ImageSpec& spec) {
    DcmFileFormat file;
    DcmDataset& data = *file.getDataset();
    // The UID depends on study, series and instance, so images of one series share the hashed part
    // and differ in the last number. The hash is specific to the standard library, so a test
    // should not expect a fixed UID.
    const std::string sop = "1.2.826.0.1.3680043.10.1447.99." + std::to_string(std::hash<std::string>{}(
                                                                      spec.seriesUid + spec.studyUid) % 100000) +
                            "." + std::to_string(spec.instance);
    data.putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
    data.putAndInsertString(DCM_SOPInstanceUID, sop.c_str());
    data.putAndInsertString(DCM_StudyInstanceUID, spec.studyUid.c_str());
    data.putAndInsertString(DCM_SeriesInstanceUID, spec.seriesUid.c_str());
    data.putAndInsertString(DCM_PatientName, "Source^Patient");
    if (spec.withPatientId) data.putAndInsertString(DCM_PatientID, "SRC-1");
    data.putAndInsertString(DCM_PatientSex, "F");
    data.putAndInsertString(DCM_PatientAge, "042Y");
    data.putAndInsertString(DCM_StudyDate, "20240102");
    data.putAndInsertString(DCM_StudyDescription, "Head");
    data.putAndInsertString(DCM_InstitutionName, "Kept Hospital");
    data.putAndInsertString(DCM_Modality, "CT");
    // The series number is the last part of the series UID: one ending in ".98.2" gives "2". A UID
    // without a dot is used whole, because npos + 1 wraps to 0.
    data.putAndInsertString(DCM_SeriesNumber, spec.seriesUid.substr(spec.seriesUid.rfind('.') + 1).c_str());
    data.putAndInsertString(DCM_InstanceNumber, std::to_string(spec.instance).c_str());
    // The backslash separates DICOM values. The instance number becomes the z position, so the
    // slices lie 1 mm apart in instance order.
    data.putAndInsertString(DCM_ImagePositionPatient, ("0\\0\\" + std::to_string(spec.instance)).c_str());
    data.putAndInsertString(DCM_ImageOrientationPatient, "1\\0\\0\\0\\1\\0");
    data.putAndInsertString(DCM_PixelSpacing, "1\\1");
    data.putAndInsertUint16(DCM_Rows, 4);
    data.putAndInsertUint16(DCM_Columns, 4);
    data.putAndInsertUint16(DCM_BitsAllocated, 16);
    data.putAndInsertUint16(DCM_BitsStored, 16);
    data.putAndInsertUint16(DCM_HighBit, 15);
    data.putAndInsertUint16(DCM_PixelRepresentation, 0);
    data.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    data.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    const std::vector<std::uint16_t> pixels = Pixels(spec.instance);
    data.putAndInsertUint16Array(DCM_PixelData, pixels.data(), unsigned(pixels.size()));
    if (spec.identifying) {
        // Name and ID are left out because they were dealt with above; writing the ID here would
        // undo withPatientId = false. The other 32 keys all get the same text, which is also well
        // formed as a UID.
        for (const DcmTagKey& key : IdentifyingElements())
            if (key != DCM_PatientName && key != DCM_PatientID) Put(data, key, "1.2.3.4");
        DcmItem* patient = nullptr;
        // The nested name and ID differ from the top-level ones, so a test can tell which level a
        // leftover value came from.
        data.findOrCreateSequenceItem(DCM_ReferencedPatientSequence, patient, -2);
        patient->putAndInsertString(DCM_PatientName, "Nested^Name");
        patient->putAndInsertString(DCM_PatientID, "NESTED-ID");
        patient->putAndInsertString(DCM_PatientBirthDate, "19700101");
        DcmItem* reference = nullptr;
        data.findOrCreateSequenceItem(DCM_ReferencedImageSequence, reference, -2);
        reference->putAndInsertString(DCM_ReferencedSOPClassUID, "1.2.840.10008.5.1.4.1.1.2");
        reference->putAndInsertString(DCM_ReferencedSOPInstanceUID, "1.2.3.4.5.6");
    }
    // The series folder is made with its first image; later images find it there, which is not an
    // error.
    fs::create_directories(path.parent_path());
    const OFCondition status = file.saveFile(path.string().c_str(), EXS_LittleEndianExplicit);
    EXPECT_TRUE(status.good()) << status.text();
}

// Writes series of `counts[i]` images of one study below `folder` and files
// them into a new directory in that order.
inline DicomDirectory::Pointer WriteStudy(const fs::path& folder, const std::string& studyUid,
                                          const std::vector<int>& counts, bool identifying = false,
                                          bool withPatientId = true) {
    std::vector<String> files;
    for (std::size_t s = 0; s < counts.size(); ++s)
        for (int i = 1; i <= counts[s]; ++i) {
            // Counts of {2, 1} give s1/1.dcm, s1/2.dcm and s2/1.dcm. A count of 0 writes nothing
            // and leaves no folder, yet the next series keeps its own number.
            const fs::path path = folder / ("s" + std::to_string(s + 1)) / (std::to_string(i) + ".dcm");
            // Only the first image of the first series is identifying, even when the flag is set
            // for the study.
            WriteImage(path, {studyUid, "1.2.826.0.1.3680043.10.1447.98." + std::to_string(s + 1), i,
                              withPatientId, identifying && s == 0 && i == 1});
            files.push_back(String(path.string()));
        }
    // Filed past the scan's UID rule: the archive defends itself also
    // against a tree holding a study UID that is no UID.
    const DicomDirectory::Pointer directory = importtest::NewDirectory();
    for (const String& file : files) {
        const DicomFileRead read = ReadFilableDataset(file, FilingReadLength);
        // A file that cannot be read marks the test as failed but does not stop it; that file is
        // skipped and the rest are still filed.
        EXPECT_TRUE(read.dataset) << file;
        if (read.dataset) directory->AddFile(read.dataset, file);
    }
    return directory;
}

// Every file and folder below `root`, relative, with forward slashes.
inline std::set<std::string> Listing(const fs::path& root) {
    // A set keeps the entries sorted, so comparisons do not depend on the order in which the file
    // system returns them.
    std::set<std::string> entries;
    // A root that was never created counts as empty; the iterator below would throw on it.
    if (!fs::exists(root)) return entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        entries.insert(fs::relative(entry.path(), root).generic_string());
    return entries;
}

}  // namespace archivetest

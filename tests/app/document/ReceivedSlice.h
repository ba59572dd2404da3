#pragma once
// CT slices of 2 x 2 pixels for the tests of received files, written with
// DCMTK as a storage peer would send them.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace documenttest {

namespace fs = std::filesystem;

inline const std::string Root = "1.2.826.0.1.3680043.10.1447.77";

struct Slice {
    std::string patientId;
    std::string series;
    int instance;
};

inline std::string SopInstanceOf(const Slice& slice) { return Root + ".3." + slice.series + "." + std::to_string(slice.instance); }
inline std::string SeriesUidOf(const Slice& slice) { return Root + ".2." + slice.series; }
// A UID holds digits and dots only: each other character of the patient ID
// stands as its character code.
inline std::string StudyUidOf(const Slice& slice) {
    std::string uid = Root + ".1.";
    for (const unsigned char c : slice.patientId) uid += (c >= '0' && c <= '9') ? std::string(1, char(c)) : std::to_string(c);
    return uid;
}

// A CT slice of 2 x 2 pixels; `edit` changes its data set before it is written.
inline fs::path WriteSlice(const fs::path& path, const Slice& slice,
                    const std::function<void(DcmDataset&)>& edit = {}) {
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    dataset.putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    dataset.putAndInsertString(DCM_SOPInstanceUID, SopInstanceOf(slice).c_str());
    dataset.putAndInsertString(DCM_PatientID, slice.patientId.c_str());
    dataset.putAndInsertString(DCM_PatientName, ("Received^" + slice.patientId).c_str());
    dataset.putAndInsertString(DCM_StudyInstanceUID, StudyUidOf(slice).c_str());
    dataset.putAndInsertString(DCM_SeriesInstanceUID, SeriesUidOf(slice).c_str());
    dataset.putAndInsertString(DCM_Modality, "CT");
    dataset.putAndInsertString(DCM_InstanceNumber, std::to_string(slice.instance).c_str());
    dataset.putAndInsertUint16(DCM_Rows, 2);
    dataset.putAndInsertUint16(DCM_Columns, 2);
    dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
    dataset.putAndInsertUint16(DCM_BitsStored, 16);
    dataset.putAndInsertUint16(DCM_HighBit, 15);
    dataset.putAndInsertUint16(DCM_PixelRepresentation, 0);
    dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
    dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
    const Uint16 pixels[4] = {1, 2, 3, Uint16(slice.instance)};
    dataset.putAndInsertUint16Array(DCM_PixelData, pixels, 4);
    if (edit) edit(dataset);
    fs::create_directories(path.parent_path());
    EXPECT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good()) << path;
    return path;
}

}  // namespace documenttest

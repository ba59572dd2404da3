// Which files are filed: DICOM files whose SOP Instance UID is not empty,
// told without reading a UID that was left on disk.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>

#include "import/scan/DicomFileFiling.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

TEST(FilableDataset, LongSopInstanceUidCountsWithoutBeingRead) {
    // The UID is 36 characters, the read length 16.
    const std::shared_ptr<DcmDataset> dataset = ReadFilableDataset(Fixture("ct/slice0000.dcm"), 16).dataset;
    ASSERT_TRUE(dataset);
    DcmElement* uid = nullptr;
    ASSERT_TRUE(dataset->findAndGetElement(DCM_SOPInstanceUID, uid).good());
    EXPECT_FALSE(uid->valueLoaded());
}

TEST(FilableDataset, ShortSopInstanceUidIsReadWithTheFile) {
    EXPECT_TRUE(ReadFilableDataset(Fixture("ct/slice0000.dcm"), 64).dataset);
}

TEST(FilableDataset, FilesWithoutAUidOrNotDicomAreRefused) {
    for (const char* file : {"filing/skipped/empty-sop.dcm", "filing/skipped/not-dicom.txt",
                             "bodyarea/Viewer/Scans/7/no-sop-instance-uid.dcm",
                             "bodyarea/Viewer/Scans/7/SeriesInstanceUID.xml", "no-such-file.dcm"})
        for (const std::uint32_t readLength : {16u, 32u})
            EXPECT_FALSE(ReadFilableDataset(Fixture(file), readLength).dataset) << file << " " << readLength;
}

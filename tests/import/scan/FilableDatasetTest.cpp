// Which files are filed: DICOM files whose SOP Instance UID is not empty,
// told without reading a UID that was left on disk.
#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <gtest/gtest.h>

#include <utility>

#include "import/scan/DicomFileFiling.h"
#include "import/support/DicomFixtures.h"

using namespace importtest;

// The UID is 36 characters: left on disk below that read length, read with
// the file above it; the file is filed either way.
TEST(FilableDataset, SopInstanceUidCountsWhetherReadOrLeftOnDisk) {
    for (const auto& [readLength, uidRead] : {std::pair{16u, false}, std::pair{64u, true}}) {
        const std::shared_ptr<DcmDataset> dataset = ReadFilableDataset(Fixture("ct/slice0000.dcm"), readLength).dataset;
        ASSERT_TRUE(dataset) << readLength;
        DcmElement* uid = nullptr;
        ASSERT_TRUE(dataset->findAndGetElement(DCM_SOPInstanceUID, uid).good()) << readLength;
        EXPECT_EQ(uid->valueLoaded(), uidRead) << readLength;
    }
}

TEST(FilableDataset, FilesWithoutAUidOrNotDicomAreRefused) {
    for (const char* file : {"filing/skipped/empty-sop.dcm", "filing/skipped/not-dicom.txt",
                             "bodyarea/Viewer/Scans/7/no-sop-instance-uid.dcm",
                             "bodyarea/Viewer/Scans/7/SeriesInstanceUID.xml", "no-such-file.dcm"})
        for (const std::uint32_t readLength : {16u, 32u})
            EXPECT_FALSE(ReadFilableDataset(Fixture(file), readLength).dataset) << file << " " << readLength;
}

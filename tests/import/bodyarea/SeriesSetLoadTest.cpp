// Loading a body area's scan series: from the DICOM files of the scans
// folder, from the cache it writes, from the cache shipped beside the scans,
// and every way a load fails.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/codec/Hash.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/forms/MessageBoxForm.h"
#include "import/bodyarea/SeriesSet.h"
#include "import/support/ScansFolders.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/VolumeCacheTool.h"
#include "volume/data/DeferredCacheWrite.h"

using namespace importtest;

namespace {

// The content hash of area 7's converted series. Masks and alignments are
// stored under it: a change here orphans every user's files.
const std::string Area7Hash = "ABAEBE4A774176C2B7CD2D80F1FE2D14D214FEBC";

// The folder that was searched follows straight after this prefix, in the message box and in the
// log, so the trailing space counts.
const std::string NotFoundText = "There was no Series matching the requested Series Instance UID found in: ";
const std::string ErrorText =
    "Unable to load selected volume. Make sure the images are a properly formatted and aligned dicom image series.";

// A load with the program's message box in place, watching what it shows.
class SeriesSetLoad : public testing::Test {
protected:
    // Each test gets a new form, so a message left showing by an earlier test cannot satisfy or
    // break MessageShown in this one.
    void SetUp() override { TheMessageBoxForm = std::make_shared<MessageBoxForm>(); }
    void TearDown() override { TheMessageBoxForm.reset(); }

    // Dereferences the form, so it may be called only while one is in place. The test that takes
    // the form away reads the log instead.
    static bool MessageShown() { return TheMessageBoxForm->IsShown(); }

    // Loaded, and the cache written as the program writes it after its
    // first frame (or at its end).
    static SeriesSet::Pointer Loaded(const String& id, bool expected = true) {
        // Load needs an object owned by a shared_ptr and throws std::bad_weak_ptr otherwise, as
        // the last test of the fixture checks.
        auto set = std::make_shared<SeriesSet>();
        EXPECT_EQ(set->Load(ScansWorkingDirectory::ScansText(), id), expected) << id;
        // Load returns before its cache is on disk. Without this wait, a test that looks for the
        // file, or loads the series a second time, could run ahead of the write.
        WaitForVolumeCacheWrites();
        return set;
    }

    static std::vector<float> Voxels(const SeriesSet& set) { return {set.voxels.begin(), set.voxels.end()}; }

    static fs::path ImagesCache(const String& uid) {
        // The file is named by the SHA-1 of the UID, 40 hex digits whatever the UID's length. The
        // folder comes from WorkingDirectory at the moment of the call, so the path is right only
        // while the test's working directory is set.
        return fs::path(std::string(WorkingDirectory)) / "Images" / ("Series." + Sha1Hex(uid) + ".set");
    }

    // As a member it is set up before SetUp runs and taken down after TearDown. gtest builds a new
    // fixture object for each test, so a test has to make for itself any cache it wants to find.
    ScansWorkingDirectory work;
};

}  // namespace

// The first load, with no cache anywhere: "7" is taken as an area number, the area's folder gives
// the UID, and the walk finds the series with that UID.
TEST_F(SeriesSetLoad, AreaSevenConvertsItsDicomSeries) {
    testsupport::LogCapture log;
    const SeriesSet::Pointer set = Loaded("7");

    EXPECT_STREQ(set->name.c_str(), "Series");
    EXPECT_EQ(set->dimensions, glm::ivec3(Area7Columns, Area7Rows, Area7Slices));
    EXPECT_EQ(set->spacing, glm::dvec3(0.75, 0.5, 5.0));
    EXPECT_EQ(Voxels(*set), Area7Fractions());
    EXPECT_EQ(set->lowerThreshold.load(), 0.15f);
    EXPECT_EQ(set->upperThreshold.load(), 1.0f);
    // The range is in the scan's own values while the voxels are fractions of 255: a scan value of
    // 51 is stored as 0.2, and 1.0 stands for 255.
    EXPECT_EQ(set->dataMinimum, 0.0);
    EXPECT_EQ(set->dataMaximum, 255.0);
    EXPECT_EQ(set->levelCount, 256);
    EXPECT_EQ(set->pixelType, unsigned(GL_FLOAT));
    EXPECT_EQ(set->pixelFormat, unsigned(GL_RED));
    EXPECT_EQ(set->internalFormat, unsigned(GL_R32F));
    EXPECT_EQ(set->transferFunction.GetWindowMinimum(), 0.0f);
    EXPECT_EQ(set->transferFunction.GetWindowMaximum(), 1.0f);
    EXPECT_EQ(std::string(set->GetKeptHash()), Area7Hash);

    // The series' origin and direction are not taken over.
    const SeriesSet fresh;
    // Compared with an untouched set instead of fixed numbers, so the check holds whatever
    // placement a new set starts with.
    EXPECT_EQ(set->GetFixedMatrix(), fresh.GetFixedMatrix());
    EXPECT_EQ(set->GetOrigin(), fresh.GetOrigin());

    // The two log checks tell which way the load went: the UID was read from the area's folder,
    // and the voxels did not come from the cache below Images.
    EXPECT_TRUE(log.HasMessage("Series Instance UID: " + std::string(Area7Uid)));
    EXPECT_FALSE(log.HasMessage("Loaded the series from a set file"));
    EXPECT_FALSE(MessageShown());
}

TEST_F(SeriesSetLoad, ConvertedSeriesIsCachedBelowImages) {
    Loaded("7");
    const fs::path cache = ImagesCache(Area7Uid);
    ASSERT_TRUE(fs::exists(cache));
    EXPECT_FALSE(fs::exists(work.Scans("Series." + Sha1Hex(Area7Uid) + ".set"))) << "the scans' cache is only read";

    // The helper gives each field back as text, so counts compare as strings and the doubles go
    // through HexDoubles first.
    std::map<std::string, std::string> fields = testsupport::HelperRead(cache.string());
    // The cache is written before the volume takes the name "Series": it
    // keeps the UID the conversion named it after.
    EXPECT_EQ(fields["name"], testsupport::Hex(Area7Uid.data(), Area7Uid.size()));
    EXPECT_EQ(fields["hash"], Area7Hash);
    EXPECT_EQ(fields["dims"], "12 10 5");
    EXPECT_EQ(testsupport::HexDoubles(fields["spacing"]), (std::vector<double>{0.75, 0.5, 5.0}));
    const std::vector<float> fractions = Area7Fractions();
    // Compares the raw bytes as hex, so every float must match to the last bit, with no tolerance:
    // 12 x 10 x 5 voxels are 600 floats, 2400 bytes or 4800 digits.
    EXPECT_EQ(fields["voxels"], testsupport::Hex(fractions.data(), fractions.size() * sizeof(float)));
    EXPECT_EQ(fields["formats"], std::to_string(GL_FLOAT) + " " + std::to_string(GL_RED) + " " +
                                     std::to_string(GL_R32F));
    EXPECT_EQ(fields["levels"], "256");
    EXPECT_EQ(testsupport::HexDoubles(fields["range"]), (std::vector<double>{0.0, 255.0}));
}

TEST_F(SeriesSetLoad, TheConvertedSeriesCacheIsWrittenAfterTheNextFrameNotBeforeTheLoadReturns) {
    auto set = std::make_shared<SeriesSet>();
    // Load is called directly here. Loaded waits for the write, which would hide whether the file
    // was there too early.
    ASSERT_TRUE(set->Load(ScansWorkingDirectory::ScansText(), "7"));
    const fs::path cache = ImagesCache(Area7Uid);
    EXPECT_FALSE(fs::exists(cache)) << "the load does not wait for the cache";
    // What a frame's GUI draw does: run the waiting render tasks, one of
    // which hands the write to a thread of its own.
    RenderTaskQueue::RunAll();
    // RunAll has only handed the write over, so the file may be missing or incomplete until this
    // wait returns.
    WaitForVolumeCacheWrites();
    ASSERT_TRUE(fs::exists(cache));
    std::map<std::string, std::string> fields = testsupport::HelperRead(cache.string());
    EXPECT_EQ(fields["name"], testsupport::Hex(Area7Uid.data(), Area7Uid.size())) << "as loaded, not as renamed";
    const std::vector<float> fractions = Area7Fractions();
    EXPECT_EQ(fields["voxels"], testsupport::Hex(fractions.data(), fractions.size() * sizeof(float)));
}

TEST_F(SeriesSetLoad, SecondLoadReadsTheImagesCache) {
    const SeriesSet::Pointer first = Loaded("7");
    // With the DICOM files gone, the second load can succeed only from the cache the first one
    // wrote.
    work.RemoveArea7DicomFiles();
    testsupport::LogCapture log;
    const SeriesSet::Pointer second = Loaded("7");
    EXPECT_TRUE(log.HasMessage("Loaded the series from a set file"));
    EXPECT_STREQ(second->name.c_str(), "Series");
    EXPECT_EQ(Voxels(*second), Voxels(*first));
    EXPECT_EQ(second->dimensions, first->dimensions);
    EXPECT_EQ(second->spacing, first->spacing);
    // Level count, range and hash have to come back from the file too, since there is no
    // conversion in this load to set them.
    EXPECT_EQ(second->levelCount, 256);
    EXPECT_EQ(second->dataMaximum, 255.0);
    EXPECT_EQ(std::string(second->GetKeptHash()), Area7Hash);
}

TEST_F(SeriesSetLoad, CacheBesideTheScansWinsSilently) {
    Loaded("7");
    ASSERT_TRUE(fs::exists(ImagesCache(Area7Uid)));
    const std::string shipped = work.Scans("Series." + Sha1Hex(Area7Uid) + ".set").string();
    // Everything in the shipped cache differs from area 7's real series, two voxels instead of 600
    // for one, so the values below tell which source was read while both caches exist.
    testsupport::HelperWrite(shipped, R"({"name": "Shipped", "hash": "00112233445566778899AABBCCDDEEFF00112233",
        "dims": [2, 1, 1], "spacing": [1.5, 2.5, 3.5], "voxels": [0.25, 0.75], "levels": 256, "max": 255.0})");

    testsupport::LogCapture log;
    const SeriesSet::Pointer set = Loaded("7");
    // This message belongs to the cache below Images; a load from beside the scans does not log
    // it.
    EXPECT_FALSE(log.HasMessage("Loaded the series from a set file"));
    EXPECT_EQ(Voxels(*set), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(set->spacing, glm::dvec3(1.5, 2.5, 3.5));
    EXPECT_STREQ(set->name.c_str(), "Series");
    // The hash is taken as the file states it and not worked out again from the two voxels. The
    // name "Shipped", in contrast, gives way to "Series".
    EXPECT_STREQ(set->GetKeptHash().c_str(), "00112233445566778899AABBCCDDEEFF00112233");
}

// A shipped cache of a few hundred bytes whose block claims 4 GiB of voxels
// is refused before anything of that size is allocated, and the series
// loads from its DICOM files instead, in a process that could not have the
// 4 GiB.
TEST_F(SeriesSetLoad, CacheClaimingMoreThanItsBytesHoldFallsBackToTheDicomFiles) {
    const std::string shipped = work.Scans("Series." + Sha1Hex(Area7Uid) + ".set").string();
    // The claimed sizes agree with each other: 1024 x 1024 x 1023 voxels of 4 bytes are 4290772992
    // bytes, just below 2^32. What gives the file away is the block, whose 80 hex digits make only
    // 40 bytes.
    testsupport::HelperWrite(shipped, R"({"name": "Huge", "hash": "00112233445566778899AABBCCDDEEFF00112233",
        "dims": [1024, 1024, 1023], "voxels": [0.0], "block": "raw", "block_hex": ")" + std::string(80, '7') +
                                          R"(", "compressed_size": 40, "uncompressed_size": 4290772992})");
    ASSERT_LT(fs::file_size(shipped), 400u);
    // Copied here and set again inside the child, so that the load there works in this test's
    // folder.
    const String working = WorkingDirectory;
    testsupport::InChildProcess([&] {
        WorkingDirectory = working;
        // 256 << 20 is 256 MiB, a sixteenth of the claimed 4 GiB: room enough for the real series,
        // but not for the claim.
        const testsupport::AllocationCap cap(std::size_t(256) << 20);
        // Without the cap in place, the Exceeded check below would pass and prove nothing.
        ASSERT_TRUE(cap.Installed());
        const SeriesSet::Pointer set = Loaded("7");
        EXPECT_FALSE(cap.Exceeded());
        EXPECT_EQ(Voxels(*set), Area7Fractions());
        EXPECT_EQ(std::string(set->GetKeptHash()), Area7Hash);
    });
}

// The program's own cache, 178 bytes whose dimensions claim 2^62 voxels (as
// floats, a byte count that wraps to none): refused with its reason, the
// series loads from its DICOM files, and the cache is written again whole,
// so the next load reads it.
TEST_F(SeriesSetLoad, CorruptImagesCacheIsRefusedAndWrittenAgainFromTheDicomFiles) {
    const fs::path cache = ImagesCache(Area7Uid);
    // No load has run yet, so the Images folder has to be made before a file can be put there.
    fs::create_directories(cache.parent_path());
    const std::string corrupt = testsupport::ZeroFilledCache(0x40000000, 0x40000000, 4, 178);
    std::ofstream(cache, std::ios::binary).write(corrupt.data(), std::streamsize(corrupt.size()));
    ASSERT_EQ(fs::file_size(cache), 178u);
    {
        // The inner block ends this capture before the second one starts, so the later check for
        // the set-file message sees the second load alone.
        testsupport::LogCapture log;
        const SeriesSet::Pointer set = Loaded("7");
        // 1073741824 is the 0x40000000 given above. The message names the dimensions, so the
        // refusal comes from their product and not from a failed read further on.
        EXPECT_TRUE(log.HasMessage("Volume cache: dimensions 1073741824 x 1073741824 x 4 are more voxels than a "
                                   "block holds"))
            << testing::PrintToString(log.Messages());
        EXPECT_FALSE(log.HasMessage("Loaded the series from a set file"));
        EXPECT_EQ(Voxels(*set), Area7Fractions());
        EXPECT_EQ(std::string(set->GetKeptHash()), Area7Hash);
    }

    std::map<std::string, std::string> fields = testsupport::HelperRead(cache.string());
    EXPECT_EQ(fields["hash"], Area7Hash);
    EXPECT_EQ(fields["dims"], "12 10 5");
    const std::vector<float> fractions = Area7Fractions();
    EXPECT_EQ(fields["voxels"], testsupport::Hex(fractions.data(), fractions.size() * sizeof(float)));
    // Takes the fallback away: if the rewritten cache were still refused, this load would have
    // nothing left to read.
    work.RemoveArea7DicomFiles();
    testsupport::LogCapture log;
    const SeriesSet::Pointer again = Loaded("7");
    EXPECT_TRUE(log.HasMessage("Loaded the series from a set file"));
    EXPECT_EQ(Voxels(*again), fractions);
}

TEST_F(SeriesSetLoad, WalkCoversEveryAreasFolder) {
    // Area 8's folder holds only the UID file; the series lies in area 2's.
    const SeriesSet::Pointer set = Loaded("8");
    // 8 x 8 x 3 is area 2's series; area 7's would be 12 x 10 x 5. The area number picks the UID,
    // not the folder in which the series has to lie.
    EXPECT_EQ(set->dimensions, glm::ivec3(8, 8, 3));
    EXPECT_STREQ(set->name.c_str(), "Series");
}

TEST_F(SeriesSetLoad, LoadByUidTakesNoAreaSettings) {
    work.WriteText("Viewer/Scans/SliceThicknesses.xml",
                   "<SliceThicknesses><BodyArea Area=\"7\"><Texture WindowCenter=\"0.3\" WindowWidth=\"0.2\" "
                   "ScanThreshold=\"0.4\"/></BodyArea></SliceThicknesses>");
    // The entry exists for area 7, but a load by UID does not look for it, so the series keeps the
    // 0.15 threshold and the full window.
    const SeriesSet::Pointer byUid = Loaded(Area7Uid);
    EXPECT_EQ(byUid->lowerThreshold.load(), 0.15f);
    EXPECT_EQ(byUid->transferFunction.GetWindowMaximum(), 1.0f);

    // The load by UID has left a cache, so this also covers settings applied to a cached series.
    // The window is the centre plus and minus half the width: 0.3 - 0.1 = 0.2 and 0.3 + 0.1 = 0.4.
    // No upper threshold is given, so it stays at 1.
    const SeriesSet::Pointer byArea = Loaded("7");
    EXPECT_EQ(byArea->lowerThreshold.load(), 0.4f);
    EXPECT_EQ(byArea->upperThreshold.load(), 1.0f);
    EXPECT_NEAR(byArea->transferFunction.GetWindowMinimum(), 0.2f, 1e-6);
    EXPECT_NEAR(byArea->transferFunction.GetWindowMaximum(), 0.4f, 1e-6);
}

TEST_F(SeriesSetLoad, ThreeCharactersAreAUidNotAnArea) {
    // The folder names a series that exists, so if "100" were read as an area the load would
    // succeed. As a UID it matches nothing.
    work.WriteText("Viewer/Scans/100/SeriesInstanceUID.xml",
                   "<DicomSeries SeriesInstanceUID=\"" + std::string(Area7Uid) + "\"/>");
    Loaded("100", false);
    EXPECT_STREQ(TheMessageBoxForm->GetTitle().c_str(), "File Not Found");
}

TEST_F(SeriesSetLoad, AreaWithoutItsUidFailsWithoutAMessage) {
    // Area 9 names a real series under the wrong root element, so the root alone makes it fail;
    // area 10's text breaks off inside the attribute's tag.
    const std::vector<std::pair<std::string, std::string>> uidFiles = {
        {"5", ""},  // no file
        {"6", "<DicomSeries/>"},
        {"9", "<Series SeriesInstanceUID=\"" + std::string(Area7Uid) + "\"/>"},
        {"10", "<DicomSeries SeriesInstanceUID=\"1.2"},
    };
    for (const auto& [area, text] : uidFiles) {
        if (!text.empty()) work.WriteText("Viewer/Scans/" + area + "/SeriesInstanceUID.xml", text);
        Loaded(String(area), false);
        EXPECT_FALSE(MessageShown()) << area;
    }
    // Without a UID nothing is converted, so not even the cache folder appears.
    EXPECT_FALSE(fs::exists(work.Native("Images")));
}

TEST_F(SeriesSetLoad, UnknownUidTellsTheUserWhereItLooked) {
    const SeriesSet::Pointer set = Loaded("1.2.3.4.5", false);
    EXPECT_TRUE(MessageShown());
    EXPECT_STREQ(TheMessageBoxForm->GetTitle().c_str(), "File Not Found");
    // The message ends with the folder just as it was passed to Load.
    EXPECT_EQ(std::string(TheMessageBoxForm->GetMessage()), NotFoundText + std::string(ScansWorkingDirectory::ScansText()));
    EXPECT_TRUE(set->voxels.empty());
}

TEST_F(SeriesSetLoad, UidFileNamingAShortNumberIsReadAsAUid) {
    // Read again as an area, "4" would name itself for ever.
    work.WriteText("Viewer/Scans/4/SeriesInstanceUID.xml", "<DicomSeries SeriesInstanceUID=\"4\"/>");
    // The title shows that the search by UID was reached: an area without a UID would have failed
    // with no message at all.
    Loaded("4", false);
    EXPECT_STREQ(TheMessageBoxForm->GetTitle().c_str(), "File Not Found");
}

TEST_F(SeriesSetLoad, ColourSeriesFailsSoTheBitmapsCanBeTried) {
    work.CopyFixtureInto("rgb", "11");
    testsupport::LogCapture log;
    const String uid = "1.2.826.0.1.3680043.10.1447.5.1";
    const SeriesSet::Pointer set = Loaded(uid, false);
    EXPECT_TRUE(log.HasMessage("The series " + std::string(uid) +
                               " is not monochrome and is not loaded as a body-area volume"));
    // Unlike a missing series, this failure stays out of the user's sight, because the caller
    // still has the bitmaps to try.
    EXPECT_FALSE(MessageShown());
    EXPECT_TRUE(set->voxels.empty());
    // The set takes the name "Series" only once a load has succeeded.
    EXPECT_STRNE(set->name.c_str(), "Series");
    EXPECT_FALSE(fs::exists(ImagesCache(uid)));
}

TEST_F(SeriesSetLoad, SeriesThatDoesNotLoadTellsTheUser) {
    // No Pixel Spacing: LoadVolume refuses the series.
    work.CopyFixtureInto("series/no-pixel-spacing", "12");
    const String uid = "1.2.826.0.1.3680043.10.1447.31.40";
    Loaded(uid, false);
    // The series is found this time, so the title and text differ from those for an unknown UID,
    // and no folder is named.
    EXPECT_STREQ(TheMessageBoxForm->GetTitle().c_str(), "Error");
    EXPECT_EQ(std::string(TheMessageBoxForm->GetMessage()), ErrorText);
    EXPECT_FALSE(fs::exists(ImagesCache(uid)));
}

TEST_F(SeriesSetLoad, UnwritableCacheIsLoggedAndTheLoadSucceeds) {
    // A file where the cache folder should be.
    work.WriteText("Images", "not a folder");
    // The capture must be open before the load, since the write fails later, while Loaded waits
    // for it.
    testsupport::LogCapture log;
    const SeriesSet::Pointer set = Loaded("7");
    EXPECT_TRUE(log.HasMessage("Unable to save the series to a set file"));
    EXPECT_EQ(std::string(set->GetKeptHash()), Area7Hash);
    EXPECT_STREQ(set->name.c_str(), "Series");
}

TEST_F(SeriesSetLoad, WithoutMessageBoxTheLogKeepsTheMessage) {
    // Undoes SetUp, so Load has no form to show its message on. The log line then joins the title
    // and the text with a colon.
    TheMessageBoxForm.reset();
    testsupport::LogCapture log;
    auto set = std::make_shared<SeriesSet>();
    EXPECT_FALSE(set->Load(ScansWorkingDirectory::ScansText(), "1.2.3.4.5"));
    EXPECT_TRUE(log.HasMessage("File Not Found: " + NotFoundText + std::string(ScansWorkingDirectory::ScansText())));
    TheMessageBoxForm = std::make_shared<MessageBoxForm>();
}

TEST_F(SeriesSetLoad, NeedsASharedOwner) {
    // On the stack the set has no shared owner, so the throw comes even though the UID is valid
    // and the files are there.
    SeriesSet set;
    EXPECT_THROW(static_cast<void>(set.Load(ScansWorkingDirectory::ScansText(), Area7Uid)), std::bad_weak_ptr);
}

// A recording the program was killed during: the writer's recovery index,
// the file and index cut at every kind of point, and the finished file read
// back by FFmpeg picture by picture against the stream that went in.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/mp4/H264TestStream.h"
#include "capture/mp4/Mp4Muxer.h"
#include "capture/mp4/Mp4RecoveryIndex.h"
#include "capture/recorder/RecordingRecovery.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The size has to be that of the generated stream, as FFmpeg decodes these very pictures from the
// finished file.
Mp4TrackInfo RecorderTrack() {
    Mp4TrackInfo info;
    info.objectTypeIndication = 0x21;
    info.mediaKind = Mp4Video;
    info.timeScale = 90000;
    info.defaultDuration = 3000;
    info.width = mp4test::TestStreamWidth;
    info.height = mp4test::TestStreamHeight;
    return info;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// can be opened again as soon as this returns.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// `size` must not be larger than `bytes`, since nothing here limits it.
Bytes Prefix(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(size)); }

// What lay on the disc after each sample: the file and its index.
struct Snapshot {
    Bytes file;
    Bytes index;
};

// Records the whole test stream anew for each test and keeps a copy of the file and its index for
// each stage. The tests pick or cut such copies, recover them and compare the result with the
// hashes of the original stream.
class Mp4RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream stays in the folder as a file, because its frames are hashed from there at
        // the end of the set-up.
        pictures_ = mp4test::AccessUnits(mp4test::MakeTestStream(folder_.Native("pictures.h264")));
        ASSERT_EQ(pictures_.size(), std::size_t(mp4test::TestStreamPictures));
        // The recording as the recorder writes it, copied after its start
        // and after every sample as a kill would leave it.
        const fs::path file = folder_.Native("whole.mp4"), index = folder_.Native("whole.mp4.index");
        Mp4Muxer::Handle* muxer = Mp4Muxer::Open(std::fopen(file.c_str(), "wb"));
        ASSERT_NE(muxer, nullptr);
        // The index is attached before the track is added and the sets are stored, as the records
        // of these have to be in it: an index without a track is refused.
        ASSERT_EQ(Mp4Muxer::AttachIndex(muxer, std::fopen(index.c_str(), "wb")), Mp4Muxer::Ok);
        ASSERT_EQ(Mp4Muxer::AddTrack(muxer, RecorderTrack()), 0);
        Mp4Muxer::SetSps(muxer, 0);
        Mp4Muxer::SetPps(muxer, 0);
        // Entry 0 is the state before the first sample, so `snapshots_[n]` holds n samples. The
        // streams are still open here, so a copy shows only what the writer has already passed on
        // to the system.
        snapshots_.push_back({mp4test::FileBytes(file.string()), mp4test::FileBytes(index.string())});
        for (std::size_t picture = 0; picture < pictures_.size(); ++picture) {
            ASSERT_EQ(Mp4Muxer::PutSample(muxer, 0, pictures_[picture].data(), std::uint32_t(pictures_[picture].size()),
                                          mp4test::RecorderDuration(picture)),
                      Mp4Muxer::Ok);
            snapshots_.push_back({mp4test::FileBytes(file.string()), mp4test::FileBytes(index.string())});
        }
        // Closing comes after the last copy, so no snapshot contains what the writer adds to
        // finish a file.
        ASSERT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
        // A raw stream has no container to describe it, so its format is named. These hashes are
        // the reference for the recovered files, one for each picture.
        hashes_ = mp4test::FrameHashes(folder_.Native("pictures.h264").string(), "-f h264");
        ASSERT_EQ(hashes_.size(), pictures_.size());
    }

    // Recovers `file` with `index` written beside it; the samples kept.
    std::size_t Recover(const std::string& name, const Bytes& file, const Bytes& index, int expectedStatus = Mp4Muxer::Ok) {
        const fs::path path = folder_.Native(name);
        WriteBytes(path, file);
        const std::optional<Mp4Muxer::RecoveryIndex> parsed = Mp4Muxer::ParseRecoveryIndex(index.data(), index.size());
        EXPECT_TRUE(parsed.has_value());
        // A value-returning helper cannot use a fatal assertion, so it leaves by hand before the
        // empty result would be read.
        if (!parsed) return 0;
        std::size_t recovered = 0;
        // "r+b" opens the file for reading and writing without emptying it, as recovery works on
        // the bytes already there. "wb" would discard them.
        EXPECT_EQ(Mp4Muxer::Recover(std::fopen(path.c_str(), "r+b"), *parsed, recovered), expectedStatus);
        return recovered;
    }

    // FFmpeg decodes the first `pictures` pictures of the stream, no more,
    // with no complaint.
    void ExpectPlaysFirstPictures(const std::string& name, std::size_t pictures) {
        const std::string path = folder_.Native(name).string();
        // Error output is joined to the normal output and only errors are printed, so an empty
        // string means that FFmpeg decoded the file without complaint.
        EXPECT_EQ(testsupport::CommandOutput("ffmpeg -v error -nostdin -i '" + path + "' -f null - 2>&1"), "");
        const std::vector<std::string> hashes = mp4test::FrameHashes(path);
        // Comparing whole lists checks the number of pictures too: one too many fails just as a
        // damaged one does.
        EXPECT_EQ(hashes, std::vector<std::string>(hashes_.begin(), hashes_.begin() + std::ptrdiff_t(pictures)));
    }

    // Declared first, so the folder exists before the other members and is removed after them.
    testsupport::WorkingDirectoryScope folder_;
    std::vector<Bytes> pictures_;
    std::vector<Snapshot> snapshots_;
    std::vector<std::string> hashes_;
};

TEST_F(Mp4RecoveryTest, AFileCutAfterEachSampleIsPlayableUpToThatSample) {
    // Starts at 1, as a file without samples has nothing to play; that state is among the cases of
    // the next test.
    for (std::size_t samples = 1; samples < snapshots_.size(); ++samples) {
        SCOPED_TRACE("after sample " + std::to_string(samples));
        const std::string name = "cut" + std::to_string(samples) + ".mp4";
        EXPECT_EQ(Recover(name, snapshots_[samples].file, snapshots_[samples].index), samples);
        ExpectPlaysFirstPictures(name, samples);
        // One duration is printed for each packet and `tail` keeps the last. No later sample
        // follows from which this duration could be worked out, so it has to come from the index.
        // Pictures count from 0, hence `samples - 1`.
        EXPECT_EQ(testsupport::CommandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=duration "
                                             "-of csv=p=0 '" + folder_.Native(name).string() + "' | tail -n 1"),
                  std::to_string(mp4test::RecorderDuration(samples - 1)) + "\n")
            << "the last sample keeps its duration";
    }
}

TEST_F(Mp4RecoveryTest, AKillBetweenWritesKeepsEverySampleWhoseBytesAndRecordAreWhole) {
    const Snapshot& five = snapshots_[5];
    const Snapshot& six = snapshots_[6];
    struct Case {
        const char* name;
        Bytes file;
        Bytes index;
        std::size_t kept;
    };
    // A sample survives if both its bytes and its record are complete. The cases cut the file, the
    // index or both around the sixth sample, `pictures_[5]`, and five samples remain whichever
    // side is short.
    const std::vector<Case> cases = {
        {"the sixth sample's bytes half written", Prefix(six.file, five.file.size() + pictures_[5].size() / 2),
         five.index, 5},
        {"the sixth sample written, its record not", six.file, five.index, 5},
        {"the sixth record cut off", six.file, Prefix(six.index, six.index.size() - 3), 5},
        {"records beyond the file's bytes", five.file, six.index, 5},
        {"nothing recorded yet", snapshots_[0].file, snapshots_[0].index, 0},
    };
    int number = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string name = "case" + std::to_string(++number) + ".mp4";
        EXPECT_EQ(Recover(name, test.file, test.index), test.kept);
        // Without a sample there is no picture to decode, so only the box structure of the
        // finished file is checked.
        if (test.kept > 0) ExpectPlaysFirstPictures(name, test.kept);
        else EXPECT_TRUE(mp4test::ReadBoxes(mp4test::FileBytes(folder_.Native(name).string())).valid);
    }
}

TEST_F(Mp4RecoveryTest, AFileNotBegunByTheWriterIsRefusedUntouched) {
    Bytes other = snapshots_[3].file;
    // Offset 4 is the first letter of the first box's type, after its 4-byte size, so the file no
    // longer begins with "ftyp". The index is intact, which leaves the file itself as the reason
    // for the refusal.
    other[4] = 'x';
    EXPECT_EQ(Recover("other.mp4", other, snapshots_[3].index, Mp4Muxer::BadArgument), 0u);
    // Recovery opens the file for writing, so the bytes are compared to show that the check comes
    // before any change.
    EXPECT_EQ(mp4test::FileBytes(folder_.Native("other.mp4").string()), other);
}

TEST(Mp4RecoveryIndex, IndexesThatAreNoIndexOrDescribeNoTrackAreRefused) {
    const Bytes header = Mp4Muxer::IndexHeader();
    Bytes wrongVersion = header;
    wrongVersion[7] = 2;
    Bytes zeroTimeScale = header;
    Mp4TrackInfo track = RecorderTrack();
    track.timeScale = 0;
    const Bytes badTrack = Mp4Muxer::IndexTrackRecord(track);
    zeroTimeScale.insert(zeroTimeScale.end(), badTrack.begin(), badTrack.end());
    // No bytes at all, a header cut short, a header without a track, another version, and a
    // complete track record whose time scale is 0. For the empty one the data pointer may be null.
    for (const Bytes& bytes : {Bytes{}, Prefix(header, 7), header, wrongVersion, zeroTimeScale})
        EXPECT_FALSE(Mp4Muxer::ParseRecoveryIndex(bytes.data(), bytes.size()).has_value());
}

TEST(Mp4RecoveryIndex, ReadingStopsAtTheFirstRecordThatIsNotValid) {
    Bytes bytes = Mp4Muxer::IndexHeader();
    const auto add = [&bytes](const Bytes& record) { bytes.insert(bytes.end(), record.begin(), record.end()); };
    add(Mp4Muxer::IndexTrackRecord(RecorderTrack()));
    add(Mp4Muxer::IndexParameterSetRecord('S', 0));
    add(Mp4Muxer::IndexSampleRecord(0, 100, 3000, true));
    // The single track has index 0, so a record for track 1 is not valid. The good record after it
    // is not read either, which is why one sample is expected and not two.
    add(Mp4Muxer::IndexSampleRecord(1, 100, 3000, false));  // no such track
    add(Mp4Muxer::IndexSampleRecord(0, 100, 3000, false));
    const std::optional<Mp4Muxer::RecoveryIndex> index = Mp4Muxer::ParseRecoveryIndex(bytes.data(), bytes.size());
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(index->tracks.size(), 1u);
    EXPECT_TRUE(index->sequenceParameterSets[0]);
    // Only an 'S' record was added, so the sequence set is marked as stored and the picture set is
    // not.
    EXPECT_FALSE(index->pictureParameterSets[0]);
    ASSERT_EQ(index->samples.size(), 1u);
    EXPECT_EQ(index->samples[0].size, 100u);
    EXPECT_TRUE(index->samples[0].sync);
}

// The start-up's side: a scratch file with its index still beside it.
class UnfinishedRecordingTest : public Mp4RecoveryTest {
protected:
    // The path is given with backslashes, as the program passes it, while the tests reach the same
    // file with forward slashes through `folder_`.
    String Scratch() const { return WorkingDirectory + "\\Scratch\\Temp_Record.mp4"; }
    void LeaveUnfinished(const Snapshot& snapshot) {
        // Does nothing when the folder is already there, so a test can leave a second recording
        // after the first was recovered.
        fs::create_directories(folder_.Native("Scratch"));
        WriteBytes(folder_.Native("Scratch/Temp_Record.mp4"), snapshot.file);
        WriteBytes(folder_.Native("Scratch/Temp_Record.mp4.index"), snapshot.index);
    }
    std::vector<fs::path> ScratchFiles(const std::string& prefix) const {
        std::vector<fs::path> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Native("Scratch")))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        return found;
    }
};

TEST_F(UnfinishedRecordingTest, IsFinishedKeptUnderANameOfItsOwnAndLogged) {
    LeaveUnfinished(snapshots_[12]);
    // Has to exist before the recovery runs, or its messages would be missed.
    testsupport::LogCapture log;
    EXPECT_TRUE(RecoverUnfinishedRecording(Scratch()));
    EXPECT_FALSE(fs::exists(folder_.Native("Scratch/Temp_Record.mp4")));
    EXPECT_FALSE(fs::exists(folder_.Native("Scratch/Temp_Record.mp4.index")));
    const std::vector<fs::path> recovered = ScratchFiles("Recovered_Record_");
    ASSERT_EQ(recovered.size(), 1u);
    EXPECT_EQ(recovered[0].extension(), ".mp4");
    ExpectPlaysFirstPictures("Scratch/" + recovered[0].filename().string(), 12);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
        return message.rfind("Recovered recording ", 0) == 0 &&
               message.find(recovered[0].filename().string() + " (12 frames)") != std::string::npos;
    })) << testing::PrintToString(messages);

    // A second one on the same second gets a name of its own too.
    LeaveUnfinished(snapshots_[3]);
    EXPECT_TRUE(RecoverUnfinishedRecording(Scratch()));
    // Two files show that the second recovery did not replace the first.
    EXPECT_EQ(ScratchFiles("Recovered_Record_").size(), 2u);
}

TEST_F(UnfinishedRecordingTest, OneThatCannotBeFinishedIsMovedAsideWithItsBytes) {
    Snapshot broken = snapshots_[4];
    // Four bytes that are no index header, so parsing fails even though the recording beside it
    // could be recovered.
    broken.index = Bytes{'n', 'o', 'n', 'e'};
    LeaveUnfinished(broken);
    testsupport::LogCapture log;
    // True here as well: the scratch name is free again, although the recording could not be
    // finished.
    EXPECT_TRUE(RecoverUnfinishedRecording(Scratch()));
    EXPECT_FALSE(fs::exists(folder_.Native("Scratch/Temp_Record.mp4")));
    const std::vector<fs::path> kept = ScratchFiles("Unfinished_Record_");
    ASSERT_EQ(kept.size(), 2u) << "the file and its index";
    // The directory gives the two files in no certain order, so the recording is picked by its
    // extension.
    const fs::path file = kept[0].extension() == ".mp4" ? kept[0] : kept[1];
    EXPECT_EQ(mp4test::FileBytes(file.string()), broken.file);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("Unable to recover recording ") == 0 &&
               message.find("the index is not readable") != std::string::npos;
    })) << testing::PrintToString(messages);
}

TEST_F(UnfinishedRecordingTest, AFinishedRecordingIsLeftAlone) {
    fs::create_directories(folder_.Native("Scratch"));
    // No index is written beside it, and that alone marks the recording as finished. The bytes are
    // in fact those of an unclosed file, so a recovery that looked at the content instead would
    // change them and fail the comparison below.
    WriteBytes(folder_.Native("Scratch/Temp_Record.mp4"), snapshots_[2].file);
    EXPECT_TRUE(RecoverUnfinishedRecording(Scratch()));
    EXPECT_EQ(mp4test::FileBytes(folder_.Native("Scratch/Temp_Record.mp4").string()), snapshots_[2].file);
    EXPECT_TRUE(ScratchFiles("Recovered_Record_").empty());
}

}  // namespace

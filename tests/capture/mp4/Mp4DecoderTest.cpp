// A recording as the recorder makes it, read by FFmpeg: x264's pictures,
// one sample each, with the recorder's durations and parameter sets, must
// decode to the very pictures of the elementary stream.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "capture/mp4/H264TestStream.h"
#include "capture/mp4/Mp4BoxReader.h"
#include "capture/mp4/Mp4Muxer.h"
#include "support/WorkingDirectoryScope.h"

namespace {

using testsupport::CommandOutput;

namespace fs = std::filesystem;

// Goes through the writer's calls in order: open, add the track, set both parameter sets, put the
// samples, close. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
fs::path Record(const std::vector<std::vector<std::uint8_t>>& units, const fs::path& path) {
    Mp4TrackInfo info;
    info.objectTypeIndication = 0x21;
    info.timeScale = 90000;
    info.defaultDuration = 3000;
    info.width = mp4test::TestStreamWidth;
    info.height = mp4test::TestStreamHeight;
    Mp4Muxer::Handle* muxer = Mp4Muxer::Open(std::fopen(path.c_str(), "wb"));
    EXPECT_NE(muxer, nullptr);
    EXPECT_EQ(Mp4Muxer::AddTrack(muxer, info), 0);
    EXPECT_EQ(Mp4Muxer::SetSps(muxer, 0), Mp4Muxer::Ok);
    EXPECT_EQ(Mp4Muxer::SetPps(muxer, 0), Mp4Muxer::Ok);
    for (std::size_t index = 0; index < units.size(); ++index)
        EXPECT_EQ(Mp4Muxer::PutSample(muxer, 0, units[index].data(), std::uint32_t(units[index].size()),
                                      mp4test::RecorderDuration(index)),
                  Mp4Muxer::Ok);
    // Close writes the movie box, so the path can be read only after this.
    EXPECT_EQ(Mp4Muxer::Close(muxer), Mp4Muxer::Ok);
    return path;
}

}  // namespace

TEST(Mp4Decoder, FFmpegDecodesEveryPictureOfARecordingAsInTheStream) {
    testsupport::WorkingDirectoryScope folder;
    const fs::path source = folder.Native("source.h264");
    const std::vector<std::vector<std::uint8_t>> units = mp4test::AccessUnits(mp4test::MakeTestStream(source));
    // Stops here if the cut went wrong, since later counts and hashes assume one unit per picture.
    ASSERT_EQ(units.size(), std::size_t(mp4test::TestStreamPictures));
    const fs::path recording = Record(units, folder.Native("recording.mp4"));

    const std::string probe = CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" +
        recording.string() + "'");
    EXPECT_EQ(probe, "codec_name=h264\nwidth=322\nheight=182\nnb_read_frames=30\n");
    EXPECT_EQ(CommandOutput("ffmpeg -v error -nostdin -i '" + recording.string() + "' -f null -"), "");

    // The raw stream has no container, so its format is named for FFmpeg.
    const std::vector<std::string> fromStream = mp4test::FrameHashes(source.string(), "-f h264");
    // Without this count, two empty lists would compare as equal.
    ASSERT_EQ(fromStream.size(), 30u);
    // Only the hashes are compared; the timing columns of framemd5 are dropped by FrameHashes, as
    // the recording has uneven durations that the raw stream lacks.
    EXPECT_EQ(mp4test::FrameHashes(recording.string()), fromStream);

    // The stream opens with its IDR picture, and only that one is a sync
    // sample.
    const mp4test::BoxFile file = mp4test::ReadBoxes(mp4test::FileBytes(recording.string()));
    ASSERT_TRUE(file.valid);
    const mp4test::Box* stss = file.root.Find("moov/trak/mdia/minf/stbl/stss");
    ASSERT_NE(stss, nullptr);
    // Field 0 of stss is the number of entries and field 1 the first entry, a sample number
    // counted from 1.
    EXPECT_EQ(file.Field(*stss, 0), 1u);
    EXPECT_EQ(file.Field(*stss, 1), 1u);
}

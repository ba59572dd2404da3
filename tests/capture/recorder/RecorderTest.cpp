// The recorder under Xvfb with the software encoder and a clock of the
// test's own: its states and messages, frame sizes, sample durations, what
// lands in the picture, and how failures end a recording. Files are read
// back with ffprobe and ffmpeg.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/encoder/StreamCheck.h"
#include "capture/encoderapi/EncoderApiLibrary.h"
#include "capture/recorder/Recorder.h"
#include "gl/shaders/CurrentProgram.h"
#include "gl/window/GLState.h"
#include "support/CommandOutput.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using encodertest::Picture;
using testsupport::CommandOutput;

// The recorder's clock counts in ticks of 100 ns. The durations in the files are in another unit,
// 90 ticks a millisecond.
constexpr std::int64_t kTicksPerMillisecond = 10000;

class RecorderTest : public encodertest::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        window_ = &testsupport::TestWindow();
    }

    // The recording file below the test's working directory, as the form names it.
    String ScratchPath() const { return WorkingDirectory + "\\Scratch\\Temp_Record.mp4"; }
    // The same file as ScratchPath, as a native path for ffprobe, ffmpeg and std::filesystem.
    fs::path ScratchFile() const { return folder_.Native("Scratch/Temp_Record.mp4"); }

    // Advances the recorder's clock and runs one main-loop pass, then lets
    // the encoding thread catch up so that counts and failures are settled.
    void PassAfter(Recorder& recorder, int milliseconds) {
        // Time moves only when a test moves it, so the expected durations are exact however long
        // the encoding takes.
        now_ += milliseconds * kTicksPerMillisecond;
        recorder.CaptureFrame();
        recorder.WaitUntilEncoded();
    }

    // Reads now_ at each call, so the recorder sees every later change. It refers to the fixture,
    // which outlives the recorders made in the test bodies.
    Recorder::TickClock Clock() {
        return [this] { return now_; };
    }

    testsupport::WorkingDirectoryScope folder_;
    platform::GLWindow* window_ = nullptr;
    // Starts at 10,000,000 ticks, one second, rather than at zero.
    std::int64_t now_ = 1000 * kTicksPerMillisecond;
};

// Clears the window's back buffer to blue with a red top-left quarter.
void DrawRedTopLeftQuarter(int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, width, height);
    // glClear ignores the viewport but obeys the scissor box, so the test has to be off for blue
    // to reach the whole window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the top half starts at height / 2. Taking height - height
    // / 2 rows covers an odd height as well: with 49 rows it starts at 24 and is 25 high.
    glScissor(0, height / 2, width / 2, height - height / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the box would clip whatever is drawn or cleared next.
    glDisable(GL_SCISSOR_TEST);
}

// A framebuffer with a texture of one colour as its picture.
class ColourSource {
public:
    // Every call here names its object directly, so no texture or framebuffer binding changes and
    // the recorder meets the GL state the test left.
    ColourSource(int width, int height, float red, float green, float blue) {
        glCreateTextures(GL_TEXTURE_2D, 1, &texture_);
        glTextureStorage2D(texture_, 1, GL_RGBA8, width, height);
        glTextureParameteri(texture_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTextureParameteri(texture_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glCreateFramebuffers(1, &framebuffer_);
        glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, texture_, 0);
        const float colour[4] = {red, green, blue, 1.0f};
        glClearNamedFramebufferfv(framebuffer_, GL_COLOR, 0, colour);
    }
    ~ColourSource() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteTextures(1, &texture_);
    }
    // A copy would delete the same two GL objects a second time.
    ColourSource(const ColourSource&) = delete;
    ColourSource& operator=(const ColourSource&) = delete;
    // With the last argument of StartRecording false, the tests pass framebuffers as sources; the
    // lens warp test passes textures with it true.
    GLuint Framebuffer() const { return framebuffer_; }
    GLuint Texture() const { return texture_; }

private:
    GLuint texture_ = 0;
    GLuint framebuffer_ = 0;
};

// The recording's pictures as RGBA, decoded by ffmpeg, each once: frames
// of different durations are not made a constant rate.
std::vector<Picture> DecodeFile(const fs::path& file, int width, int height) {
    const std::string raw = CommandOutput("ffmpeg -v error -nostdin -i '" + file.string() +
                                          "' -fps_mode passthrough -f rawvideo -pix_fmt rgba -");
    // The raw output has no headers, only pictures of this size one after another: 128 by 48 gives
    // 24576 bytes each.
    const std::size_t pictureBytes = std::size_t(width) * std::size_t(height) * 4;
    std::vector<Picture> pictures;
    // Output that is not a whole number of pictures is taken for an error text, and its start is
    // shown. Empty output passes this check and gives no pictures, which the callers catch by
    // asserting the count.
    if (raw.size() % pictureBytes != 0) {
        ADD_FAILURE() << "ffmpeg: " << raw.substr(0, 400);
        return pictures;
    }
    for (std::size_t at = 0; at < raw.size(); at += pictureBytes)
        pictures.emplace_back(raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + pictureBytes));
    return pictures;
}

std::string Probe(const fs::path& file) {
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is what can really be read
    // and not a number taken from the header.
    return CommandOutput("ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames "
                         "-of default=nw=1 '" +
                         file.string() + "'");
}

// The sample durations of the file's video track, in its time scale.
std::string Durations(const fs::path& file) {
    return CommandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=duration -of csv=p=0 '" +
                         file.string() + "'");
}

struct Rgb {
    int r, g, b;
};

// Row 0 is the top row. In a picture 128 wide, x = 32 and y = 24 start at byte (24 * 128 + 32) * 4
// = 12416. Alpha is left out.
Rgb PixelAt(const Picture& picture, int width, int x, int y) {
    const std::size_t at = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {picture[at], picture[at + 1], picture[at + 2]};
}

// The tests ask which colour lies where, not how well the encoder keeps it:
// at the recorder's bitrate a saturated colour comes back up to about 30 off
// in a channel (chroma subsampling and the encoder's threads vary it), while
// the colours compared differ by 255.
void ExpectNear(Rgb actual, Rgb expected, const char* where) {
    // Above the loss of about 30 and far below 255, so a wrong colour cannot pass for the expected
    // one.
    constexpr int tolerance = 48;
    SCOPED_TRACE(where);
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
}

// The encoder texture, top row first as the encoder reads it.
Picture ReadTexture(GLuint texture, int width, int height) {
    Picture pixels(std::size_t(width) * std::size_t(height) * 4);
    // Rows then follow each other without padding, as PixelAt assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(pixels.size()), pixels.data());
    return pixels;
}

TEST_F(RecorderTest, StartsThatCannotBeginChangeNothingAndSaySo) {
    Recorder recorder(Clock());
    testsupport::LogCapture log;
    // The list of sources is empty, so the start is refused before anything is made.
    recorder.StartRecording(ScratchPath(), {64, 48}, {}, false);
    EXPECT_TRUE(log.HasMessage("Why are you trying to record exactly no framebuffers?!"));
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.EncoderTexture(), 0u);

    // The source 0 is the window itself. The same recorder starts normally after the refusal.
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    ASSERT_EQ(recorder.State(), Recording);
    EXPECT_EQ(recorder.LastStartFailure(), "");
    const GLuint texture = recorder.EncoderTexture();
    EXPECT_NE(texture, 0u);

    // Two more starts during a recording, one without sources and one with another path and size.
    // The checks below show that neither touches the running recording's texture, size or path.
    recorder.StartRecording(ScratchPath(), {64, 48}, {}, false);
    recorder.StartRecording(ScratchPath() + "x", {32, 32}, {0}, false);
    EXPECT_TRUE(log.HasMessage("You can't start another stream, what are you trying to do?!"));
    EXPECT_EQ(recorder.State(), Recording);
    EXPECT_EQ(recorder.EncoderTexture(), texture);
    EXPECT_EQ(recorder.FrameWidth(), 64);
    EXPECT_EQ(recorder.OutputPath(), ScratchPath());
    recorder.FinishRecording();
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
}

// At 90 ticks a millisecond, the first frame's 50 + 40 ms make 8100 and the nominal frame of 3000
// is a thirtieth of a second. The 500 ms of paused passes must appear nowhere.
TEST_F(RecorderTest, PauseAndResumeToggleAndPausedPassesCaptureNothing) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    PassAfter(recorder, 50);
    EXPECT_EQ(recorder.FrameCount(), 1u);
    recorder.PauseToggleRecording();
    EXPECT_EQ(recorder.State(), Paused);
    for (int pass = 0; pass < 5; ++pass) PassAfter(recorder, 100);
    EXPECT_EQ(recorder.FrameCount(), 1u);
    recorder.PauseToggleRecording();
    EXPECT_EQ(recorder.State(), Recording);
    // 40 ms is longer than a nominal frame, so this pass is due a frame.
    PassAfter(recorder, 40);
    EXPECT_EQ(recorder.FrameCount(), 2u);

    // Captures from here on, so the log holds only what finishing writes.
    testsupport::LogCapture log;
    recorder.FinishRecording();
    EXPECT_TRUE(log.HasMessage("Finished recording: 2 frames"));
    EXPECT_TRUE(log.HasMessage("Frames dropped while the encoder was busy: 0"));
    // Must add no second "Finished recording" line, which the count below checks.
    recorder.FinishRecording();
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Finished recording", 0) == 0; }),
              1)
        << "a second finish does nothing";
    // The first frame shows from the start until the pause (50 ms) and from
    // the resume until the second frame (40 ms); the pause is left out. The
    // last frame, taken at the stop, shows for one nominal frame.
    EXPECT_EQ(Durations(ScratchFile()), "8100\n3000\n");
}

// Idle has two cases with different messages: a recorder that never had an output file, and one
// whose recording is over.
TEST_F(RecorderTest, PauseWhileIdleNamesWhatIsMissing) {
    Recorder recorder(Clock());
    {
        testsupport::LogCapture log;
        recorder.PauseToggleRecording();
        recorder.FinishRecording();
        // Comparing the whole log also shows that FinishRecording says nothing when there is
        // nothing to finish.
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"No output file for MP4, stopping recording (while pausing/unpausing)"});
    }
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    recorder.FinishRecording();
    // A fresh capture, so the lines of the recording just made do not enter the comparison.
    testsupport::LogCapture log;
    recorder.PauseToggleRecording();
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"How do we pause/resume a non-working stream?!"});
    EXPECT_EQ(recorder.State(), Idle);
}

TEST_F(RecorderTest, WideFramesAreCappedAt4096AndTheStartIsLogged) {
    struct Case {
        std::pair<int, int> source;
        int count;
        std::vector<std::string> lines;
        int width, height;
    };
    const String path = ScratchPath();
    // Two sources of 2160 make 4320, so the height shrinks with the width: 2400 * 4096 / 4320 =
    // 2275.6, cut to 2275. Two of 2048 make exactly 4096, which is still allowed and logs no
    // rescaling. The size in the log is that of one source, the total that of the encoded frame.
    const Case cases[] = {
        {{2160, 2400}, 2,
         {"Rescaling Frame Texture to 4096xY from (4320, 2400)",
          "Saving to: " + path + "(count=2, size=(2160, 2400), total=(4096, 2275))"},
         4096, 2275},
        {{2048, 1000}, 2, {"Saving to: " + path + "(count=2, size=(2048, 1000), total=(4096, 1000))"}, 4096, 1000},
        {{1920, 1080}, 1, {"Saving to: " + path + "(count=1, size=(1920, 1080), total=(1920, 1080))"}, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.first);
        Recorder recorder(Clock());
        testsupport::LogCapture log;
        // The window is given as source once or twice; only the number of sources matters for the
        // size.
        recorder.StartRecording(path, c.source, std::vector<std::uint32_t>(std::size_t(c.count), 0u), false);
        EXPECT_EQ(recorder.FrameWidth(), c.width);
        EXPECT_EQ(recorder.FrameHeight(), c.height);
        const std::vector<std::string> messages = log.Messages();
        // The start may log more than these lines, so only the first ones are compared, in order.
        ASSERT_GE(messages.size(), c.lines.size());
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(messages[i], c.lines[i]);
        recorder.FinishRecording();
    }
}

// The bitrate the software encoder is configured with, seen at its
// initialisation entry.
std::uint32_t seenBitrate = 0;
// The encoder API's table takes plain function pointers, which carry no state, so the software
// encoder's own entries are kept in globals for the wrappers to call.
NVENCSTATUS (*softwareInitialize)(void*, NV_ENC_INITIALIZE_PARAMS*) = nullptr;
NVENCSTATUS (*softwareCreateInstance)(NV_ENCODE_API_FUNCTION_LIST*) = nullptr;

// Notes the bitrate and passes the call on unchanged. Without a configuration seenBitrate keeps
// its old value.
NVENCSTATUS InitializeAndNoteBitrate(void* encoder, NV_ENC_INITIALIZE_PARAMS* params) {
    if (params && params->encodeConfig) seenBitrate = params->encodeConfig->rcParams.averageBitRate;
    return softwareInitialize(encoder, params);
}

NVENCSTATUS CreateNotingInstance(NV_ENCODE_API_FUNCTION_LIST* functions) {
    // The software encoder fills the table first. Only then is its initialise entry there to be
    // kept and replaced.
    const NVENCSTATUS status = softwareCreateInstance(functions);
    softwareInitialize = functions->nvEncInitializeEncoder;
    functions->nvEncInitializeEncoder = InitializeAndNoteBitrate;
    return status;
}

TEST_F(RecorderTest, TheBitrateIsFourBitsPerPixel) {
    SetEncoderApiLoader([](const char*) {
        EncoderApiLibrary library = SoftwareEncoderApiLibrary();
        // Kept before the entry is replaced; the other way round CreateNotingInstance would call
        // itself without end.
        softwareCreateInstance = library.NvEncodeAPICreateInstance;
        library.NvEncodeAPICreateInstance = CreateNotingInstance;
        return std::optional<EncoderApiLibrary>(library);
    });
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {1920, 1080}, {0}, false);
    EXPECT_EQ(recorder.State(), Recording);
    // 1920 * 1080 = 2073600 pixels, times 4.
    EXPECT_EQ(seenBitrate, 8294400u);
    recorder.FinishRecording();
}

TEST_F(RecorderTest, AFailedEncoderCreationNamesTheBitrateAndLeavesNothingBehind) {
    // Encoder opening fails until this is switched off again below, before the second start.
    encoderapi::ScriptEncoderOpenFailure(true);
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {1920, 1080}, {0}, false);
    const std::string expected =
        "Failed to create encoder, is the window size too large?  Is the bitrate (8294400) too high?";
    EXPECT_EQ(recorder.LastStartFailure(), expected);
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
    // The failed start must not leave an output file behind.
    EXPECT_FALSE(fs::exists(ScratchFile()));
    encoderapi::ScriptEncoderOpenFailure(false);
    // The same recorder has to work again after the failure, without being made anew.
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    EXPECT_EQ(recorder.State(), Recording);
    recorder.FinishRecording();
    encodertest::ExpectCountersBalanced();
}

// A nominal frame is 3000 ticks of 90 a millisecond, about 33.3 ms. Passes that come sooner are
// skipped, and the time they cover goes to the frame before.
TEST_F(RecorderTest, FramesAreAtLeastOneNominalFrameApartAndLastUntilTheNext) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    // The first pass comes five seconds after the start. That wait belongs to the first frame,
    // which is why its duration is so long.
    now_ += 5000 * kTicksPerMillisecond;
    recorder.CaptureFrame();
    recorder.WaitUntilEncoded();
    EXPECT_EQ(recorder.FrameCount(), 1u);
    PassAfter(recorder, 20);
    EXPECT_EQ(recorder.FrameCount(), 1u) << "20 ms after the last frame";
    // Now 40 ms after the last frame taken. The skipped pass did not restart the count.
    PassAfter(recorder, 20);
    EXPECT_EQ(recorder.FrameCount(), 2u);
    PassAfter(recorder, 50);
    // 34 ms is just over the 33.3 ms of a nominal frame, so the frame is taken.
    PassAfter(recorder, 34);
    PassAfter(recorder, 2000);
    EXPECT_EQ(recorder.FrameCount(), 5u);
    // No pass follows, so this time can only go to the last frame, whose duration is settled at
    // the stop: 500 * 90 = 45000.
    now_ += 500 * kTicksPerMillisecond;
    recorder.FinishRecording();

    // The first frame from the start to the second (5.04 s), then 50 ms,
    // 34 ms, 2 s, and the last until the stop (0.5 s): 7.624 s in all.
    EXPECT_EQ(Durations(ScratchFile()), "453600\n4500\n3060\n180000\n45000\n");
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=5\n");
}

// GL keeps the bottom row first and video the top row first, so the picture has to be turned over
// on its way. With only one quarter red, a flip in either direction moves the red to another
// quarter.
TEST_F(RecorderTest, TheWindowIsRecordedUpright) {
    const int width = window_->Width(), height = window_->Height();
    DrawRedTopLeftQuarter(width, height);
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {width, height}, {0}, true);
    for (int pass = 0; pass < 3; ++pass) PassAfter(recorder, 40);
    recorder.FinishRecording();

    const std::vector<Picture> pictures = DecodeFile(ScratchFile(), width, height);
    ASSERT_EQ(pictures.size(), 3u);
    const Picture& last = pictures.back();
    // The points lie in the middle of the quarters, away from the edges where the encoder mixes
    // the two colours.
    ExpectNear(PixelAt(last, width, width / 4, height / 4), {255, 0, 0}, "top left");
    ExpectNear(PixelAt(last, width, 3 * width / 4, height / 4), {0, 0, 255}, "top right");
    ExpectNear(PixelAt(last, width, width / 4, 3 * height / 4), {0, 0, 255}, "bottom left");
}

TEST_F(RecorderTest, TwoSourcesLieSideBySideInTheirOrder) {
    ColourSource red(64, 48, 1, 0, 0), green(64, 48, 0, 1, 0);
    Recorder recorder(Clock());
    // Two sources 64 wide give a frame 128 wide. The points checked, x = 32 and x = 96, are the
    // middles of its halves.
    recorder.StartRecording(ScratchPath(), {64, 48}, {red.Framebuffer(), green.Framebuffer()}, false);
    PassAfter(recorder, 40);
    recorder.FinishRecording();

    const std::vector<Picture> pictures = DecodeFile(ScratchFile(), 128, 48);
    ASSERT_EQ(pictures.size(), 1u);
    ExpectNear(PixelAt(pictures[0], 128, 32, 24), {255, 0, 0}, "left");
    ExpectNear(PixelAt(pictures[0], 128, 96, 24), {0, 255, 0}, "right");
}

TEST_F(RecorderTest, TheLensWarpKeepsTheCentreAndBlackensTheCorners) {
    ColourSource red(64, 64, 1, 0, 0), green(64, 64, 0, 1, 0);
    // CurrentProgramId is the program's own record of the shader in use. Setting it to 5 while GL
    // itself has 0 shows that the recorder puts back each of the two to its own former value.
    const GLuint programBefore = 5;
    glUseProgram(0);
    CurrentProgramId = programBefore;
    const std::int32_t pushesBefore = GL::MatrixPushCount.load();

    Recorder recorder(Clock());
    // With the flag true these sources are textures, and each is drawn through the warp into its
    // own half.
    recorder.StartRecording(ScratchPath(), {64, 64}, {red.Texture(), green.Texture()}, true);
    PassAfter(recorder, 40);
    ASSERT_EQ(recorder.FrameCount(), 1u);
    // The warp pass uses a shader of its own, so the record, the matrix push count and GL's
    // program are all compared with their values from before.
    EXPECT_EQ(CurrentProgramId, programBefore);
    EXPECT_EQ(GL::MatrixPushCount.load(), pushesBefore);
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    // Read from the texture and not from the file, so encoding loss plays no part. This has to
    // come before FinishRecording, after which EncoderTexture is 0.
    const Picture picture = ReadTexture(recorder.EncoderTexture(), 128, 64);
    ExpectNear(PixelAt(picture, 128, 32, 32), {255, 0, 0}, "left centre");
    ExpectNear(PixelAt(picture, 128, 96, 32), {0, 255, 0}, "right centre");
    // Each half has corners of its own: x = 63 is the last column of the left half and x = 64 the
    // first of the right one, so black is expected in the middle of the top edge too.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {64, 0}, {127, 63}})
        ExpectNear(PixelAt(picture, 128, x, y), {0, 0, 0}, "corner");
    recorder.FinishRecording();
    // The test's made-up value must not reach the tests that follow.
    CurrentProgramId = 0;
}

TEST_F(RecorderTest, AnEncoderFailureClosesAReadableFileAndTheNextStartRecords) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    // The fifth picture call fails, so four frames are encoded before it.
    encoderapi::ScriptFailure("nvEncEncodePicture", 5, NV_ENC_ERR_GENERIC);
    testsupport::LogCapture log;
    // The fifth pass ends the recording. The sixth finds the recorder idle and must change
    // nothing.
    for (int pass = 0; pass < 6; ++pass) PassAfter(recorder, 40);
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.FrameCount(), 4u);
    EXPECT_EQ(recorder.EarlyEndCount(), 1u);
    // rfind from position 0 returns 0 only if the text starts with this; the details after it are
    // left open.
    EXPECT_EQ(recorder.LastEarlyEndReason().rfind("Recording ended by an encoder failure: NvEncoder::EncodeFrame", 0), 0u)
        << recorder.LastEarlyEndReason();
    EXPECT_TRUE(log.HasMessage(recorder.LastEarlyEndReason()));
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=4\n");

    // Another frame size, so anything kept from the failed recording would show in the new file.
    recorder.StartRecording(ScratchPath(), {96, 64}, {0}, false);
    ASSERT_EQ(recorder.State(), Recording);
    PassAfter(recorder, 40);
    recorder.FinishRecording();
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=96\nheight=64\nnb_read_frames=1\n");
    encodertest::ExpectCountersBalanced();
}

TEST_F(RecorderTest, AnEncoderFailureAtTheEndStillClosesAReadableFile) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    for (int pass = 0; pass < 3; ++pass) PassAfter(recorder, 40);
    // The end of the stream is the session's next picture call.
    encoderapi::ScriptFailure("nvEncEncodePicture", 1, NV_ENC_ERR_GENERIC);
    testsupport::LogCapture log;
    // The frames are already encoded, and only ending the stream fails. Finishing must still write
    // the last picture, which was waiting for its duration, so all three can be read.
    recorder.FinishRecording();
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_TRUE(log.HasMessage("Finished recording: 3 frames"));
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind("Recording ended by an encoder failure: NvEncoder::SendEOS", 0) == 0;
    }));
    EXPECT_EQ(recorder.EarlyEndCount(), 0u) << "the user ended this recording";
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=3\n");
    encodertest::ExpectCountersBalanced();
}

// The start succeeds because the source is first read by a pass. The pass that cannot read it ends
// the recording and counts as an early end.
TEST_F(RecorderTest, ASourceThatCannotBeReadEndsTheRecordingWithALine) {
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {framebuffer}, false);
    ASSERT_EQ(recorder.State(), Recording);
    testsupport::LogCapture log;
    // A framebuffer without a picture cannot be read.
    PassAfter(recorder, 40);
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.EarlyEndCount(), 1u);
    EXPECT_EQ(recorder.LastEarlyEndReason(), "Recording ended: the window's picture could not be read back");
    const std::vector<std::string> messages = log.Messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Recorder read-back failed (GL error ", 0) == 0; }));
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
    encodertest::ExpectCountersBalanced();
}

TEST_F(RecorderTest, ARefusedSampleEndsTheRecordingWithItsStatus) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    // Encodes the first picture, which is not yet written because its duration is still open.
    PassAfter(recorder, 40);
    // The file may grow no further: the next sample's write fails.
    struct sigaction ignore {}, saved{};
    // Going over the file size limit raises SIGXFSZ, which kills the process by default. Ignored,
    // it lets the write fail with an error that the muxer can report.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    // The file's present size becomes the limit, so any growth fails. Only the soft limit is
    // lowered, since without privileges a lowered hard limit could not be raised again.
    limited.rlim_cur = rlim_t(fs::file_size(ScratchFile()));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A picture is written when the next one's time is known: the first
    // one's write fails here.
    PassAfter(recorder, 40);
    // The limit holds for the whole process, so it is lifted before the checks, which may write
    // files of their own.
    setrlimit(RLIMIT_FSIZE, &before);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.EarlyEndCount(), 1u);
    // Only the start of the reason is compared, up to the status.
    EXPECT_EQ(recorder.LastEarlyEndReason().rfind("Mp4 Save Frame Status Returned, Closing Stream: -3", 0), 0u)
        << recorder.LastEarlyEndReason();
    EXPECT_EQ(recorder.EncoderTexture(), 0u);
    encodertest::ExpectCountersBalanced();
}

TEST_F(RecorderTest, TheScratchFolderIsMadeAndAFileInItsPlaceIsReported) {
    Recorder recorder(Clock());
    // A plain file named like the folder, so the folder cannot be made and the recording file
    // cannot be opened.
    folder_.WriteText("Scratch", "in the way");
    testsupport::LogCapture log;
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    EXPECT_EQ(recorder.State(), Idle);
    EXPECT_EQ(recorder.LastStartFailure(), "Unable to create the recording file: " + ScratchPath());
    EXPECT_TRUE(log.HasMessage("Opening: " + ScratchPath()));
    EXPECT_TRUE(log.HasMessage(recorder.LastStartFailure()));
    EXPECT_EQ(recorder.EncoderTexture(), 0u);

    // With the file gone, the next start makes the folder itself.
    fs::remove(folder_.Native("Scratch"));
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    EXPECT_EQ(recorder.State(), Recording);
    PassAfter(recorder, 40);
    recorder.FinishRecording();
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=1\n");
    encodertest::ExpectCountersBalanced();
}

TEST(RecorderInstance, EveryThreadGetsTheSameRecorder) {
    std::vector<Recorder*> seen(4, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector keeps its size, so no lock is
    // needed. The results are read after the joins.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &GetRecorder(); });
    for (std::thread& thread : threads) thread.join();
    for (Recorder* recorder : seen) EXPECT_EQ(recorder, &GetRecorder());
    EXPECT_EQ(GetRecorder().State(), Idle);
}

}  // namespace

namespace {

// Reads the file byte for byte; one that cannot be opened gives an empty vector.
std::vector<char> Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& path, const std::vector<char>& bytes) {
    // Replaces the file's old contents. The stream is a temporary, so the file is written out and
    // closed by the end of this statement.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST_F(RecorderTest, ARecordingLeftByAKilledProgramIsKeptWhenTheNextOneStarts) {
    Recorder recorder(Clock());
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    // Four frames are taken, but the fourth still waits for its duration, so only three are in the
    // file at this point.
    for (int pass = 0; pass < 4; ++pass) PassAfter(recorder, 40);
    // What a kill here leaves on the disc: the file so far and its index.
    const fs::path index = folder_.Native("Scratch/Temp_Record.mp4.index");
    ASSERT_TRUE(fs::exists(index)) << "an index is kept while recording";
    // Copied in the middle of the recording, because finishing completes the file and removes the
    // index.
    const std::vector<char> killedFile = Contents(ScratchFile()), killedIndex = Contents(index);
    recorder.FinishRecording();
    EXPECT_FALSE(fs::exists(index)) << "a finished recording needs none";

    // Puts the unfinished file back over the finished one, with its index beside it, as a killed
    // program would leave them.
    Put(ScratchFile(), killedFile);
    Put(index, killedIndex);
    testsupport::LogCapture log;
    // This start finds the index, saves the old recording under a new name and only then uses the
    // path for its own file.
    recorder.StartRecording(ScratchPath(), {64, 48}, {0}, false);
    ASSERT_EQ(recorder.State(), Recording);
    PassAfter(recorder, 40);
    recorder.FinishRecording();
    // One frame: the new recording holds nothing of the old one.
    EXPECT_EQ(Probe(ScratchFile()), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=1\n");

    std::vector<fs::path> recovered;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_.Native("Scratch")))
        if (entry.path().filename().string().rfind("Recovered_Record_", 0) == 0) recovered.push_back(entry.path());
    ASSERT_EQ(recovered.size(), 1u);
    // Each picture is written once the next one's time is known: the last
    // of the four was still held.
    EXPECT_EQ(Probe(recovered[0]), "codec_name=h264\nwidth=64\nheight=48\nnb_read_frames=3\n");
    // Decodes the whole file and throws the pictures away. Errors are sent to the output as well,
    // so an empty text means that ffmpeg found nothing wrong.
    EXPECT_EQ(CommandOutput("ffmpeg -v error -nostdin -i '" + recovered[0].string() + "' -f null - 2>&1"), "");
    // The log names the file in the backslash form that ScratchPath uses, and counts the frames
    // recovered.
    EXPECT_TRUE(log.HasMessage("Recovered recording " + WorkingDirectory + "\\Scratch\\" +
                               recovered[0].filename().string() + " (3 frames)"));
}

}  // namespace

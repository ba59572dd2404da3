// A recording as a user makes it, in the program itself on the default
// dataset's Head and Neck: the tool bar's "Recorder" opens the form, Record
// starts, Page Down steps the slices, Print Screen takes a picture of the
// still scene, Stop ends, the scripted save dialog answers a name and FFmpeg
// publishes the file. Both files are read back with ffprobe and ffmpeg. Runs on an X server of its own,
// like the other tests that click through the X server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/RunningProgram.h"
#include "platform/dialogs/FileDialogs.h"
#include "support/CommandOutput.h"
#include "support/Waiting.h"

namespace {

namespace fs = std::filesystem;
using apptest::Picture;
using apptest::RunningProgram;

const std::string kToolBar = "Doc.SearchForm";
const std::string kRecorderForm = "Doc.RecorderForm";

// A folder of the test's own for the published file, gone at the end.
class OutputFolder {
public:
    OutputFolder() : path_(fs::absolute("recorder-output-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~OutputFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string Probe(const fs::path& file) {
    return testsupport::CommandOutput(
        "ffprobe -v error -count_frames -show_entries stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" +
        file.string() + "'");
}

// How many different presentation times the video's packets carry: as
// many as there are frames when each frame keeps a time of its own.
std::size_t DistinctFrameTimes(const fs::path& file) {
    std::istringstream lines(testsupport::CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" + file.string() + "'"));
    std::set<std::string> times;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) times.insert(line);
    return times.size();
}

// One decoded frame of a recording, as a binary PPM read back.
std::optional<Picture> DecodeFrame(const fs::path& file, const fs::path& into, bool last) {
    const std::string selection = last ? "-update 1" : "-frames:v 1";
    testsupport::CommandOutput("ffmpeg -v error -nostdin -y -i '" + file.string() + "' " + selection + " -c:v ppm '" +
                               into.string() + "'");
    std::ifstream in(into, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
    Picture picture;
    picture.width = width;
    picture.height = height;
    std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
        picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], 255});
    return picture;
}

// Peak signal-to-noise ratio over red, green and blue of the pixels outside
// the rectangle.
double PsnrOutside(const Picture& a, const Picture& b, const testsupport::ControlRectangle& r) {
    double squares = 0;
    std::size_t count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) continue;
            const testsupport::Rgba p = a.At(x, y), q = b.At(x, y);
            for (const int d : {p.r - q.r, p.g - q.g, p.b - q.b}) squares += double(d) * double(d);
            count += 3;
        }
    const double mean = squares / double(count);
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

int Differing(const Picture& a, const Picture& b) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const testsupport::Rgba p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 60) ++count;
        }
    return count;
}

void OpenRecorderForm(RunningProgram& program) {
    apptest::ReachToolBar(program);
    // A click that lands while the tool bar still slides in is lost: a user
    // clicks again.
    ASSERT_TRUE(apptest::ClickUntilShown(program, kToolBar + ".ToggleRecorder", kRecorderForm)) << program.LogTail();
}

// The Head and Neck in the program, the recorder form open and Record
// pressed; returns once the recording has started.
void RecordTheHeadAndNeck(RunningProgram& program) {
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
    OpenRecorderForm(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.Click(kRecorderForm + ".ButtonRecord")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Adding SPS/PPS info")) << program.LogTail();
}

}  // namespace

TEST(RecorderEndToEnd, ARecordingOfSteppedSlicesIsPublishedWithEveryFrameAndEndsOnTheStillScene) {
    OutputFolder output;
    const fs::path take = output.Path() / "take";
    RunningProgram program("recorder", {std::string(platform::kScriptedDialogAnswersVariable) + "=" + take.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    RecordTheHeadAndNeck(program);
    if (::testing::Test::HasFatalFailure()) return;

    // The scene moves: about five seconds of slices stepped.
    program.MoveTo(900, 600);
    for (int step = 0; step < 20; ++step) {
        program.Keys("Next");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    const std::optional<Picture> still = apptest::TakeScreenshot(program);
    ASSERT_TRUE(still) << program.LogTail();
    // The screenshot's caption fades after a second.
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kRecorderForm);
    ASSERT_TRUE(form);
    ASSERT_TRUE(program.Click(kRecorderForm + ".ButtonStop")) << program.LogTail();

    ASSERT_TRUE(program.WaitFor("Finished recording: ")) << program.LogTail();
    ASSERT_TRUE(program.WaitForWorkerLine("CAPTION = Recording Finished Successfully")) << program.LogTail();
    std::smatch match;
    const std::string log = program.Log();
    ASSERT_TRUE(std::regex_search(log, match, std::regex("Finished recording: (\\d+) frames")));
    const int frames = std::stoi(match[1]);
    EXPECT_GT(frames, 20);

    const fs::path scratch = program.Folder() / "Scratch" / "Temp_Record.mp4";
    const fs::path published = output.Path() / "take.mp4";
    ASSERT_TRUE(fs::exists(published));
    const std::string expected =
        "codec_name=h264\nwidth=1920\nheight=1080\nnb_read_frames=" + std::to_string(frames) + "\n";
    EXPECT_EQ(Probe(scratch), expected);
    EXPECT_EQ(Probe(published), expected);
    EXPECT_EQ(DistinctFrameTimes(published), std::size_t(frames)) << "no two frames of the published file share a time";

    const std::optional<Picture> first = DecodeFrame(scratch, output.Path() / "first.ppm", false);
    const std::optional<Picture> last = DecodeFrame(scratch, output.Path() / "last.ppm", true);
    ASSERT_TRUE(first && last);
    ASSERT_EQ(last->width, still->width);
    ASSERT_EQ(last->height, still->height);
    EXPECT_GT(Differing(*first, *last), 1000) << "the slices stepped";
    apptest::SavePng("end-to-end-recorder-last-frame.png", last->width, last->height, last->pixels);
    apptest::SavePng("end-to-end-recorder-screenshot.png", still->width, still->height, still->pixels);
    EXPECT_GE(PsnrOutside(*last, *still, *form), 30.0);
}

TEST(RecorderEndToEnd, AFileInThePlaceOfTheScratchFolderIsReportedAndTheProgramGoesOn) {
    RunningProgram program("recorder-blocked", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    apptest::StartHeadAndNeckTumourOnTheLeft(program);
    if (::testing::Test::HasFatalFailure()) return;
    std::ofstream(program.Folder() / "Scratch") << "in the way";
    OpenRecorderForm(program);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(program.Click(kRecorderForm + ".ButtonRecord")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("CAPTION = Recording FAILED")) << program.LogTail();
    EXPECT_TRUE(program.WaitFor("MESSAGE = Unable to start recording: Unable to create the recording file: "))
        << program.LogTail();
    EXPECT_TRUE(fs::is_regular_file(program.Folder() / "Scratch"));
    // The program goes on: the box answers and the form still toggles.
    ASSERT_TRUE(program.Click("Doc.MessageBox.Button_OK")) << program.LogTail();
    apptest::ReachToolBar(program);
    ASSERT_TRUE(program.Click(kToolBar + ".ToggleRecorder")) << program.LogTail();
    EXPECT_TRUE(program.WaitForControl(kRecorderForm, false)) << program.LogTail();
}

namespace {

// The duration of a file's video stream in seconds, as ffprobe reads it.
double VideoSeconds(const fs::path& file) {
    const std::string text = testsupport::CommandOutput(
        "ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 '" + file.string() + "'");
    return text.empty() ? -1.0 : std::stod(text);
}

// What FFmpeg reports on decoding every frame of a file, empty when it
// decodes cleanly. Frames keep their own times, on the file's own time base:
// a recording's frames last as long as each was on the screen, and a
// constant output rate, or a time base of the guessed rate, would put two
// frames closer than its step on one time stamp and report that as a fault
// of the file.
std::string DecodingErrors(const fs::path& file) {
    return testsupport::CommandOutput("ffmpeg -v error -nostdin -i '" + file.string() +
                                      "' -fps_mode passthrough -enc_time_base -1 -f null - 2>&1");
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Page Down `steps` times over about `seconds`.
void StepSlices(RunningProgram& program, const char* key, int steps, double seconds) {
    for (int step = 0; step < steps; ++step) {
        program.Keys(key);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / steps));
    }
}

// Sample records the recorder's recovery index lists (11 bytes each after
// a header of 8, a track of 29 and two parameter-set records of 2).
std::size_t IndexedFrames(const fs::path& index) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(index, error);
    constexpr std::uintmax_t header = 8 + 29 + 2 + 2;
    return error || size < header ? 0 : std::size_t((size - header) / 11);
}

}  // namespace

TEST(RecorderEndToEnd, TheVideoLastsAsLongAsTheRecordingWithThePauseLeftOut) {
    OutputFolder output;
    const fs::path take = output.Path() / "take";
    RunningProgram program("recorder-time", {std::string(platform::kScriptedDialogAnswersVariable) + "=" + take.string()},
                           std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    RecordTheHeadAndNeck(program);
    if (::testing::Test::HasFatalFailure()) return;
    const auto recordStart = std::chrono::steady_clock::now();
    program.MoveTo(900, 600);
    // Pause, resume and stop by their hot keys: a key reaches the program at
    // once, where a click first waits for its control, which would blur the
    // times measured here.
    StepSlices(program, "Next", 12, 3.0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    program.Keys("alt+2");
    double recorded = SecondsSince(recordStart);
    StepSlices(program, "Prior", 12, 3.0);
    const auto resume = std::chrono::steady_clock::now();
    program.Keys("alt+2");
    StepSlices(program, "Next", 8, 2.0);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const std::optional<Picture> still = apptest::TakeScreenshot(program);
    ASSERT_TRUE(still) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(2)));
    const std::optional<testsupport::ControlRectangle> form = program.Rectangle(kRecorderForm);
    ASSERT_TRUE(form);
    program.Keys("alt+3");
    recorded += SecondsSince(resume);
    ASSERT_TRUE(program.WaitFor("Finished recording: ")) << program.LogTail();

    const fs::path scratch = program.Folder() / "Scratch" / "Temp_Record.mp4";
    const double video = VideoSeconds(scratch);
    // Each key reaches the recorder at the start of a frame, and a frame
    // of the 3D view here takes up to about half a second.
    EXPECT_NEAR(video, recorded, std::max(0.05 * recorded, 1.0)) << "recorded for " << recorded << " s";
    EXPECT_EQ(DecodingErrors(scratch), "");

    const std::optional<Picture> last = DecodeFrame(scratch, output.Path() / "last.ppm", true);
    ASSERT_TRUE(last);
    ASSERT_EQ(last->width, still->width);
    EXPECT_GE(PsnrOutside(*last, *still, *form), 40.0);
}

TEST(RecorderEndToEnd, ARecordingKilledMidwayIsRecoveredAtTheNextStart) {
    RunningProgram program("recorder-kill", {}, std::nullopt, fs::path(VELKORA_PHANTOM_DEFAULT_DIR));
    RecordTheHeadAndNeck(program);
    if (::testing::Test::HasFatalFailure()) return;
    program.MoveTo(900, 600);
    StepSlices(program, "Next", 16, 6.0);
    const fs::path scratch = program.Folder() / "Scratch" / "Temp_Record.mp4";
    const std::size_t framesBefore = IndexedFrames(program.Folder() / "Scratch" / "Temp_Record.mp4.index");
    EXPECT_GT(framesBefore, 2u);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    program.KillNow();
    EXPECT_NE(testsupport::CommandOutput("ffprobe -v error '" + scratch.string() + "' 2>&1"), "")
        << "the file a kill leaves has no moov";

    ASSERT_TRUE(program.StartAgain());
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Recovered recording ")) << program.LogTail();
    std::smatch match;
    const std::string log = program.Log();
    ASSERT_TRUE(std::regex_search(log, match, std::regex("Recovered recording .*\\\\(Recovered_Record_[^ ]*\\.mp4)")));
    const fs::path recovered = program.Folder() / "Scratch" / match[1].str();
    ASSERT_TRUE(fs::exists(recovered)) << recovered;
    EXPECT_FALSE(fs::exists(scratch));
    const std::string frames = testsupport::CommandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" +
        recovered.string() + "'");
    ASSERT_FALSE(frames.empty());
    EXPECT_GE(std::stoul(frames), framesBefore);
    EXPECT_EQ(DecodingErrors(recovered), "");
}

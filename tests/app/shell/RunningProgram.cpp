/*
 * Drives the real program from a test: the constructor installs and starts it, and later calls act
 * on it through xdotool shell commands and read back its control map, logs and screenshots. Input
 * goes to the X window that Ready finds and focuses, so Ready comes before any key or click. The
 * free functions build on that class by polling until a condition holds or a stretched deadline
 * passes. The scene starters at the end chain these steps with fatal assertions. The flag ended_
 * records whether the process still has to be asked to quit.
 */
#include "app/shell/RunningProgram.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "app/document/ControlMap.h"
#include "support/ControlMap.h"
#include "support/FileText.h"
#include "support/LogCapture.h"
#include "support/ProgramLauncher.h"

namespace apptest {

namespace fs = std::filesystem;

// Blocks until the command has closed its output and ended. The exit status is not passed on, so a
// caller that needs success must make the command print something, as Ready does with "echo
// focused".
std::string Run(const std::string& command) {
    // The redirection is appended to the text, so in a pipeline or an && chain it applies to the
    // last command. The deleter pclose waits for the child process, and it is not called when
    // popen gave null.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string output;
    // fgets takes at most 255 characters at a time here; a longer line arrives in pieces that are
    // joined again in output.
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), int(buffer.size()), pipe.get())) output += buffer.data();
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

namespace {

// xdotool's pause of `nominal` length, stretched as long as the build's
// patience: a sanitizer build handles input that much later.
std::string StretchedSleep(std::chrono::milliseconds nominal) {
    // xdotool's sleep takes seconds: an unstretched 300 ms becomes "sleep 0.300000".
    return "sleep " + std::to_string(double(testsupport::Stretched(nominal).count()) / 1000.0);
}

}  // namespace

// controlMap_ is built from folder_, so folder_ has to stay declared before it in the class. A
// failed start does not throw here: pid_ is then not positive and Ready returns false.
RunningProgram::RunningProgram(const std::string& name, std::vector<std::string> environment,
                               std::optional<int> storageServerPort, std::optional<fs::path> dataset,
                               const std::string& config, const Preparation& prepare)
    : folder_(fs::current_path() / name), controlMap_(folder_ / "controls.txt") {
    // The settings go straight into the member, because StartAgain starts the next run from the
    // same ones.
    testsupport::ProgramStart& start = start_;
    start.program = testsupport::InstallProgram(VELKORA_PROGRAM, folder_, config);
    // Without an overwrite option the copy throws when one of the dataset's files already exists
    // at the target.
    if (dataset) fs::copy(*dataset / "Viewer", folder_ / "Viewer", fs::copy_options::recursive);
    start.runtimeFolder = fs::current_path() / (name + "-runtime");
    // A start folder of the test's own: the settings the program writes
    // where it is started never pass from one test to another.
    start.startFolder = fs::current_path() / (name + "-start");
    // Emptied here only, not in StartAgain, so what the program saves in its start folder is still
    // there for its second run.
    fs::remove_all(start.startFolder);
    fs::create_directories(start.startFolder);
    // environment is the constructor's own copy, so the entry can be added without changing the
    // caller's list; it must be added before the list is moved into start.
    environment.push_back(std::string(kControlMapVariable) + "=" + controlMap_.string());
    start.environment = std::move(environment);
    if (storageServerPort) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the program starts. The test's process id in the alias keeps tests running side by side
        // apart.
        std::ofstream(folder_ / "SCPSettings.xml")
            << "<Settings>\n  <Setting Alias=\"" << name << " " << getpid() << "\" Title=\"" << kStorageTitle
            << "\" Port=\"" << *storageServerPort << "\"/>\n</Settings>\n";
    } else {
        start.arguments = {"--disable-PACS"};
    }
    // ExpectNoSanitizerReport reads this file, both before a restart and in the destructor.
    start.errorOutput = folder_ / "stderr.txt";
    // Runs last before the start, so it can replace any file written above.
    if (prepare) prepare(folder_, start.startFolder);
    pid_ = testsupport::StartProgram(start);
}

// Needs an end the object knows of, through WaitForExit or KillNow; a program that quit by itself
// still counts as running until one of them is called. After success, Ready must be called again
// before any input.
bool RunningProgram::StartAgain() {
    if (!ended_) return false;
    // The next run's standard error replaces this one's.
    ExpectNoSanitizerReport();
    const fs::path logs = folder_ / "Viewer" / "Logs";
    std::error_code error;
    // With runs_ at 1 the folder becomes "Logs of run 1"; the counter rises afterwards, so each
    // run's logs get a name of their own.
    if (fs::exists(logs)) fs::rename(logs, folder_ / "Viewer" / ("Logs of run " + std::to_string(runs_)), error);
    if (error) return false;
    // Removes the ended run's controls, which would otherwise be found, and clicked, before the
    // new run has written its own map.
    fs::remove(controlMap_, error);
    ++runs_;
    // The old window id died with the old process; Ready looks up the new one.
    window_.clear();
    pid_ = testsupport::StartProgram(start_);
    // A failed start counts as ended, so the destructor asks nobody to quit and StartAgain may be
    // tried once more.
    ended_ = pid_ <= 0;
    return pid_ > 0;
}

// The request to quit comes before the report check, so that sanitizer lines written by then are
// seen too. A process already ended is left alone, since its id may belong to another one by now.
RunningProgram::~RunningProgram() {
    if (pid_ > 0 && !ended_) static_cast<void>(testsupport::AskToQuit(pid_));
    ExpectNoSanitizerReport();
}

// Uses EXPECT rather than ASSERT: it is called from the destructor and in the middle of
// StartAgain, and both must carry on after a failure.
void RunningProgram::ExpectNoSanitizerReport() const {
    const std::string reports = testsupport::SanitizerReportLines(start_.errorOutput);
    EXPECT_TRUE(reports.empty()) << "the program reported, see " << start_.errorOutput << ":\n" << reports;
}

bool RunningProgram::Ready() {
    // A start that failed is answered at once, without waiting for a log line that cannot come.
    if (pid_ <= 0 || !testsupport::WaitForLogLine(folder_, "MAIN LOOP", pid_)) return false;
    // --sync makes xdotool wait for a visible window and timeout ends that wait after 60 s, which
    // leaves the text empty. head keeps one id when the process has several windows.
    window_ = Run("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(pid_) + " | head -n 1");
    if (window_.empty()) return false;
    Run("xdotool windowraise " + window_);
    // Run returns text and no exit status: the word is printed only when windowfocus succeeded
    // within its 30 s.
    return Run("timeout 30 xdotool windowfocus --sync " + window_ + " && echo focused") == "focused";
}

// No window is named, so the keys go to whichever window has the focus. Several key names parted
// by spaces are pressed in turn.
void RunningProgram::Keys(const std::string& keys) { Run("xdotool key --delay 50 " + keys); }

// The point is relative to the program's window. The window is raised first, or another one lying
// over that point would take the click.
void RunningProgram::ClickAt(int x, int y, int clicks, int button) {
    Run("xdotool windowraise " + window_);
    // 80 ms apart, well within the window system's double-click time.
    Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
        " click --repeat " + std::to_string(clicks) + " --delay 80 " + std::to_string(button));
}

void RunningProgram::ClickHolding(const std::string& key, int x, int y) {
    Run("xdotool windowraise " + window_);
    // The program reads the key's state when it handles the click, which a
    // sanitizer build does late: the key stays down that much longer.
    const std::string hold = StretchedSleep(std::chrono::milliseconds(300));
    // One xdotool call carries the whole sequence, so the key goes down one pause before the click
    // and comes up one pause after it.
    Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
        " keydown " + key + " " + hold + " click 1 " + hold + " keyup " + key);
}

void RunningProgram::MoveTo(int x, int y) {
    Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
}

// The button stays down between the separate xdotool calls because the X server keeps its state,
// so the final mouseup must not be left out.
void RunningProgram::DragWith(int button, int x0, int y0, int x1, int y1) {
    Run("xdotool windowraise " + window_);
    const std::string b = std::to_string(button);
    Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x0) + " " + std::to_string(y0) +
        " mousedown " + b);
    // In steps, as a hand moves: the mouse thread sees several drag events.
    // A slower build draws its frames slower: the pause between steps is
    // stretched, so that frames still fall between them.
    constexpr int steps = 8;
    const std::string pause = "xdotool " + StretchedSleep(std::chrono::milliseconds(50));
    // Multiplying before dividing keeps the integer steps even and the end exact: from 100 to 200
    // the first step is 100 + 100 * 1 / 8 = 112 and the eighth is 200.
    for (int i = 1; i <= steps; ++i)
        Run(pause + " mousemove --sync --window " + window_ + " " + std::to_string(x0 + (x1 - x0) * i / steps) + " " +
            std::to_string(y0 + (y1 - y0) * i / steps));
    // The pause gives the program time to handle the last move before the release ends the drag.
    Run(pause + " mouseup " + b);
}

// X reports the wheel as button clicks, 4 for up and 5 for down: -3 steps become three clicks of
// button 5.
void RunningProgram::Wheel(int x, int y, int steps) {
    Run("xdotool mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y) +
        " click --repeat " + std::to_string(steps < 0 ? -steps : steps) + " --delay 120 " + (steps > 0 ? "4" : "5"));
}

bool RunningProgram::Click(const std::string& path) {
    Run("xdotool windowraise " + window_);
    return testsupport::ClickControl(controlMap_, path, window_, pid_);
}

bool RunningProgram::TypeInto(const std::string& path, const std::string& keys) {
    if (!Click(path)) return false;
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(300)));
    Keys(keys);
    return true;
}

bool RunningProgram::WaitForControl(const std::string& path, bool shown) {
    return testsupport::WaitForControl(controlMap_, path, pid_, shown);
}

std::optional<testsupport::ControlRectangle> RunningProgram::Rectangle(const std::string& path) const {
    return testsupport::FindShownControl(controlMap_, path);
}

std::vector<testsupport::ControlRectangle> RunningProgram::Rectangles(const std::string& path) const {
    return testsupport::FindShownControls(controlMap_, path);
}

bool RunningProgram::WaitFor(const std::string& line, std::chrono::seconds patience) {
    return testsupport::WaitForLogLine(folder_, line, pid_, patience);
}

// Looks for the text anywhere in the log, so a line written earlier in this run satisfies it at
// once. The process is not watched: if it has ended, the full patience passes before the answer is
// false.
bool RunningProgram::WaitForWorkerLine(const std::string& line) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < deadline) {
        if (testsupport::ReadThreadLog(folder_, "OpenGL").find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

// WaitForExit also sets ended_, which keeps the destructor from signalling this process again and
// lets StartAgain go ahead.
void RunningProgram::KillNow() {
    if (pid_ > 0 && !ended_) ::kill(pid_, SIGKILL);
    static_cast<void>(WaitForExit());
}

int RunningProgram::WaitForExit() {
    // Set before the wait and whatever its result, so after this call the destructor no longer
    // asks the program to quit.
    ended_ = true;
    return testsupport::WaitForExit(pid_, std::chrono::seconds(60));
}

std::string RunningProgram::Log() const { return testsupport::ReadThreadLog(folder_, "View"); }

// Walks back from the end until it has passed lines + 1 newlines, since the log's closing newline
// counts as one. For "a\nb\nc\n" and one line it stops at the newline after b and returns "c\n"
// behind the note. A log with fewer newlines comes back whole.
std::string RunningProgram::LogTail(std::size_t lines) const {
    const std::string log = Log();
    std::size_t start = log.size();
    for (std::size_t found = 0; start > 0 && found <= lines;)
        if (log[--start] == '\n') ++found;
    if (start == 0) return log;
    return "[... the log's earlier lines are in " + (folder_ / "Viewer" / "Logs").string() + "]\n" +
           log.substr(start + 1);
}

// gdb holds the program still while it is attached and shows at most 25 frames for each thread, so
// this is meant for a wait that has already failed.
std::string RunningProgram::ThreadStacks() const {
    if (pid_ <= 0 || ended_) return "[the program has ended: no stacks]";
    return "[the program's threads]\n" +
           Run("timeout 120 gdb --batch -p " + std::to_string(pid_) + " -ex 'thread apply all bt 25'");
}

// A directory is listed in no fixed order, so the result is certain only when a single screenshot
// is there; TakeScreenshot sees to that. An unreadable file gives nothing, which lets the caller
// poll while it is being written.
std::optional<Picture> ReadScreenshot(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        // rfind with position 0 tests only the start of the name.
        if (entry.path().filename().string().rfind("Screen ", 0) != 0) continue;
        TIFF* tiff = TIFFOpen(entry.path().c_str(), "r");
        if (!tiff) return std::nullopt;
        std::uint32_t w = 0, h = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
        std::vector<std::uint32_t> raster(std::size_t(w) * h);
        // libtiff's plain RGBA reader puts the bottom row first; the orientation given here puts
        // the top row first, as Picture::At expects.
        const bool read = TIFFReadRGBAImageOriented(tiff, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) == 1;
        // Closed before the result is looked at, so the handle is released on both ways out.
        TIFFClose(tiff);
        if (!read) return std::nullopt;
        Picture picture{int(w), int(h), {}};
        for (const std::uint32_t p : raster)
            picture.pixels.push_back({std::uint8_t(TIFFGetR(p)), std::uint8_t(TIFFGetG(p)), std::uint8_t(TIFFGetB(p)),
                                      std::uint8_t(TIFFGetA(p))});
        return picture;
    }
    return std::nullopt;
}

std::optional<Picture> TakeScreenshot(RunningProgram& program) {
    // The reader takes the first screenshot it finds: earlier ones go first.
    for (const auto& entry : std::filesystem::directory_iterator(program.Folder()))
        if (entry.path().filename().string().rfind("Screen ", 0) == 0) std::filesystem::remove(entry.path());
    // Sent to the focused window, so the program must still have the focus that Ready gave it.
    program.Keys("Print");
    // The file is written at the end of a frame, which can be long while a
    // scan uploads. (The log's "Screenshot signalled" line does not tell
    // this shot from an earlier one.)
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    std::optional<Picture> shot = ReadScreenshot(program.Folder());
    while (!shot && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        shot = ReadScreenshot(program.Folder());
    }
    return shot;
}

bool SaveScreen(RunningProgram& program, const std::string& name) {
    const std::optional<Picture> shot = TakeScreenshot(program);
    if (!shot) return false;
    SavePng(name, shot->width, shot->height, shot->pixels);
    return true;
}

void SavePng(const std::string& name, int width, int height, const std::vector<testsupport::Rgba>& topRowFirst) {
    const std::vector<std::uint8_t> bytes = testsupport::MakePng(width, height, topRowFirst);
    std::ofstream(testsupport::PicturePath(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The rectangle must lie within both pictures, as At checks no bounds. Alpha is ignored. With the
// default of 60, differences of 20, 20 and 20 do not count, while 21, 20 and 20 do.
int ChangedPixels(const Picture& a, const Picture& b, const testsupport::ControlRectangle& r, int threshold) {
    int changed = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > threshold) ++changed;
        }
    return changed;
}

int DifferingFrom(const Picture& picture, const testsupport::ControlRectangle& r, testsupport::Rgba colour) {
    int differing = 0;
    for (int y = r.top; y < r.top + r.height; ++y)
        for (int x = r.left; x < r.left + r.width; ++x) {
            const testsupport::Rgba p = picture.At(x, y);
            // A sum of 12 still passes as the same colour, for example 4 in each channel.
            if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) > 12) ++differing;
        }
    return differing;
}

// The result does not tell whether settled was met: a caller that depends on it must check the
// rectangle again. It is empty when the control was not shown at the last read.
std::optional<testsupport::ControlRectangle> WaitForRectangle(
    const RunningProgram& program, const std::string& path,
    const std::function<bool(const testsupport::ControlRectangle&)>& settled) {
    std::optional<testsupport::ControlRectangle> rectangle;
    // 150 pauses of 200 ms make 30 s, multiplied by the patience factor.
    for (int attempt = 0; attempt < 150 * testsupport::PatienceFactor(); ++attempt) {
        rectangle = program.Rectangle(path);
        if (rectangle && settled(*rectangle)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return rectangle;
}

// As with WaitForRectangle, a picture coming back does not mean it was accepted. The deadline is
// checked between shots, and each shot has a wait of its own, so the whole can take longer than a
// minute.
std::optional<Picture> ScreenshotWhen(RunningProgram& program, const std::function<bool(const Picture&)>& accept) {
    const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(60));
    std::optional<Picture> last;
    while (std::chrono::steady_clock::now() < deadline) {
        last = TakeScreenshot(program);
        if (last && accept(*last)) return last;
    }
    return last;
}

std::optional<Picture> SteadyScreenshot(RunningProgram& program, const std::vector<testsupport::ControlRectangle>& regions,
                                        const std::function<bool(const Picture&)>& accept) {
    constexpr int faintTint = 9;
    std::optional<Picture> previous;
    return ScreenshotWhen(program, [&](const Picture& shot) {
        // The first shot has nothing to be compared with and is never steady. This also guards the
        // dereference below, because && stops before ChangedPixels while previous is empty.
        bool steady = previous.has_value();
        for (const testsupport::ControlRectangle& r : regions)
            steady = steady && ChangedPixels(*previous, shot, r, faintTint) == 0;
        // Kept for steady and unsteady shots alike, so each comparison is with the shot just
        // before.
        previous = shot;
        return steady && accept(shot);
    });
}

void RevealControlsPanel(RunningProgram& program) {
    // Starts well above the edge and ends on the last pixel row, 1079, so the pointer is seen
    // moving into the edge.
    program.MoveTo(kProgramWidth / 2, kProgramHeight - 200);
    program.MoveTo(kProgramWidth / 2, kProgramHeight - 2);
    program.MoveTo(kProgramWidth / 2 + 1, kProgramHeight - 1);
    WaitForRectangle(program, "Doc.OpacityForm", [](const testsupport::ControlRectangle& r) {
        return r.top + r.height == kProgramHeight;
    });
}

std::optional<testsupport::ControlRectangle> WaitForSteadyRectangle(const RunningProgram& program,
                                                                    const std::string& path) {
    std::optional<testsupport::ControlRectangle> previous;
    return WaitForRectangle(program, path, [&previous](const testsupport::ControlRectangle& r) {
        // The first read has no predecessor and never counts as steady, so a control that is shown
        // costs at least one 200 ms pause.
        const bool steady = previous && previous->left == r.left && previous->top == r.top &&
                            previous->width == r.width && previous->height == r.height;
        previous = r;
        return steady;
    });
}

bool ClickUntilShown(RunningProgram& program, const std::string& control, const std::string& shown) {
    return ClickUntil(program, control, [&] { return program.Rectangle(shown).has_value(); });
}

// done is first asked after a click, so call this while the condition does not hold yet: a toggle
// would otherwise be switched away from the wanted state. A click on a control that never showed
// gives up at once, without using the remaining attempts.
bool ClickUntil(RunningProgram& program, const std::string& control, const std::function<bool()>& done,
                std::chrono::seconds patience, const std::function<bool()>& ready) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (ready && !ready()) return false;
        // A control still sliding in would take the click at its old place.
        WaitForSteadyRectangle(program, control);
        if (!program.Click(control)) return false;
        const auto deadline = testsupport::DeadlineAfter(patience);
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    return false;
}

bool ChooseListLine(RunningProgram& program, const std::string& box, int line) {
    // The closed box serves as the measure for both the opened height and the place of the entry,
    // so it must be read before the first click.
    const std::optional<testsupport::ControlRectangle> closed = WaitForSteadyRectangle(program, box);
    if (!closed) return false;
    const auto heightBecomes = [&](const std::function<bool(int)>& test) {
        const auto deadline = testsupport::DeadlineAfter(std::chrono::seconds(10));
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<testsupport::ControlRectangle> now = program.Rectangle(box);
            if (now && test(now->height)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!program.Click(box)) return false;
        if (!heightBecomes([&](int height) { return height > closed->height; })) continue;
        program.ClickAt(closed->left + closed->width / 2, closed->top + line * closed->height + closed->height / 2);
        // Once an entry has been clicked there is no further attempt: another click on the box
        // could choose again or reopen the list.
        return heightBecomes([&](int height) { return height == closed->height; });
    }
    return false;
}

bool RaiseSlider(RunningProgram& program, const std::string& path) {
    const std::optional<testsupport::ControlRectangle> r = program.Rectangle(path);
    if (!r) return false;
    // Three pixels inside the right edge, because left + width is already the first pixel outside.
    program.ClickAt(r->left + r->width - 3, r->top + r->height / 2);
    return true;
}

// The points are screen coordinates, not window ones, since no window is named. There must be at
// least one. The outline is not closed here: a caller who wants that repeats the first point at
// the end.
void OutlineWithTheMouse(const std::vector<std::pair<int, int>>& points) {
    const auto at = [](const std::pair<int, int>& p) { return std::to_string(p.first) + " " + std::to_string(p.second); };
    Run("xdotool mousemove --sync " + at(points.front()) + " mousedown 1");
    for (std::size_t i = 1; i < points.size(); ++i) {
        const auto [xa, ya] = points[i - 1];
        const auto [xb, yb] = points[i];
        // Four steps for each side, the last exactly on the point: from 0 to 10 they are 2, 5, 7
        // and 10.
        for (int step = 1; step <= 4; ++step)
            Run("xdotool sleep 0.05 mousemove --sync " + at({xa + (xb - xa) * step / 4, ya + (yb - ya) * step / 4}));
    }
    Run("xdotool sleep 0.05 mouseup 1");
}

// The file name must stay the one the constructor gives controlMap_.
std::string WaitForShownPath(const RunningProgram& program, const std::string& prefix, const std::string& suffix) {
    const auto end = testsupport::DeadlineAfter(std::chrono::seconds(60));
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string& path : testsupport::ShownPathsEndingWith(program.Folder() / "controls.txt", suffix))
            if (path.rfind(prefix, 0) == 0) return path;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

namespace {

const std::string kSelection = "Doc.BodyAreaSelectionForm";
const std::string kVRControlForm = "Doc.VRControlForm";

}  // namespace

// A failed ASSERT leaves only the function it stands in, so the calling test goes on unless it
// checks for a fatal failure itself.
void StartChest(RunningProgram& program) {
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ChooseChest(program);
}

void ChooseChest(RunningProgram& program) {
    ASSERT_TRUE(program.WaitForControl(kSelection + ".ButtonMale")) << program.LogTail();
    // In VR mode the VR control form is shown at once, in front of the
    // body-area choice (both come with the acceptance, so the map shows
    // them together): the user closes it first.
    if (program.Rectangle(kVRControlForm)) {
        ASSERT_TRUE(ClickUntil(program, kVRControlForm + ".CloseBox", [&] { return !program.Rectangle(kVRControlForm); }))
            << program.LogTail();
    }
    ASSERT_TRUE(program.Click(kSelection + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kSelection + ".ButtonChest")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonChest")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonFinish")) << program.LogTail();
    // The text must match the program's log letter for letter, its spelling included.
    ASSERT_TRUE(program.WaitFor("Uploaded Series Sucessfullly")) << program.LogTail();
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::seconds(3)));
}

void StartHeadAndNeckTumourOnTheLeft(RunningProgram& program) { StartHeadAndNeckTumour(program, TumourSide::Left); }

void StartHeadAndNeckTumour(RunningProgram& program, TumourSide side) {
    ASSERT_TRUE(program.Ready()) << program.LogTail();
    ASSERT_TRUE(program.Click("Doc.EULAForm.Accept")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonMale")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSelection + ".ButtonHeadNeck")) << program.LogTail();
    ASSERT_TRUE(program.Click(kSelection + ".TumorScroll.Tumor.TumorSite_3000001")) << program.LogTail();
    // The side box's rows: "Left", then "Right".
    const std::string sideBox = kSelection + ".LeftRight";
    ASSERT_TRUE(program.WaitForControl(sideBox));
    // Read while the box is still closed, because opening the list makes the rectangle higher and
    // would spoil the row height used below.
    const std::optional<testsupport::ControlRectangle> box = program.Rectangle(sideBox);
    ASSERT_TRUE(box);
    ASSERT_TRUE(program.Click(sideBox)) << program.LogTail();
    const int row = side == TumourSide::Left ? 1 : 2;
    // Row 2, with the box at top 200 and height 30, is clicked at 200 + 60 + 15 = 275.
    program.ClickAt(box->left + box->width / 2, box->top + row * box->height + box->height / 2);
    ASSERT_TRUE(program.Click(kSelection + ".ButtonFinish")) << program.LogTail();
    ASSERT_TRUE(program.WaitFor("Loading Typical Elements")) << program.LogTail();
    ASSERT_TRUE(program.WaitForControl(kSelection, false)) << program.LogTail();
}

// Clicks at least once even when the form is already as wanted, so call it only to change the
// state.
bool ToggleVRControlFormUntil(RunningProgram& program, bool shown) {
    return ClickUntil(
        program, "Doc.SearchForm.ToggleVR",
        [&] { return program.Rectangle(kVRControlForm).has_value() == shown; }, std::chrono::seconds(30),
        [&] {
            // Repeated before each click, as the bar may have slid away during the wait for the
            // form.
            ReachToolBar(program);
            return program.Rectangle("Doc.SearchForm").has_value();
        });
}

void ReachToolBar(RunningProgram& program) {
    // Two different points, so that the pointer really moves even when it already rested on one of
    // them.
    program.MoveTo(960, 0);
    program.MoveTo(961, 1);
    // The bar slides in over some frames, more slowly under load; a click
    // taken from its place in the control map before it rests at the top
    // edge lands beside the button.
    WaitForRectangle(program, "Doc.SearchForm", [](const testsupport::ControlRectangle& r) { return r.top == 0; });
    std::this_thread::sleep_for(testsupport::Stretched(std::chrono::milliseconds(500)));
}

}  // namespace apptest

#pragma once
// The program itself for end-to-end tests: installed in its own folder with
// a window of 1920 x 1080 at 100 % GUI scale, started as a user starts it,
// its window found and focused, typed at and clicked on through the X
// server (xdotool), its controls found by name through the control map it
// keeps (VELKORA_CONTROL_MAP), its screenshots read back. Every wait and
// settling pause here stretches in sanitizer builds (support/Patience.h).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ControlMap.h"
#include "support/PngWriter.h"
#include "support/Patience.h"
#include "support/ProgramLauncher.h"

namespace apptest {

inline constexpr int kProgramWidth = 1920;
inline constexpr int kProgramHeight = 1080;
inline constexpr int kProgramGuiScale = 100;
// Width, height, GUI scale and monitor of the program's window.
inline constexpr const char* kProgramConfig = "1920\r\n1080\r\n100\r\n0\r\n";

// The command's standard output, trimmed; empty when it failed.
std::string Run(const std::string& command);

inline constexpr const char* kStorageTitle = "AGREESCP";

class RunningProgram {
public:
    // `environment`: "NAME=value" entries added for the program. Without a
    // port the program runs with "--disable-PACS"; with one, its
    // SCPSettings.xml has one server on that port, called AE title
    // kStorageTitle, with an alias no other run uses.
    // With a dataset folder, its "Viewer" folder (a phantom profile's
    // reference data and scans) is copied beside the program first.
    // `config`: the program's config text (window size, GUI scale, monitor).
    // `prepare`: writes files into the program's folder and its start
    // folder (given in this order) before the program starts.
    using Preparation = std::function<void(const std::filesystem::path&, const std::filesystem::path&)>;
    explicit RunningProgram(const std::string& name, std::vector<std::string> environment = {},
                            std::optional<int> storageServerPort = std::nullopt,
                            std::optional<std::filesystem::path> dataset = std::nullopt,
                            const std::string& config = kProgramConfig, const Preparation& prepare = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Waits for the main loop and focuses the window; false when either
    // never came.
    bool Ready();
    void Keys(const std::string& keys);
    // Button 1 left, 3 right.
    void ClickAt(int x, int y, int clicks = 1, int button = 1);
    void MoveTo(int x, int y);
    // A left click at the point with the key ("ctrl", "shift") held.
    void ClickHolding(const std::string& key, int x, int y);
    // Presses the button (1 left, 2 middle, 3 right) at the first point,
    // moves to the second in a few steps and releases it there.
    void DragWith(int button, int x0, int y0, int x1, int y1);
    // Wheel steps at the point: positive away from the user (up).
    void Wheel(int x, int y, int steps);
    // Waits for the control at `path` ("Doc.EULAForm.Accept") and clicks its
    // centre; false when it never showed.
    bool Click(const std::string& path);
    // Clicks the text box at `path` and types `keys` into it once the click
    // has given it the keyboard: the mouse input thread handles the click
    // while the main thread takes the keys, so keys typed at once can reach
    // the program before the box has the focus. False when it never showed.
    bool TypeInto(const std::string& path, const std::string& keys);
    // Waits until the control at `path` is shown (or hidden).
    bool WaitForControl(const std::string& path, bool shown = true);
    const std::filesystem::path& Folder() const { return folder_; }
    // The program's X window as xdotool names it, once Ready.
    const std::string& Window() const { return window_; }
    // The folder every run of the program is started in (empty at first),
    // where it keeps "Port.cfg".
    const std::filesystem::path& StartFolder() const { return start_.startFolder; }
    // The control map's rectangle of `path`; nothing while it is not shown.
    std::optional<testsupport::ControlRectangle> Rectangle(const std::string& path) const;
    // Every rectangle of `path` in map order (an open menu's entries).
    std::vector<testsupport::ControlRectangle> Rectangles(const std::string& path) const;
    bool WaitFor(const std::string& line, std::chrono::seconds patience = std::chrono::seconds(60));
    // The same for the OpenGL worker's log ("OpenGL"), where savers, their
    // messages and the tools' callbacks run.
    bool WaitForWorkerLine(const std::string& line);
    int WaitForExit();
    // Ends the program at once with SIGKILL, as a crash or a kill -9 does:
    // nothing of its own shutdown runs.
    void KillNow();
    // Starts the program again in the same folder once it has ended, as a
    // user starts it a second time; the earlier run's logs are moved aside
    // so the log lines waited for are this run's.
    bool StartAgain();
    std::string Log() const;
    // The log's last lines, for a failed assertion's message: a whole log is
    // thousands of lines, and a report that cuts long output keeps only its
    // ends, where the failure itself would be lost.
    std::string LogTail(std::size_t lines = 60) const;
    // Every thread's stack of the running program (gdb), for the message of
    // a wait that ran out: a stalled program and a slow one log alike, their
    // stacks tell them apart.
    std::string ThreadStacks() const;

private:
    // Fails the test when the program's standard error holds a sanitizer
    // report.
    void ExpectNoSanitizerReport() const;

    testsupport::ProgramStart start_;
    int runs_ = 1;
    std::filesystem::path folder_;
    std::filesystem::path controlMap_;
    pid_t pid_ = 0;
    bool ended_ = false;
    std::string window_;
};

// A screenshot the program wrote, top row first.
struct Picture {
    int width = 0, height = 0;
    std::vector<testsupport::Rgba> pixels;
    testsupport::Rgba At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The first "Screen ..." TIFF in the folder; nothing while none is whole.
std::optional<Picture> ReadScreenshot(const std::filesystem::path& folder);
// Presses Print Screen and waits for the screenshot the program writes;
// earlier screenshots in the program's folder are removed first.
std::optional<Picture> TakeScreenshot(RunningProgram& program);
// A screenshot saved as the PNG `name` among the test pictures; false when
// none came.
bool SaveScreen(RunningProgram& program, const std::string& name);

void SavePng(const std::string& name, int width, int height, const std::vector<testsupport::Rgba>& topRowFirst);

// Pixels of the rectangle that differ between two pictures by more than
// `threshold` (the sum over red, green and blue): clearly by default; a
// faint tint coming or going needs a lower one.
int ChangedPixels(const Picture& a, const Picture& b, const testsupport::ControlRectangle& r, int threshold = 60);

// Pixels of the rectangle that differ clearly from the colour.
int DifferingFrom(const Picture& picture, const testsupport::ControlRectangle& r, testsupport::Rgba colour);

// The control's rectangle once it meets `settled`, or as last seen after
// half a minute: docked forms slide a few pixels a frame, and frames are
// slow here.
std::optional<testsupport::ControlRectangle> WaitForRectangle(
    const RunningProgram& program, const std::string& path,
    const std::function<bool(const testsupport::ControlRectangle&)>& settled);

// The control's rectangle once two reads in a row agree (a list still being
// filled moves its rows under a click), or as last seen after half a minute.
std::optional<testsupport::ControlRectangle> WaitForSteadyRectangle(const RunningProgram& program,
                                                                    const std::string& path);

// The first shown control path that starts with `prefix` and ends with
// `suffix`, once one is shown; empty when none came within a minute.
// Clicks `control` until `shown` is in the control map, at most three
// times, each wait 20 s (stretched in sanitizer builds): a click that lands
// while the control is still sliding in or being set up is lost, and a
// user clicks again. False when `shown` never came.
bool ClickUntilShown(RunningProgram& program, const std::string& control, const std::string& shown);

// Clicks `control` once its place holds still, then waits up to `patience`
// (stretched in sanitizer builds) for `done`; at most three clicks, as a
// user clicks again when nothing happened. `ready`, when given, runs before
// each click (bringing a sliding bar back, say); false from it gives up.
// False when `done` never held.
bool ClickUntil(RunningProgram& program, const std::string& control, const std::function<bool()>& done,
                std::chrono::seconds patience = std::chrono::seconds(20),
                const std::function<bool()>& ready = {});

// Clicks the tool bar's "VR", bringing the bar back each time, until the VR
// control form's visibility is `shown`; false when it never was.
bool ToggleVRControlFormUntil(RunningProgram& program, bool shown);

// Opens the drop-down box's list and clicks its entry on `line` (1 for the
// first), for a list that opens below the box: the click waits until the
// list is open (the box's rectangle in the map grows by it), and the box is
// clicked again when its list did not open (a click lost while a frame was
// busy). True once the list closed after the entry's click.
bool ChooseListLine(RunningProgram& program, const std::string& box, int line);

// A click near the right end of a slider's track, which puts its handle near
// the top; false when the slider is not shown.
bool RaiseSlider(RunningProgram& program, const std::string& path);

// The left button held along the points, in steps as a hand moves.
void OutlineWithTheMouse(const std::vector<std::pair<int, int>>& points);

std::string WaitForShownPath(const RunningProgram& program, const std::string& prefix, const std::string& suffix);

// Screenshots until `accept` takes one; the last taken after a minute.
std::optional<Picture> ScreenshotWhen(RunningProgram& program, const std::function<bool(const Picture&)>& accept);

// Screenshots until two in a row agree on every region (no pixel differs by
// more than a faint tint of 9) and `accept` takes the later one: a scene
// still loading, a docked form still sliding or a frame still on its way
// changes between them. The last taken after a minute.
std::optional<Picture> SteadyScreenshot(RunningProgram& program, const std::vector<testsupport::ControlRectangle>& regions,
                                        const std::function<bool(const Picture&)>& accept);

// The mouse on the sliver at the bottom edge brings the docked controls
// panel ("Doc.OpacityForm") back; returns once it sits on that edge.
void RevealControlsPanel(RunningProgram& program);

// The roads into a scene with the default dataset, as a user takes them;
// each ends with a fatal failure when a step never came.
// Accepts the agreement and starts the male chest.
void StartChest(RunningProgram& program);
// The same once the agreement is accepted; a VR control form in front of
// the choice is closed first.
void ChooseChest(RunningProgram& program);
// Accepts the agreement and starts the male head and neck with the first
// tumour site on the given side; its typical structures are drawn on that
// side of the patient.
enum class TumourSide { Left, Right };
void StartHeadAndNeckTumour(RunningProgram& program, TumourSide side);
void StartHeadAndNeckTumourOnTheLeft(RunningProgram& program);
// The mouse at the top edge brings a slid-away tool bar back; returns once
// it rests there (or after half a minute).
void ReachToolBar(RunningProgram& program);

}  // namespace apptest

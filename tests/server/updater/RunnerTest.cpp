// The updater against update servers of the tests' own on loopback: the
// conversation's frames, where received files land, the copy over the
// program's folder, the log upload and clean-up, and servers that fail,
// refuse or send what no honest server would. The tests start the updater;
// the program never does.
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/File.h"
#include "server/support/PlainFrames.h"
#include "server/support/ScriptedPeer.h"
#include "server/updater/Runner.h"
#include "server/wire/PortConfig.h"
#include "support/AllocationCap.h"
#include "support/ChildProcess.h"
#include "support/LogCapture.h"
#include "support/LoopbackPort.h"
#include "support/Watchdog.h"
#include "support/WorkingDirectoryScope.h"

namespace {

namespace fs = std::filesystem;
using servertest::OfferPlainFile;
using servertest::ReadPlainFrame;
using servertest::ScriptedPeer;
using servertest::WritePlainFrame;

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Embedded NULs are kept, which the module's data relies on.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives full paths, folders as well as files. The error_code overloads make a missing folder an
// empty set instead of an exception, and links to folders are listed but not entered.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> found;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.insert(it->path().string());
    return found;
}

// One round of the reply to "Get Files". The folder names go out before the files, and the paths
// use backslashes, as the updater's protocol does.
struct Transfer {
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> files;
};

// An update server's side of the conversation as the test sets it; it
// records the frames it receives and the names of the files sent to it.
struct UpdateServer {
    // With any other text Converse sends it and then ends the conversation, which is how a test
    // plays a refusing server.
    std::string greeting = "Welcome To QX";
    std::string filesReply;    // default: "Sending: " + the transfers' number
    std::string modulesReply;  // default: "Sending: " + the modules' number
    std::vector<Transfer> transfers;
    std::vector<std::pair<std::string, std::string>> modules;
    // Ends the conversation right after the login's reply.
    bool closeAfterGreeting = false;
    // When set, Converse samples its busy flag during the conversation; null skips that. The
    // runner has to outlive the conversation.
    const Runner* runner = nullptr;

    // Guards frames and logNames: the conversation appends to them while the test's own thread is
    // blocked in RunOnce or reads them.
    std::mutex lock;
    std::vector<std::string> frames;
    std::vector<std::string> logNames;
    std::atomic<bool> busyDuringConversation{false};

    // The read comes before the lock, so a peer that is slow to send does not block Frames(). The
    // frame is recorded before the caller judges it, so an unexpected one still shows up in the
    // test's comparison.
    std::string Take(int handle) {
        std::string frame = ReadPlainFrame(handle);
        std::lock_guard hold(lock);
        frames.push_back(frame);
        return frame;
    }
    // Returns a copy made under the lock, so the caller can go through it while the conversation
    // goes on.
    std::vector<std::string> Frames() {
        std::lock_guard hold(lock);
        return frames;
    }
    std::vector<std::string> LogNames() {
        std::lock_guard hold(lock);
        return logNames;
    }

    // Plays the whole exchange in its fixed order: login, files, modules, logs, goodbye. A request
    // that differs from the expected one ends it by returning. One transfer with one folder and
    // one file goes out as "Sending: 1", "1", the folder's name, "1", then the file's own frames.
    void Converse(int handle) {
        Take(handle);
        // Sampled between the login's arrival and the greeting, when the updater is still waiting
        // for its reply and so must be in the middle of a run.
        if (runner) busyDuringConversation = runner->busy.load();
        WritePlainFrame(handle, greeting);
        if (closeAfterGreeting || greeting != "Welcome To QX") return;
        // The updater's requests include their terminating NUL: 9 letters and the NUL make 10
        // here, and likewise 12 for "Get Modules" and 13 for "Sending Logs". The explicit length
        // keeps that NUL in the comparison. The server's own texts go out without one.
        if (Take(handle) != std::string("Get Files", 10)) return;
        WritePlainFrame(handle, filesReply.empty() ? "Sending: " + std::to_string(transfers.size()) : filesReply);
        for (const Transfer& transfer : transfers) {
            WritePlainFrame(handle, std::to_string(transfer.folders.size()));
            for (const std::string& folder : transfer.folders) WritePlainFrame(handle, folder);
            WritePlainFrame(handle, std::to_string(transfer.files.size()));
            for (const auto& [name, data] : transfer.files) OfferPlainFile(handle, name, data, true);
        }
        if (Take(handle) != std::string("Get Modules", 12)) return;
        WritePlainFrame(handle, modulesReply.empty() ? "Sending: " + std::to_string(modules.size()) : modulesReply);
        for (const auto& [name, data] : modules) OfferPlainFile(handle, name, data, true);
        if (Take(handle) != std::string("Sending Logs", 13)) return;
        WritePlainFrame(handle, "Send Away");
        ReceiveLogs(handle);
        // Records the closing frame, so that Frames().back() shows whether the conversation got to
        // its end.
        Take(handle);
    }

    // The receiving side of the log folder: counts and folder names, then
    // each file with the hash, always wanted.
    void ReceiveLogs(int handle) {
        // These frames are read without Take, so they stay out of Frames(), and a test can list
        // the five command frames alone. A count that is not a number becomes 0 and skips its
        // loop.
        const int folders = std::atoi(ReadPlainFrame(handle).c_str());
        for (int i = 0; i < folders; ++i) ReadPlainFrame(handle);
        const int files = std::atoi(ReadPlainFrame(handle).c_str());
        for (int i = 0; i < files; ++i) {
            const std::string name = ReadPlainFrame(handle);
            ReadPlainFrame(handle);  // size
            ReadPlainFrame(handle);  // hash
            // The sender waits for this answer before the data, and for the next one after it, so
            // the reads and writes have to keep this order.
            WritePlainFrame(handle, "Yes");
            ReadPlainFrame(handle);  // data
            WritePlainFrame(handle, "Got It In 0.01 Seconds");
            // Taken after the data has been read and answered, so a listed name stands for a
            // finished exchange, and the lock is not held during socket calls.
            std::lock_guard hold(lock);
            logNames.push_back(name);
        }
    }
};

// Gives each test a working folder of its own, a port file naming a free port, and shortened
// socket time-outs. Tests write Viewer.ini themselves, since its server count and hosts are what
// they vary.
class Updater : public ::testing::Test {
protected:
    void SetUp() override {
        SetSocketTimeouts({2000, 2000, 2000});
        // Kept before the directory changes: TearDown returns to it, and the link test builds its
        // outside folder below it.
        saved_ = fs::current_path();
        // The updater's paths and its log are relative to the program's
        // folder, which is its current directory.
        fs::current_path(work_.Path());
        // The port is chosen before a server listens on it, so the tests assert Listening() before
        // they start the updater.
        port_ = testsupport::FreeLoopbackPort();
        // The file has to exist before Initialize reads it. The one port serves every host in
        // Viewer.ini, so two servers in a test differ by loopback address.
        work_.WriteText("Port.cfg", "<ConnectionPort Value=\"" + std::to_string(port_) + "\"/>\n");
        PortConfig::Initialize(work_.Native("Port.cfg").string());
    }
    void TearDown() override {
        // TearDown comes before the members are destroyed, so the process has already left the
        // working folder when work_ goes.
        fs::current_path(saved_);
        SetSocketTimeouts({});
    }

    // Runs the updater once to its end; its result.
    std::uint32_t RunOnce(Runner& runner) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method has to
        // return one. The tests read exit code 1 as success and 0 as failure.
        EXPECT_EQ(runner.Start(0), 0);
        EXPECT_EQ(runner.Wait(60000), CThread::kWaitEnded);
        return runner.GetExitCode();
    }
    std::string RunnerLog() const { return testsupport::ReadThreadLog(work_.Path(), "Rnnr"); }
    // Compares whole messages, so "Total Directories: 2" is not satisfied by a line ending in 20.
    bool RunnerLogged(const std::string& message) const {
        for (const std::string& line : testsupport::LogLines(RunnerLog()))
            if (testsupport::LogMessage(line) == message) return true;
        return false;
    }
    void WriteLog(const std::string& relative, const std::string& text = "log") const {
        work_.WriteText("Viewer/Logs/" + relative, text);
    }

    // Declared first and therefore destroyed last, so it also covers the destruction of the other
    // members. Its limit is longer than the wait in RunOnce, which gets to report a stuck run
    // first.
    testsupport::Watchdog watchdog_{std::chrono::seconds(120)};
    testsupport::WorkingDirectoryScope work_;
    fs::path saved_;
    int port_ = 0;
};

// Follows a full run: files arrive below Download, are copied to the same relative places below
// Viewer, and the logs go up. The file placed beforehand in Viewer/existing.txt shows replacement,
// and untouched.txt shows that the copy leaves unrelated files alone.
TEST_F(Updater, AnHonestServerUpdatesTheProgramAndReceivesItsLogs) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    work_.WriteText("Viewer/existing.txt", "old");
    work_.WriteText("Viewer/untouched.txt", "mine");
    WriteLog("View 20240101 000000.log", "view log");
    Runner runner;
    UpdateServer server;
    server.runner = &runner;
    // Two transfers, one with a folder and one without, so an empty folder list is exercised too.
    // They account for the "Total Directories: 2" expected in the log.
    server.transfers = {{{"Download\\Sub"}, {{"Download\\Sub\\new.txt", "new file"}}},
                        {{}, {{"Download\\existing.txt", "replaced"}}}};
    // The length 7 counts the NUL in the middle (3 + 1 + 3); without it the string would stop at
    // "mod".
    server.modules = {{"Download\\module.bin", std::string("mod\0ule", 7)}};
    // Declared after the server that its script uses by reference, so it is destroyed before that
    // server.
    ScriptedPeer peer("127.0.0.1", port_, [&](int handle) { server.Converse(handle); });
    ASSERT_TRUE(peer.Listening());

    EXPECT_EQ(RunOnce(runner), 1u);
    // The run can end before the server's side has read the last frame, so the records are
    // examined once the peer is idle.
    ASSERT_TRUE(peer.WaitIdle());
    const std::string name = runner.Name();
    EXPECT_EQ(name, std::string(LocalIPv4()));
    // The name's length varies, so the NUL that ends the login is appended as a character of its
    // own.
    const std::vector<std::string> expected{"Log Into This: " + name + std::string(1, '\0'),
                                            std::string("Get Files", 10), std::string("Get Modules", 12),
                                            std::string("Sending Logs", 13), std::string("Goodbye", 8)};
    EXPECT_EQ(server.Frames(), expected);
    EXPECT_TRUE(RunnerLogged("Total Directories: 2"));
    EXPECT_TRUE(RunnerLogged("Receiving Modules: 1"));

    EXPECT_EQ(ReadAll(work_.Native("Download/Sub/new.txt")), "new file");
    EXPECT_EQ(ReadAll(work_.Native("Download/existing.txt")), "replaced");
    EXPECT_EQ(ReadAll(work_.Native("Download/module.bin")), std::string("mod\0ule", 7));
    EXPECT_EQ(ReadAll(work_.Native("Viewer/Sub/new.txt")), "new file");
    EXPECT_EQ(ReadAll(work_.Native("Viewer/existing.txt")), "replaced");
    EXPECT_EQ(ReadAll(work_.Native("Viewer/module.bin")), std::string("mod\0ule", 7));
    EXPECT_EQ(ReadAll(work_.Native("Viewer/untouched.txt")), "mine");

    // The announced path has the updater's name inserted as a folder after Logs. The list holds
    // this one entry although the run writes a log too: the runner does not send its own.
    EXPECT_EQ(server.LogNames(), std::vector<std::string>{"Viewer\\Logs\\" + name + "\\View 20240101 000000.log"});
    EXPECT_TRUE(server.busyDuringConversation);
    EXPECT_FALSE(runner.busy);
    EXPECT_TRUE(runner.finished);
    EXPECT_TRUE(runner.received);
    EXPECT_TRUE(RunnerLogged("Runr Quitting."));
    EXPECT_TRUE(RunnerLogged("Server: 127.0.0.1 Port: " + std::to_string(port_)));
}

// The first server completes its conversation and the second refuses. The result, the received
// flag and the log clean-up must all follow the second.
TEST_F(Updater, OnlyTheLastServerCounts) {
    work_.WriteText("Viewer/Viewer.ini", "2\n127.0.0.1\n127.0.0.2\n");
    // Adding 100 and dropping the first digit pads the day to two: 1 gives 101 and "01", 30 gives
    // 130 and "30". Thirty logs are enough for a successful run to delete some, so their survival
    // means something.
    for (int day = 1; day <= 30; ++day) WriteLog("View 202401" + std::to_string(100 + day).substr(1) + " 000000.log");
    const std::set<std::string> logsBefore = Listing(work_.Native("Viewer/Logs"));
    Runner runner;
    UpdateServer good;
    UpdateServer refusing;
    refusing.greeting = "Go Away";
    ScriptedPeer first("127.0.0.1", port_, [&](int handle) { good.Converse(handle); });
    ScriptedPeer second("127.0.0.2", port_, [&](int handle) { refusing.Converse(handle); });
    ASSERT_TRUE(first.Listening() && second.Listening());

    EXPECT_EQ(RunOnce(runner), 0u);
    ASSERT_TRUE(first.WaitIdle() && second.WaitIdle());
    EXPECT_EQ(first.Connections(), 1);
    EXPECT_EQ(second.Connections(), 1);
    EXPECT_EQ(good.Frames().back(), std::string("Goodbye", 8)) << "the first server's conversation succeeded";
    EXPECT_FALSE(runner.received);
    EXPECT_TRUE(runner.finished);
    EXPECT_TRUE(RunnerLogged("Runr Quitting."));
    // The run adds a log of its own, so the check is that the earlier paths are still there, not
    // that the two listings are equal.
    std::set<std::string> logsAfter = Listing(work_.Native("Viewer/Logs"));
    for (const std::string& path : logsBefore) EXPECT_TRUE(logsAfter.count(path)) << path << " was deleted";
}

// The log line proves that the first host was tried, and the result of 1 that the run went on to
// the second.
TEST_F(Updater, AHostThatDoesNotResolveIsSkipped) {
    work_.WriteText("Viewer/Viewer.ini", "2\nno-such-host.invalid\n127.0.0.1\n");
    Runner runner;
    UpdateServer server;
    ScriptedPeer peer("127.0.0.1", port_, [&](int handle) { server.Converse(handle); });
    ASSERT_TRUE(peer.Listening());
    EXPECT_EQ(RunOnce(runner), 1u);
    EXPECT_TRUE(RunnerLogged("Server: no-such-host.invalid Port: " + std::to_string(port_)));
    EXPECT_TRUE(runner.received);
}

// 0 and 26 lie just outside the accepted range, and "x" is read as 0, which the logged count
// shows. The run ends before the server loop: no connection, no quitting message, and finished
// stays false.
TEST_F(Updater, ACountOutsideOneToTwentyFiveEndsTheRunAtOnce) {
    for (const std::string count : {"0", "26", "x"}) {
        SCOPED_TRACE("count " + count);
        work_.WriteText("Viewer/Viewer.ini", count + "\n127.0.0.1\n");
        // Removes the previous case's log, so that RunnerLogged sees the messages of this run
        // alone.
        fs::remove_all(work_.Native("Viewer/Logs"));
        Runner runner;
        UpdateServer server;
        ScriptedPeer peer("127.0.0.1", port_, [&](int handle) { server.Converse(handle); });
        ASSERT_TRUE(peer.Listening());
        EXPECT_EQ(RunOnce(runner), 0u);
        EXPECT_EQ(peer.Connections(), 0);
        EXPECT_TRUE(RunnerLogged("Plimbrack Count: " + std::string(count == "26" ? "26" : "0")));
        EXPECT_FALSE(RunnerLogged("Runr Quitting."));
        EXPECT_FALSE(runner.busy);
        EXPECT_FALSE(runner.finished);
    }
}

// No Viewer.ini is written here. The log still names the path tried, with backslashes, and the run
// ends as it does for a bad count.
TEST_F(Updater, WithoutAServerListTheRunEndsAtOnce) {
    Runner runner;
    EXPECT_EQ(RunOnce(runner), 0u);
    EXPECT_TRUE(RunnerLogged("Using " + std::string(WorkingDirectory) + "\\Viewer\\Viewer.ini"));
    EXPECT_FALSE(runner.busy);
    EXPECT_FALSE(runner.finished);
}

// Thirty logs are written and five go: the one in the sub-folder and those of days 1 to 4. Sorting
// by the whole name would put "WsCT" after "View" and delete day 5 instead.
TEST_F(Updater, ThirtyLogsLoseTheFiveLowestAndTheRunnersOwnIsKept) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    // Ordered from the fifth character: the sub-folder's older "WsCT" log
    // sorts before every "View" log.
    WriteLog("old/WsCT 20231231 000000.log");
    for (int day = 1; day <= 29; ++day) WriteLog("View 202401" + std::to_string(100 + day).substr(1) + " 000000.log");
    Runner runner;
    UpdateServer server;
    ScriptedPeer peer("127.0.0.1", port_, [&](int handle) { server.Converse(handle); });
    ASSERT_TRUE(peer.Listening());
    EXPECT_EQ(RunOnce(runner), 1u);
    ASSERT_TRUE(peer.WaitIdle());

    EXPECT_FALSE(fs::exists(work_.Native("Viewer/Logs/old/WsCT 20231231 000000.log")));
    for (int day = 1; day <= 29; ++day) {
        const std::string log = "Viewer/Logs/View 202401" + std::to_string(100 + day).substr(1) + " 000000.log";
        EXPECT_EQ(fs::exists(work_.Native(log)), day > 4) << log;
    }
    EXPECT_FALSE(RunnerLog().empty()) << "the runner's own log stays";
    EXPECT_TRUE(RunnerLogged("Deleting: " + std::string(WorkingDirectory) + "\\Viewer\\Logs\\old\\WsCT 20231231 000000.log"));
    // The upload leaves out the runner's own log but includes the five that are deleted, so 30
    // names arrive.
    for (const std::string& announced : server.LogNames()) EXPECT_EQ(announced.find("Rnnr"), std::string::npos);
    EXPECT_EQ(server.LogNames().size(), 30u);
}

// Each case offers one path that does not stay below Download. The run must fail, keep the
// existing files as they were and create nothing outside the logs.
TEST_F(Updater, DownloadsOutsideTheDownloadFolderAreRefused) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    const std::string settings = ReadAll(work_.Native("Viewer/Viewer.ini"));
    struct Case {
        std::string name;
        std::function<void(UpdateServer&)> arrange;
    };
    // The last case begins with the permitted folder and then climbs out, so testing the prefix
    // alone would let it through.
    for (const Case& c : std::vector<Case>{
             {"a folder", [](UpdateServer& s) { s.transfers = {{{"Viewer\\Planted"}, {}}}; }},
             {"a file", [](UpdateServer& s) { s.transfers = {{{}, {{"Viewer\\Viewer.ini", "1\nevil\n"}}}}; }},
             {"a module", [](UpdateServer& s) { s.modules = {{"Port.cfg", "evil"}}; }},
             {"a climb", [](UpdateServer& s) { s.modules = {{"Download\\..\\Port.cfg", "evil"}}; }}}) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> before = Listing(work_.Path());
        Runner runner;
        UpdateServer server;
        c.arrange(server);
        ScriptedPeer peer("127.0.0.1", port_, [&](int handle) { server.Converse(handle); });
        ASSERT_TRUE(peer.Listening());
        EXPECT_EQ(RunOnce(runner), 0u);
        ASSERT_TRUE(peer.WaitIdle());
        EXPECT_FALSE(runner.received);
        EXPECT_EQ(ReadAll(work_.Native("Viewer/Viewer.ini")), settings);
        EXPECT_FALSE(fs::exists(work_.Native("Viewer/Planted")));
        EXPECT_EQ(ReadAll(work_.Native("Port.cfg")).find("evil"), std::string::npos);
        // A run writes its own log, so new paths are accepted below Viewer/Logs; position 0 means
        // that the path starts with that folder.
        for (const std::string& path : Listing(work_.Path())) {
            if (!before.count(path)) {
                EXPECT_EQ(path.find(work_.Native("Viewer/Logs").string()), 0u) << path << " appeared";
            }
        }
    }
}

TEST_F(Updater, AGreetingWithATrailingNulIsRefused) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    Runner runner;
    UpdateServer server;
    // The greeting has 13 characters, so a length of 14 takes in the literal's NUL. The updater
    // must compare the full length: a C string comparison would accept this reply.
    server.greeting = std::string("Welcome To QX", 14);
    ScriptedPeer peer("127.0.0.1", port_, [&](int handle) {
        server.Converse(handle);
        ReadPlainFrame(handle);  // whatever the updater would send next
    });
    ASSERT_TRUE(peer.Listening());
    EXPECT_EQ(RunOnce(runner), 0u);
    ASSERT_TRUE(peer.WaitIdle());
    EXPECT_EQ(server.Frames().size(), 1u) << "nothing after the login";
    EXPECT_FALSE(RunnerLogged("Runr Getting Files."));
}

// Each script stops or misbehaves at a different point. The updater must give up with result 0,
// still reach its normal end, and leave nothing behind but logs.
TEST_F(Updater, HostileServersEndTheRunWithinTheTimeOuts) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    struct Case {
        std::string name;
        std::function<void(int)> conversation;
    };
    // The largest signed 32-bit value: a count that parses properly but that no server follows up
    // with as many items.
    const std::string huge = "Sending: 2147483647";
    for (const Case& c : std::vector<Case>{
             {"silence", [](int handle) { ReadPlainFrame(handle); ReadPlainFrame(handle); }},
             {"close mid-frame", [](int handle) {
                  ReadPlainFrame(handle);
                  // A frame starts with its length in four bytes, lowest first. This one announces
                  // 20 bytes and delivers two before the script returns.
                  const char part[] = {20, 0, 0, 0, 'W', 'e'};
                  // MSG_NOSIGNAL turns a send to a closed connection into an error return;
                  // otherwise SIGPIPE could end the whole test process.
                  send(handle, part, sizeof part, MSG_NOSIGNAL);
              }},
             {"huge folder count", [&](int handle) {
                  ReadPlainFrame(handle);
                  WritePlainFrame(handle, "Welcome To QX");
                  ReadPlainFrame(handle);
                  WritePlainFrame(handle, huge);
                  // The folder count of the first transfer. No folder name follows, so the updater
                  // is left waiting for one.
                  WritePlainFrame(handle, "2147483647");
              }},
             {"huge module count", [&](int handle) {
                  ReadPlainFrame(handle);
                  WritePlainFrame(handle, "Welcome To QX");
                  ReadPlainFrame(handle);
                  // No transfers, which takes the updater straight on to asking for modules.
                  WritePlainFrame(handle, "Sending: 0");
                  ReadPlainFrame(handle);
                  WritePlainFrame(handle, huge);
              }},
             {"an announced length past the cap", [](int handle) {
                  ReadPlainFrame(handle);
                  // Read lowest byte first this is 0x7FFFFFFF, or 2147483647 bytes. The casts are
                  // needed because 0xFF does not fit a signed char and braces refuse the
                  // narrowing.
                  const char header[] = {char(0xFF), char(0xFF), char(0xFF), 0x7F};
                  send(handle, header, sizeof header, MSG_NOSIGNAL);
              }}}) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> before = Listing(work_.Path());
        Runner runner;
        ScriptedPeer peer("127.0.0.1", port_, c.conversation);
        ASSERT_TRUE(peer.Listening());
        EXPECT_EQ(RunOnce(runner), 0u);
        EXPECT_TRUE(runner.finished);
        for (const std::string& path : Listing(work_.Path())) {
            if (!before.count(path)) {
                EXPECT_EQ(path.find(work_.Native("Viewer/Logs").string()), 0u) << path << " appeared";
            }
        }
    }
}

TEST_F(Updater, LengthsAnnouncedByAServerAreNotTrustedWithMemory) {
    work_.WriteText("Viewer/Viewer.ini", "1\n127.0.0.1\n");
    const int port = port_;
    const fs::path work = work_.Path();
    // The allocation cap and the changed globals belong to the child process and do not reach the
    // other tests. Port and folder are passed as copies.
    testsupport::InChildProcess([port, work] {
        // The child runs in a folder of its own; the updater's is this one.
        fs::current_path(work);
        // Set along with the current directory, because the updater also builds paths from this
        // global.
        WorkingDirectory = work.string();
        // A frame header announcing almost 2 GiB, where the login's reply, a
        // folder's name and a file's data are expected.
        const std::string header{char(0xFF), char(0xFF), char(0xFF), char(0x7F)};
        ScriptedPeer peer("127.0.0.1", port, [&](int handle) {
            ReadPlainFrame(handle);
            WritePlainFrame(handle, "Welcome To QX");
            ReadPlainFrame(handle);
            WritePlainFrame(handle, "Sending: 1");
            WritePlainFrame(handle, "1");
            // One transfer and one folder have been announced, so this header stands where the
            // folder's name should be.
            send(handle, header.data(), header.size(), MSG_NOSIGNAL);
        });
        ASSERT_TRUE(peer.Listening());
        // The cap is 1 GiB and the header announces almost 2, so reserving the announced length up
        // front would exceed it.
        const testsupport::AllocationCap cap(std::size_t(1) << 30);
        ASSERT_TRUE(cap.Installed());
        Runner runner;
        ASSERT_EQ(runner.Start(0), 0);
        ASSERT_EQ(runner.Wait(60000), CThread::kWaitEnded);
        EXPECT_EQ(runner.GetExitCode(), 0u);
        EXPECT_FALSE(cap.Exceeded());
        EXPECT_TRUE(runner.finished) << "the process and the run went on";
        EXPECT_FALSE(fs::exists(work / "Download"));
    });
}

// Calls the copy directly, without a server or a run, with a link on each side: a linked file in
// the source and a linked folder in the destination.
TEST_F(Updater, TheCopyRefusesLongPathsAndLinks) {
    EXPECT_FALSE(Runner::CopyDirectory("Download\\*.*", std::string(260, 'v')));
    work_.WriteText("Download/plain.txt", "plain");
    // Lies outside the working folder, so a write through the link would show there. The process
    // id keeps concurrent runs apart.
    const fs::path outside = fs::absolute(saved_ / ("copy-outside-" + std::to_string(getpid())));
    fs::create_directories(outside);
    // The temporary stream closes at the end of the statement, so the text is on file before the
    // copy starts.
    std::ofstream(outside / "secret.txt") << "secret";
    fs::create_symlink(outside / "secret.txt", work_.Native("Download/link.txt"));
    fs::create_directories(work_.Native("Viewer"));
    fs::create_directory_symlink(outside, work_.Native("Viewer/Planted"));
    // A real folder in the source with the same name as the link in the destination: following
    // that link would put over.txt in the outside folder.
    work_.WriteText("Download/Planted/over.txt", "over");

    EXPECT_FALSE(Runner::CopyDirectory("Download\\*.*", "Viewer\\")) << "a link in the way fails the copy";
    // The refused entry makes the copy return false, yet the plain file still gets across.
    EXPECT_EQ(ReadAll(work_.Native("Viewer/plain.txt")), "plain");
    // symlink_status examines the entry itself. A plain exists would follow a link and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(work_.Native("Viewer/link.txt")))) << "a link is not copied";
    EXPECT_FALSE(fs::exists(outside / "over.txt")) << "nothing is written through a link";
    fs::remove_all(outside);
}

}  // namespace

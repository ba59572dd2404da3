/*
 * Checks which record of its list the store server ends up serving when a record's instance name
 * or port is already taken. A spawned Python child binds the abstract socket address derived from
 * a record's name, and the server started afterwards in this process then finds that instance
 * held. The holder has to be constructed before the server; its constructor waits for the child's
 * answer, so the address is settled by the time the server looks. The remaining tests use a plain
 * listener on the port, and a lock that outlives the server that took it.
 */
#include <gtest/gtest.h>
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "import/support/StoreServerFixture.h"
#include "platform/system/InstanceLock.h"
#include "support/LogCapture.h"
#include "support/PythonInterpreter.h"

namespace {

using namespace importtest;

// Has to match the name the server builds for a record, since both the holder's address and the
// expected log line come from it. Alias A, port 104 and title T give Global\A_104_T.
String InstanceName(const SCPSetting& setting) {
    return "Global\\" + setting.Alias + "_" + String(static_cast<int>(setting.Port)) + "_" + setting.Title;
}

// Another process holding the record's instance, as a server serving it
// does: a Python interpreter bound to the same abstract socket address. It
// is spawned, not forked: a child forked from this threaded test process
// runs the fork handlers of every library loaded, and under the thread
// sanitizer a child that starts a thread there is ended before it answers.
class InstanceHolder {
public:
    explicit InstanceHolder(const String& name) {
        const std::string abstractName = InstanceLockSocketName(name);
        const std::string python = testsupport::PythonInterpreter();
        const char* script =
            "import socket, sys, time\n"
            "holder = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
            "try:\n"
            "    holder.bind(b'\\0' + sys.argv[1].encode())\n"
            "    taken = b'1'\n"
            "except OSError:\n"
            "    taken = b'0'\n"
            "sys.stdout.buffer.write(taken)\n"
            "sys.stdout.flush()\n"
            "time.sleep(120)\n";
        // The child answers with one byte through this pipe: '1' when its bind succeeded, '0' when
        // the address was already in use or could not be bound.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        // With -c, Python sets sys.argv[0] to "-c", so the socket name arrives as sys.argv[1]. The
        // pointers refer to the strings above, which have to live until the spawn returns.
        std::vector<char*> arguments = {const_cast<char*>(python.c_str()), const_cast<char*>("-c"),
                                        const_cast<char*>(script), const_cast<char*>(abstractName.c_str()),
                                        nullptr};
        const int spawned = posix_spawnp(&child_, python.c_str(), &actions, nullptr, arguments.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0) << "cannot start " << python;
        // A failed spawn leaves the pid unspecified; -1 keeps Kill from signalling some unrelated
        // process.
        if (spawned != 0) child_ = -1;
        // Without its own copy of the writing end, a holder that ends before
        // it answers gives end of file here, not a wait without end.
        close(ready[1]);
        char taken = 0;
        ssize_t got = -1;
        do {
            got = read(ready[0], &taken, 1);
        } while (got < 0 && errno == EINTR);
        EXPECT_EQ(got, 1) << "the holder ended before it answered";
        EXPECT_EQ(taken, '1');
        close(ready[0]);
    }
    ~InstanceHolder() { Kill(); }
    // Waiting after the signal matters: once waitpid returns, the child has exited and its socket
    // is closed, so the address can be bound again. Resetting child_ makes the destructor's second
    // call do nothing.
    void Kill() {
        if (child_ <= 0) return;
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
};

TEST(Instances, ARecordHeldByAnotherProcessMovesToTheNextRecord) {
    const SCPSetting first = LoopbackSetting("held", FreePort());
    const SCPSetting second = LoopbackSetting("free", FreePort());
    InstanceHolder holder(InstanceName(first));
    testsupport::LogCapture log;
    RunningServer server("held", {first, second});
    ASSERT_TRUE(server.Server().IsServing());
    EXPECT_TRUE(log.HasMessage("Already Found Instance of: " + InstanceName(first)));
    EXPECT_EQ(server.Port(), second.Port);
    // The 11 is the length of \Scratch\1\, so only the end of the path is compared. The 1 is the
    // zero-based index of the second record.
    EXPECT_EQ(server.Server().GetOutputDirectory().substr(server.Server().GetOutputDirectory().size() - 11),
              "\\Scratch\\1\\");
    EXPECT_TRUE(std::filesystem::is_directory(server.Scratch(1)));
    EXPECT_EQ(Echo(second.Port), 0);
}

// An abstract socket address leaves no file behind and goes with its socket, so even a holder
// killed without any cleanup must not block the record.
TEST(Instances, AKilledHolderFreesItsRecord) {
    const SCPSetting setting = LoopbackSetting("killed", FreePort());
    InstanceHolder holder(InstanceName(setting));
    holder.Kill();
    RunningServer server("killed", {setting});
    ASSERT_TRUE(server.Server().IsServing());
    EXPECT_EQ(server.Port(), setting.Port);
}

// With no further record to move to, the server must start no task and leave the port unanswered.
TEST(Instances, AOneRecordListHeldElsewhereServesNothing) {
    const SCPSetting setting = LoopbackSetting("only", FreePort());
    InstanceHolder holder(InstanceName(setting));
    RunningServer server("only", {setting});
    EXPECT_FALSE(server.Server().IsServing());
    EXPECT_FALSE(server.Server().IsServerTaskRunning());
    EXPECT_NE(Echo(setting.Port), 0);
}

TEST(Instances, ATakenPortMovesToTheNextRecord) {
    const int takenPort = FreePort();
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    // The address stays zero, which is INADDR_ANY, so the port is taken on every local IPv4
    // address, loopback included.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(takenPort);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    testsupport::LogCapture log;
    const SCPSetting second = LoopbackSetting("port-free", FreePort());
    RunningServer server("port", {LoopbackSetting("port-taken", takenPort), second});
    // Closed only now, because the listener has to hold the port while the server's constructor
    // goes through the records.
    close(listener);
    ASSERT_TRUE(server.Server().IsServing());
    EXPECT_EQ(server.Port(), second.Port);
    bool logged = false;
    for (const std::string& message : log.Messages()) logged |= message.rfind("cannot create network: ", 0) == 0;
    EXPECT_TRUE(logged);
}

TEST(Instances, ThisProcessKeepsARecordItServedOnceStopped) {
    const SCPSetting setting = LoopbackSetting("kept", FreePort());
    { RunningServer server("kept-first", {setting}); }
    EXPECT_FALSE(TakeInstanceLock(InstanceName(setting)));
}

}  // namespace

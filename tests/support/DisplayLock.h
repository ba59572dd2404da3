#pragma once
// Some things of the X server are one for every test process that CTest runs
// at once under the same Xvfb: the clipboard, the keyboard focus, the
// pointer. A test that needs one of them undisturbed holds the lock of that
// purpose, across processes, for as long as it uses it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class DisplayLock {
public:
    explicit DisplayLock(const std::string& purpose) {
        const char* display = std::getenv("DISPLAY");
        std::string name = "velkora-x-" + purpose + std::string(display ? display : "") + ".lock";
        for (char& c : name)
            if (c == ':' || c == '/') c = '_';
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }
    ~DisplayLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    int fd_ = -1;
};

// The clipboard: a test that writes it and reads it back holds this, so
// another process's text can never land in between.
class XClipboardLock : public DisplayLock {
public:
    XClipboardLock() : DisplayLock("clipboard") {}
};

// The keyboard focus and the pointer: a test that types or clicks through
// the server's input (XTEST) holds this, so no other test moves the focus
// or the pointer meanwhile.
class XInputLock : public DisplayLock {
public:
    XInputLock() : DisplayLock("input") {}
};

}  // namespace testsupport

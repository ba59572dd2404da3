#pragma once
// The X server's clipboard is one for every test process that CTest runs at
// once under the same Xvfb: a test that writes the clipboard and reads it back
// holds this lock for as long as it uses the clipboard, so another process's
// text can never land in between.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

class XClipboardLock {
public:
    XClipboardLock() {
        const char* display = std::getenv("DISPLAY");
        std::string name = "velkora-x-clipboard" + std::string(display ? display : "") + ".lock";
        for (char& c : name)
            if (c == ':' || c == '/') c = '_';
        const std::string path = (std::filesystem::temp_directory_path() / name).string();
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
        }
    }
    ~XClipboardLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    XClipboardLock(const XClipboardLock&) = delete;
    XClipboardLock& operator=(const XClipboardLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace testsupport

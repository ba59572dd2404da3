#pragma once
// The X server's clipboard is one for every test process that CTest runs at
// once under the same Xvfb: a test that writes the clipboard and reads it back
// holds this lock for as long as it uses the clipboard, so another process's
// text can never land in between.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The clipboard's text as another program (xclip) reads it, line ends
// untouched; empty when no owner answered within 20 s. A reader in the
// clipboard owner's own process must keep its event loop turning meanwhile.
inline std::string ReadClipboardWithXclip() {
    std::string text;
    if (FILE* pipe = popen("timeout 20 xclip -o -selection clipboard 2>/dev/null", "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

}  // namespace testsupport

#pragma once
// Where clipboard text is kept. The clipboard functions exchange whole
// blocks: the text's bytes with their terminating NULs, as the system's
// plain-text clipboard format holds them. The program uses SDL's clipboard;
// tests put a memory clipboard in its place, which holds any bytes, inner
// NULs included.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // Makes the block the clipboard's contents; false when it could not.
    virtual bool PutBlock(const std::string& block) = 0;
    // The clipboard's text block; nullopt when it holds no text.
    virtual std::optional<std::string> ReadBlock() = 0;
};

// SDL's clipboard (the X selection). A C string there: the block's bytes up
// to its first NUL go in, and a read gives the text with one terminating NUL.
// SDL's calls run on the main thread; other threads hand them over.
class SdlClipboard : public ClipboardBackend {
public:
    bool PutBlock(const std::string& block) override;
    std::optional<std::string> ReadBlock() override;
};

// A clipboard in memory that keeps blocks byte for byte; any thread.
class MemoryClipboard : public ClipboardBackend {
public:
    bool PutBlock(const std::string& block) override;
    std::optional<std::string> ReadBlock() override;
    // Empties it: it then holds no text.
    void Clear();

private:
    std::mutex lock_;
    std::optional<std::string> block_;
};

// The clipboard the functions use; null gives SDL's back.
void SetClipboardBackend(std::shared_ptr<ClipboardBackend> backend);
std::shared_ptr<ClipboardBackend> GetClipboardBackend();

}  // namespace platform

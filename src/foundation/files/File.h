#pragma once
// An in-memory byte buffer with a cursor, written to disk and loaded from it
// in one piece, and the whole-file helpers beside it: the working directory,
// the size of a file and a whole file as bytes.
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/text/String.h"

// Results of the File operations; each name is also the text logged.
enum FileStatus : int {
    BufferSuccess = 0,
    BufferOutOfMemory = 1,
    BufferEndOfBuffer = 2,
    BufferNoData = 3,
    BufferCopyFailed = 4,
    BufferFileOpenFailed = 5,
};

// "success", "BufferOutOfMemory", ...
const char* FileStatusName(FileStatus status);

class File {
public:
    File() = default;
    virtual ~File();
    // Position 0 and no contents; the capacity is kept for the next build-up.
    virtual void Clear();

    std::uint64_t GetSize() const { return contents.size(); }

    // Writes count bytes at the position, overwriting inside the contents and
    // growing them past the end, and moves the position behind them.
    [[nodiscard]] FileStatus Put(const void* data, std::uint64_t count);
    // Reads four bytes (little-endian) at the position and moves past them.
    // A failure moves nothing.
    [[nodiscard]] FileStatus GetInt(std::int32_t& value);

    // Replaces the contents with a whole file; the position stays 0. A failure
    // leaves the buffer empty.
    [[nodiscard]] FileStatus Load(const String& path);
    // Creates or truncates the file and writes the whole contents.
    [[nodiscard]] FileStatus Save(const String& path) const;

private:
    std::vector<std::uint8_t> contents;
    std::uint64_t position = 0;
};

// The process's current directory without a trailing separator. Filled at
// static initialisation and again by start-up once the executable's folder is
// current; every data path is this text followed by a relative path that
// begins with a backslash ("\Viewer\Data\").
extern String WorkingDirectory;

// Reads the current directory into WorkingDirectory and returns a copy.
String GetWorkingDirectory();

// Size in bytes of a regular file; 0 when it is missing or no regular file.
std::int64_t GetFileSize(const String& path);

// The whole file; empty when it is missing, empty or cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const String& path);

// The whole file as text, bytes unchanged (line ends included); empty when
// it is missing, no regular file, empty or cannot be read.
String ReadTextFile(const String& path);

// Writes text as the whole file, every step checked: true only when the
// open, the write and the close all succeeded, so a full disc is not
// passed off as a whole file.
bool WriteFileText(const String& path, std::string_view text);

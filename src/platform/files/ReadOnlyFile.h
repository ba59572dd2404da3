#pragma once
// A file opened for reading through the system's own file descriptors rather
// than a C stream. Opening and closing a C stream links it into the process's
// list of open streams under one lock, which threads that open thousands of
// files at once queue on; a descriptor takes no lock of the process.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class ReadOnlyFile {
public:
    // Opens the file at `nativePath` (native form); IsOpen tells whether it did.
    explicit ReadOnlyFile(const std::string& nativePath);
    ~ReadOnlyFile();

    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return descriptor >= 0; }
    // True when the file did not open because nothing is found at the path.
    bool NotFound() const;

    // The file's size in bytes; -1 when it is not open or cannot be told.
    std::int64_t Size() const;

    // Reads up to `size` bytes from `offset` into `buffer`: fewer only at the
    // end of the file. -1 when the file is not open or a read fails (a
    // folder, a device error).
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) const;

    void Close();

private:
    int descriptor = -1;
    int openError = 0;
};

}  // namespace platform

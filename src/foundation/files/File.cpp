#include "foundation/files/File.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <system_error>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

namespace fs = std::filesystem;

// Constant-initialised, so that code running during static initialisation in
// other files may read or fill it before this file's initialisers run.
// Clang 14 cannot evaluate libstdc++ 12's string constructor at compile time
// (it refuses the write to the small-string buffer): the fuzz build, its one
// user here, gets an ordinary global.
#if !defined(__clang__) || __clang_major__ >= 15
constinit
#endif
String WorkingDirectory;

namespace {

const bool workingDirectoryFilled = (GetWorkingDirectory(), true);

void LogError(int line, const char* function, FileStatus status) {
    Log(LogErrorLine(line, function, FileStatusName(status)), true);
}

// Resizes without letting an impossible size escape as an exception.
bool TryResize(std::vector<std::uint8_t>& bytes, std::uint64_t size) {
    if (size > bytes.max_size()) return false;
    try {
        bytes.resize(std::size_t(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// Size in bytes of a regular file at a native path; 0 when it is missing or
// no regular file.
std::int64_t NativeFileSize(const std::string& native) {
    std::error_code error;
    if (!fs::is_regular_file(native, error)) return 0;
    const std::uintmax_t size = fs::file_size(native, error);
    return error ? 0 : std::int64_t(size);
}

// One whole file into `bytes`, which must be empty; shared by File::Load and
// ReadFileBytes. The path is resolved once for both the size and the read.
FileStatus ReadWholeFile(const String& path, std::vector<std::uint8_t>& bytes) {
    const std::string native = ToNativePath(path);
    const std::int64_t size = NativeFileSize(native);
    if (size <= 0) return BufferNoData;
    std::ifstream file(native, std::ios::binary);
    if (!file.is_open()) return BufferFileOpenFailed;
    if (!TryResize(bytes, std::uint64_t(size))) return BufferOutOfMemory;
    file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    // A file that shrank since its size was taken gives what it still holds.
    bytes.resize(std::size_t(file.gcount()));
    return BufferSuccess;
}

}  // namespace

const char* FileStatusName(FileStatus status) {
    switch (status) {
        case BufferSuccess: return "success";
        case BufferOutOfMemory: return "BufferOutOfMemory";
        case BufferEndOfBuffer: return "BufferEndOfBuffer";
        case BufferNoData: return "BufferNoData";
        case BufferCopyFailed: return "BufferCopyFailed";
        case BufferFileOpenFailed: return "BufferFileOpenFailed";
    }
    return "";
}

File::~File() { File::Clear(); }

void File::Clear() {
    contents.clear();
    position = 0;
}

FileStatus File::Put(const void* data, std::uint64_t count) {
    if (count == 0) return BufferSuccess;
    if (!data) {
        LogError(__LINE__, "File::Put", BufferCopyFailed);
        return BufferCopyFailed;
    }
    const std::size_t oldSize = contents.size();
    // The position never lies past the contents, so this cannot wrap.
    const bool fits = count <= contents.max_size() - position;
    const std::uint64_t end = position + count;
    if (!fits || (end > oldSize && !TryResize(contents, end))) {
        LogError(__LINE__, "File::Put", BufferOutOfMemory);
        return BufferOutOfMemory;
    }
    std::uint8_t* target = contents.data() + position;
    std::memcpy(target, data, std::size_t(count));
    if (std::memcmp(target, data, std::size_t(count)) != 0) {
        if (end > oldSize) contents.resize(oldSize);
        LogError(__LINE__, "File::Put", BufferCopyFailed);
        return BufferCopyFailed;
    }
    position = end;
    return BufferSuccess;
}

FileStatus File::GetInt(std::int32_t& value) {
    if (contents.empty()) {
        LogError(__LINE__, "File::Get", BufferNoData);
        return BufferNoData;
    }
    if (contents.size() - position < sizeof value) {
        LogError(__LINE__, "File::Get", BufferEndOfBuffer);
        return BufferEndOfBuffer;
    }
    const std::uint8_t* source = contents.data() + position;
    std::memcpy(&value, source, sizeof value);
    if (std::memcmp(&value, source, sizeof value) != 0) return BufferCopyFailed;
    position += sizeof value;
    return BufferSuccess;
}

FileStatus File::Load(const String& path) {
    Clear();
    const FileStatus status = ReadWholeFile(path, contents);
    if (status != BufferSuccess) {
        contents.clear();
        Log(FileStatusName(status), true);
    }
    return status;
}

FileStatus File::Save(const String& path) const {
    std::ofstream file(ToNativePath(path), std::ios::binary | std::ios::trunc);
    if (!file.is_open()) return BufferFileOpenFailed;
    file.write(reinterpret_cast<const char*>(contents.data()), std::streamsize(contents.size()));
    file.close();
    // A write that did not reach the disk (a full disk) is no success either.
    return file.fail() ? BufferFileOpenFailed : BufferSuccess;
}

String GetWorkingDirectory() {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    // Without a current directory, paths stay relative to wherever the process
    // is rather than turning into paths below the root.
    String text = error || current.empty() ? String(".") : String(current.string());
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    WorkingDirectory = text;
    return text;
}

std::int64_t GetFileSize(const String& path) { return NativeFileSize(ToNativePath(path)); }

std::vector<std::uint8_t> ReadFileBytes(const String& path) {
    std::vector<std::uint8_t> bytes;
    if (ReadWholeFile(path, bytes) != BufferSuccess) return {};
    return bytes;
}

String ReadTextFile(const String& path) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return String(std::string(bytes.begin(), bytes.end()));
}

bool WriteFileText(const String& path, std::string_view text) {
    std::FILE* file = std::fopen(ToNativePath(path).c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

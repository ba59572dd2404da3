// A volume's mask file: the mask texture's level 0, one byte per voxel, in an
// encrypted record file whose key material is made from the volume's content
// hash, so that only the scan it belongs to reads it.
#include <GL/glew.h>

#include <Poco/Exception.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/Hash.h"
#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/Paths.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "volume/data/BasicVolumeTexture.h"
#include "foundation/files/FileReplacement.h"

namespace {

const char* const MaskCipher = "aes-256-cbc";

// The mask file of a volume and the bytes it holds: dimX * dimY * dimZ, one
// per voxel position whatever a voxel's components.
struct MaskFileTarget {
    String hash;
    String path;
    std::size_t n = 0;
};

// The volume's mask file, logged with "Trying to <action> Mask File". Empty
// (and logged as such) for a volume without a kept hash or voxels: volumes
// that never computed their hash would all share "Mask..mask", and computing
// it here would change the set hashes stored documents are keyed by.
std::optional<MaskFileTarget> FindMaskFile(BasicVolumeTexture& volume, const char* action) {
    MaskFileTarget target{volume.GetKeptHash(), String(), volume.MaskLength()};
    if (target.hash.empty()) {
        Log(String("No Mask File to ") + action + ": the volume has no content hash");
        return std::nullopt;
    }
    if (target.n == 0) {
        Log(String("No Mask File to ") + action + ": the volume's voxels do not fill its dimensions");
        return std::nullopt;
    }
    target.path = BasicVolumeTexture::MaskFilePath(target.hash);
    Log(String("Trying to ") + action + " Mask File: " + target.path + " (" + String(target.n) + " bytes)");
    return target;
}

// Every byte the same as value.
bool AllBytesAre(const std::vector<std::uint8_t>& bytes, std::uint8_t value) {
    return std::all_of(bytes.begin(), bytes.end(), [value](std::uint8_t byte) { return byte == value; });
}

// The bytes of the mask file at path, n at most; the rest of the n stay 0 for
// a clean file that holds fewer. Empty when the file does not open with this
// key material or is damaged anywhere, the part after the mask included.
std::vector<std::uint8_t> ReadMaskBytes(const String& path, const String& hash, std::size_t n) {
    std::vector<std::uint8_t> bytes(n, 0);
    try {
        EncryptedFileReader reader(path, MaskCipher, hash, Sha256Hex(hash));
        std::istream& records = reader.GetReader().stream();
        if (records.fail()) return {};
        records.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
        // A quiet end of data is a short file; the soundness check below
        // still reads the cipher's end. A damaged stream stays failed.
        if (!records && !records.bad() && records.eof()) records.clear();
        if (!reader.Close()) return {};
        return bytes;
    } catch (const Poco::Exception& error) {
        Log("Cannot read mask file " + path + ": " + String(error.displayText()));
    } catch (const std::exception& error) {
        Log("Cannot read mask file " + path + ": " + String(error.what()));
    }
    return {};
}

}  // namespace

String BasicVolumeTexture::MaskFilePath(const String& hash) {
    return WorkingDirectory + "\\Alignments\\Mask." + hash + ".mask";
}

bool BasicVolumeTexture::SaveMask() {
    const std::optional<MaskFileTarget> target = FindMaskFile(*this, "Save");
    if (!target) return false;
    const auto& [hash, path, n] = *target;
    const std::vector<std::uint8_t> mask = ReadMask();
    if (mask.empty()) {
        Log("Mask not saved: the volume has no mask texture of its size");
        return false;
    }
    MakeDirectoryPath(path);
    const bool saved = ReplaceFile(path, [&](const String& temporary) {
        EncryptedFileWriter writer(temporary, MaskCipher, hash, Sha256Hex(hash));
        writer.GetWriter().writeRaw(reinterpret_cast<const char*>(mask.data()), static_cast<std::streamsize>(n));
        return writer.Close();
    });
    if (!saved) {
        Log("Mask file not saved: " + path);
        return false;
    }
    Log("Saved Mask File Successfully");
    return true;
}

bool BasicVolumeTexture::LoadMask() {
    if (!maskTexture) return false;
    const std::optional<MaskFileTarget> target = FindMaskFile(*this, "Load");
    if (!target) return false;
    const auto& [hash, path, n] = *target;
    if (GetFileSize(path) == 0) return false;
    const std::vector<std::uint8_t> mask = ReadMaskBytes(path, hash, n);
    if (mask.empty()) {
        Log("Mask file cannot be read: " + path);
        return false;
    }
    // An empty or full mask selects nothing useful: the threshold mask is
    // computed instead.
    if (AllBytesAre(mask, 0) || AllBytesAre(mask, 255)) return false;
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    if (maskTexture->Upload3D(mask.data(), 4, dimensions.x, dimensions.y, dimensions.z, GL_UNSIGNED_BYTE, GL_RED,
                              GL_R8) != TextureResult::Done)
        return false;
    Log("Loaded Mask File Successfully");
    return true;
}

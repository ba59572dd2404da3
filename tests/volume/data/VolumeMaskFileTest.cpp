// Mask files against an independent reader and writer of encrypted record
// files (tests/tools/encrypted_records.py: hashlib, AES-CBC and zlib), and
// against foreign, damaged and unwritable files. The mask texture is made
// here as the upload will make it, and read back from the graphics card.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/codec/Hash.h"
#include "foundation/files/File.h"
#include "gl/textures/TextureHandle.h"
#include "gl/textures/TextureManager.h"
#include "support/ChildProcess.h"
#include "support/FileText.h"
#include "support/GLTestWindow.h"
#include "support/LogCapture.h"
#include "support/PythonTool.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/data/BasicVolumeTexture.h"
#include "foundation/files/FileReplacement.h"

namespace {

namespace fs = std::filesystem;
using Volume = BasicVolumeTexture::Pointer;
using Bytes = std::vector<std::uint8_t>;

constexpr int Width = 8, Height = 4, Depth = 3;
constexpr std::size_t VoxelCount = std::size_t(Width) * Height * Depth;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A mask a user could have drawn: mixed inside and outside, some edges.
Bytes DrawnMask() {
    Bytes mask(VoxelCount, 0);
    for (std::size_t i = 0; i < VoxelCount; ++i) mask[i] = i % 3 == 0 ? 255 : (i % 7 == 0 ? 128 : 0);
    return mask;
}

// Bytes that hardly compress, so their file spans many cipher blocks.
Bytes ScatteredBytes(std::size_t count) {
    Bytes bytes(count, 0);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 24);
    }
    return bytes;
}

Bytes ScatteredMask() { return ScatteredBytes(VoxelCount); }

// Each test runs with a working directory of its own, so the mask files of
// one test never meet another's.
class MaskFile : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::TestWindow();
        scratch.emplace();
        folder = scratch->Path();
    }
    void TearDown() override { scratch.reset(); }

    // A volume with a content hash and a mask texture holding mask.
    Volume MakeVolume(float seed, const Bytes& mask) {
        Volume volume = std::make_shared<BasicVolumeTexture>("");
        volume->dimensions = {Width, Height, Depth};
        volume->AllocateVoxels();
        for (std::size_t i = 0; i < VoxelCount; ++i) volume->voxels[i] = seed + float(i);
        volume->GetHash();
        AttachMask(*volume, mask);
        return volume;
    }

    // A volume of colour voxels (components floats each) with a content
    // hash and a mask texture holding mask.
    Volume MakeColourVolume(float seed, const Bytes& mask, int components) {
        Volume volume = std::make_shared<BasicVolumeTexture>("");
        volume->dimensions = {Width, Height, Depth};
        volume->pixelFormat = components == 3 ? GL_RGB : GL_RGBA;
        volume->internalFormat = components == 3 ? GL_RGB32F : GL_RGBA32F;
        volume->voxels.assign(VoxelCount * std::size_t(components), 0.0f);
        for (std::size_t i = 0; i < volume->voxels.size(); ++i) volume->voxels[i] = seed + float(i);
        volume->GetHash();
        AttachMask(*volume, mask);
        return volume;
    }

    void AttachMask(BasicVolumeTexture& volume, const Bytes& mask) {
        const String name = "Mask3D MaskFileTest " + String(++textures);
        EXPECT_EQ(TextureManager::Instance().Allocate(name, 3), TextureResult::Done);
        volume.maskTexture = TextureManager::Instance().Get(name);
        EXPECT_EQ(volume.maskTexture->Upload3D(mask.data(), 4, Width, Height, Depth, GL_UNSIGNED_BYTE, GL_RED, GL_R8),
                  TextureResult::Done);
    }

    static Bytes ReadBack(const BasicVolumeTexture& volume) {
        Bytes mask(VoxelCount, 0xAB);
        glGetTextureImage(volume.GetMaskTextureId(), 0, GL_RED, GL_UNSIGNED_BYTE, GLsizei(mask.size()), mask.data());
        return mask;
    }

    static std::string FilePath(BasicVolumeTexture& volume) {
        return fs::path(folder) / "Alignments" / ("Mask." + volume.GetKeptHash() + ".mask");
    }

    // The oracle's key arguments for a content hash.
    static std::string KeyArguments(const String& hash) {
        return "--pass-hex '" + Hex(hash) + "' --salt-hex '" + Hex(Sha256Hex(hash)) + "'";
    }

    // The oracle writes a mask file of these raw bytes.
    static void OracleWrite(const std::string& path, const String& hash, const Bytes& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        const testsupport::ToolRun run = testsupport::RunPythonTool(
            "encrypted_records.py", "write " + KeyArguments(hash) + " '" + path + "'", "raw " + Hex(AsText(bytes)) + "\n");
        ASSERT_EQ(run.exitCode, 0);
    }

    static inline fs::path folder;
    std::optional<testsupport::WorkingDirectoryScope> scratch;
    static inline int textures = 0;
};

TEST_F(MaskFile, SavedMaskIsTheMarkAndTheTexturesBytes) {
    const Bytes mask = DrawnMask();
    Volume volume = MakeVolume(1.0f, mask);
    testsupport::LogCapture log;
    ASSERT_TRUE(volume->SaveMask());
    const std::string path = FilePath(*volume);
    EXPECT_EQ(String(path), BasicVolumeTexture::MaskFilePath(volume->GetKeptHash()).ReplaceAll("\\", "/"));
    const testsupport::ToolRun plain = testsupport::RunPythonTool(
        "encrypted_records.py", "plain " + KeyArguments(volume->GetKeptHash()) + " '" + path + "'");
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(Hex(plain.output), "fffe" + Hex(AsText(mask)));
    EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
    const std::string trying = "Trying to Save Mask File: " + BasicVolumeTexture::MaskFilePath(volume->GetKeptHash()) +
                               " (" + std::to_string(VoxelCount) + " bytes)";
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{trying, "Saved Mask File Successfully"}));
}

TEST_F(MaskFile, IndependentlyWrittenMaskIsUploaded) {
    const Bytes drawn = DrawnMask();
    Volume volume = MakeVolume(2.0f, Bytes(VoxelCount, 0));
    OracleWrite(FilePath(*volume), volume->GetKeptHash(), drawn);
    testsupport::LogCapture log;
    ASSERT_TRUE(volume->LoadMask());
    EXPECT_EQ(ReadBack(*volume), drawn);
    EXPECT_TRUE(log.HasMessage("Loaded Mask File Successfully"));
}

// The mask texture's hash, kept from its first contents, must not survive the
// load: asked afterwards it is the hash of the loaded texels.
TEST_F(MaskFile, LoadedMaskReplacesTheTexturesCachedHash) {
    Volume volume = MakeVolume(2.5f, ScatteredMask());
    const String before = volume->maskTexture->GetHash(false);
    OracleWrite(FilePath(*volume), volume->GetKeptHash(), DrawnMask());
    ASSERT_TRUE(volume->LoadMask());
    const String after = volume->maskTexture->GetHash(false);
    EXPECT_NE(after, before);
    EXPECT_EQ(after, volume->maskTexture->GetHash(true));
}

TEST_F(MaskFile, SavedMaskLoadsIntoAVolumeWithTheSameVoxels) {
    const Bytes drawn = DrawnMask();
    Volume first = MakeVolume(3.0f, drawn);
    Volume second = MakeVolume(3.0f, Bytes(VoxelCount, 0));
    Volume other = MakeVolume(4.0f, Bytes(VoxelCount, 0));
    ASSERT_TRUE(first->SaveMask());
    EXPECT_EQ(FilePath(*second), FilePath(*first));
    EXPECT_NE(FilePath(*other), FilePath(*first));
    ASSERT_TRUE(second->LoadMask());
    EXPECT_EQ(ReadBack(*second), drawn);
    EXPECT_FALSE(other->LoadMask());
    EXPECT_EQ(ReadBack(*other), Bytes(VoxelCount, 0));
}

TEST_F(MaskFile, ShortFileLeavesTheRestOfTheMaskZero) {
    const Bytes drawn = DrawnMask();
    const Bytes head(drawn.begin(), drawn.begin() + 40);
    Volume volume = MakeVolume(5.0f, Bytes(VoxelCount, 255));
    OracleWrite(FilePath(*volume), volume->GetKeptHash(), head);
    ASSERT_TRUE(volume->LoadMask());
    Bytes expected = head;
    expected.resize(VoxelCount, 0);
    EXPECT_EQ(ReadBack(*volume), expected);
}

TEST_F(MaskFile, LongerFileGivesItsFirstBytes) {
    Bytes drawn = DrawnMask();
    drawn.insert(drawn.end(), 50, 255);
    Volume volume = MakeVolume(6.0f, Bytes(VoxelCount, 0));
    OracleWrite(FilePath(*volume), volume->GetKeptHash(), drawn);
    ASSERT_TRUE(volume->LoadMask());
    EXPECT_EQ(ReadBack(*volume), DrawnMask());
}

// An empty or a full mask selects nothing useful: the threshold mask is
// computed instead, and the texture is left to that.
TEST_F(MaskFile, EmptyOrFullMaskIsNotLoaded) {
    const Bytes drawn = DrawnMask();
    for (std::uint8_t value : {0, 255}) {
        Volume volume = MakeVolume(7.0f + value, drawn);
        OracleWrite(FilePath(*volume), volume->GetKeptHash(), Bytes(VoxelCount, value));
        EXPECT_FALSE(volume->LoadMask()) << int(value);
        EXPECT_EQ(ReadBack(*volume), drawn) << int(value);
    }
}

// Files that must not reach the texture: each gives false, throws nothing
// and leaves the texture as it was.
TEST_F(MaskFile, ForeignOrDamagedFileGivesFalseWithoutThrowing) {
    const Bytes drawn = DrawnMask();
    Volume volume = MakeVolume(8.0f, drawn);
    const std::string path = FilePath(*volume);
    Volume stranger = MakeVolume(9.0f, drawn);
    OracleWrite(path, stranger->GetKeptHash(), DrawnMask());
    EXPECT_NO_THROW(EXPECT_FALSE(volume->LoadMask()) << "another hash's file");

    // The mask alone, and the mask followed by more bytes than the streams
    // buffer: damage after the mask must be found as well.
    const Bytes longer = ScatteredBytes(100000);
    for (const Bytes& content : {ScatteredMask(), longer}) {
        OracleWrite(path, volume->GetKeptHash(), content);
        const std::string good = testsupport::ReadFileText(path);
        ASSERT_GT(good.size(), 64u);
        const std::string kind = content.size() == VoxelCount ? "mask alone: " : "longer file: ";
        auto expectRefused = [&](const std::string& bytes, const std::string& what) {
            std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
            EXPECT_NO_THROW(EXPECT_FALSE(volume->LoadMask()) << kind << what);
            EXPECT_EQ(ReadBack(*volume), drawn) << kind << what;
        };
        for (std::size_t length : {std::size_t(1), std::size_t(16), good.size() - 16, good.size() - 1})
            expectRefused(good.substr(0, length), "cut to " + std::to_string(length) + " bytes");
        for (std::size_t at : {std::size_t(0), good.size() / 2, good.size() - 20, good.size() - 1}) {
            std::string flipped = good;
            flipped[at] = char(flipped[at] ^ 0x04);
            expectRefused(flipped, "byte " + std::to_string(at) + " flipped");
        }
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(good.data(), std::streamsize(good.size()));
        EXPECT_TRUE(volume->LoadMask()) << kind << "the file before damage";
        AttachMask(*volume, drawn);
    }
}

TEST_F(MaskFile, MissingFileOrTextureGivesFalse) {
    Volume volume = MakeVolume(10.0f, DrawnMask());
    testsupport::LogCapture log;
    EXPECT_FALSE(volume->LoadMask());
    EXPECT_EQ(log.Messages().size(), 1u);
    volume->maskTexture.reset();
    EXPECT_FALSE(volume->LoadMask());
    EXPECT_FALSE(volume->SaveMask());
    EXPECT_FALSE(fs::exists(FilePath(*volume)));
}

// A colour volume's mask still has one byte per voxel position, not per
// component: it saves, loads back and masks like a grey volume's.
class ColourMaskFile : public MaskFile, public ::testing::WithParamInterface<int> {};

TEST_P(ColourMaskFile, SavesTheMaskOfItsPositionsAndLoadsItBack) {
    const Bytes drawn = DrawnMask();
    Volume first = MakeColourVolume(5.0f, drawn, GetParam());
    testsupport::LogCapture log;
    ASSERT_TRUE(first->SaveMask());
    const testsupport::ToolRun plain = testsupport::RunPythonTool(
        "encrypted_records.py", "plain " + KeyArguments(first->GetKeptHash()) + " '" + FilePath(*first) + "'");
    ASSERT_EQ(plain.exitCode, 0);
    EXPECT_EQ(Hex(plain.output), "fffe" + Hex(AsText(drawn)));
    EXPECT_TRUE(log.HasMessage("Trying to Save Mask File: " + BasicVolumeTexture::MaskFilePath(first->GetKeptHash()) +
                               " (" + std::to_string(VoxelCount) + " bytes)"));

    Volume second = MakeColourVolume(5.0f, Bytes(VoxelCount, 0), GetParam());
    ASSERT_TRUE(second->LoadMask());
    EXPECT_EQ(ReadBack(*second), drawn);
}

TEST_P(ColourMaskFile, MaskingClearsEveryComponentOfTheVoxelsOutside) {
    const Bytes drawn = DrawnMask();
    const std::size_t components = std::size_t(GetParam());
    Volume volume = MakeColourVolume(6.0f, drawn, GetParam());
    const VoxelVector before = volume->voxels;
    const Volume masked = volume->MakeMasked("Masked");
    ASSERT_EQ(masked->voxels.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(masked->voxels[i], drawn[i / components] <= 127 ? 0.0f : before[i]) << "float " << i;
}

INSTANTIATE_TEST_SUITE_P(Components, ColourMaskFile, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 3 ? std::string("RGB") : std::string("RGBA");
                         });

// Volumes that never computed their hash would all meet in "Mask..mask".
TEST_F(MaskFile, VolumeWithoutHashLeavesMaskFilesAlone) {
    Volume volume = std::make_shared<BasicVolumeTexture>("");
    volume->dimensions = {Width, Height, Depth};
    volume->AllocateVoxels();
    AttachMask(*volume, DrawnMask());
    const fs::path shared = folder / "Alignments" / "Mask..mask";
    testsupport::LogCapture log;
    EXPECT_FALSE(volume->SaveMask());
    EXPECT_FALSE(fs::exists(shared));
    OracleWrite(shared.string(), "", DrawnMask());
    AttachMask(*volume, Bytes(VoxelCount, 0));
    EXPECT_FALSE(volume->LoadMask());
    EXPECT_EQ(ReadBack(*volume), Bytes(VoxelCount, 0));
    EXPECT_TRUE(volume->GetKeptHash().empty());
    EXPECT_TRUE(log.HasMessage("No Mask File to Save: the volume has no content hash"));
    EXPECT_TRUE(log.HasMessage("No Mask File to Load: the volume has no content hash"));
}

// Root writes into read-only folders; the check runs as another user then.
TEST_F(MaskFile, SaveIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
    Volume volume = MakeVolume(11.0f, DrawnMask());
    ASSERT_TRUE(volume->SaveMask());
    const std::string path = FilePath(*volume);
    const std::string before = testsupport::ReadFileText(path);
    AttachMask(*volume, Bytes(VoxelCount, 128));
    fs::permissions(folder / "Alignments", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const uid_t user = geteuid();
    if (user == 0) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const bool saved = volume->SaveMask();
    if (user == 0) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::ReadFileText(path), before);
    EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
}

// The file-size limit makes the write fail part way, as a full disk would:
// the writer's Close() reports it and the old file stays.
TEST_F(MaskFile, WriteFailingPartWayKeepsTheOldFile) {
    Volume volume = MakeVolume(12.0f, DrawnMask());
    ASSERT_TRUE(volume->SaveMask());
    const std::string path = FilePath(*volume);
    const std::string before = testsupport::ReadFileText(path);
    AttachMask(*volume, ScatteredMask());
    testsupport::InChildProcess([&] {
        // The child works in a folder of its own; the mask stays where it was.
        WorkingDirectory = folder.string();
        std::signal(SIGXFSZ, SIG_IGN);
        // Only the save runs under the limit: the child's report goes to a file too.
        rlimit limit{16, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = volume->SaveMask();
        limit.rlim_cur = RLIM_INFINITY;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_FALSE(saved);
        EXPECT_EQ(testsupport::ReadFileText(path), before);
        EXPECT_FALSE(fs::exists(TemporaryPathFor(path)));
    });
}

}  // namespace

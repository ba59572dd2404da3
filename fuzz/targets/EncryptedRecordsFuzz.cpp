// Encrypted record files, layer by layer: the first byte chooses which one
// the rest of the input attacks.
//   0  the records alone, read from a plain stream
//   1  a valid file holding the bytes as records (they must read back)
//   2  the bytes as the zlib stream inside valid AES
//   3  the bytes as the file's ciphertext
#include <Poco/BinaryReader.h>
#include <Poco/Crypto/Cipher.h>
#include <Poco/Crypto/CipherFactory.h>
#include <Poco/Crypto/CipherKey.h>

#include <fstream>
#include <sstream>
#include <string>

#include "foundation/codec/EncryptedFile.h"
#include "foundation/codec/EncryptedRecords.h"
#include "support/FuzzSupport.h"

namespace {

const char* const CipherName = "aes-256-cbc";
const char* const PassPhrase = "fuzz pass phrase";
const char* const Salt = "salt";

// Reads records of the kinds the input names until one fails.
void ReadRecords(Poco::BinaryReader& reader) {
    for (int i = 0; i < 256; ++i) {
        std::uint32_t kind = 0;
        ReadInt32(reader, kind);
        if (reader.fail()) return;
        switch (kind % 10) {
        case 0: { bool value = false; ReadBool(reader, value); break; }
        case 1: { std::int32_t value = 0; ReadInt32(reader, value); break; }
        case 2: { float value = 0; ReadInt32(reader, value); break; }
        case 3: { std::int64_t value = 0; ReadInt64(reader, value); break; }
        case 4: { std::uint64_t value = 0; ReadInt64(reader, value); break; }
        case 5: { double value = 0; ReadInt64(reader, value); break; }
        case 6: { Color value; ReadColor(reader, value); break; }
        case 7: {
            String text("unchanged");
            ReadString(reader, text);
            if (!reader.fail() && (text.empty() || text.back() != '\0'))
                fuzzsupport::Broken("a string record comes back with its NUL");
            break;
        }
        default: { std::string text; ReadStdString(reader, text); break; }
        }
        if (reader.fail()) return;
    }
}

void ReadFile(const std::string& path) {
    EncryptedFileReader file(path, CipherName, PassPhrase, Salt);
    ReadRecords(file.GetReader());
    file.Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string rest(fuzzsupport::Text(data + 1, size - 1));
    switch (data[0] % 4) {
    case 0: {
        std::istringstream stream(rest, std::ios::binary);
        Poco::BinaryReader reader(stream, Poco::BinaryReader::NATIVE_BYTE_ORDER);
        ReadRecords(reader);
        break;
    }
    case 1: {
        const std::string path = fuzzsupport::ScratchFolder() + "/valid.enc";
        {
            EncryptedFileWriter writer(path, CipherName, PassPhrase, Salt);
            writer.GetWriter().writeRaw(rest);
            if (!writer.Close()) fuzzsupport::Broken("a file of records closes well");
        }
        {
            EncryptedFileReader reader(path, CipherName, PassPhrase, Salt);
            std::string back;
            reader.GetReader().readRaw(std::streamsize(rest.size()), back);
            if (back != rest || !reader.Close()) fuzzsupport::Broken("a valid file reads back whole");
        }
        ReadFile(path);
        break;
    }
    case 2: {
        Poco::Crypto::CipherKey key(CipherName, PassPhrase, Salt, 2000, "md5");
        Poco::Crypto::Cipher::Ptr cipher(Poco::Crypto::CipherFactory::defaultFactory().createCipher(key));
        ReadFile(fuzzsupport::WriteScratchFile("zlib.enc", cipher->encryptString(rest)));
        break;
    }
    default:
        ReadFile(fuzzsupport::WriteScratchFile("cipher.enc", rest));
        break;
    }
    return 0;
}

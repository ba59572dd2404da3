#include "foundation/codec/EncryptedFile.h"

#include <Poco/Crypto/Cipher.h>
#include <Poco/Crypto/CipherFactory.h>
#include <Poco/Crypto/CipherKey.h>
#include <Poco/Crypto/CryptoStream.h>
#include <Poco/DeflatingStream.h>
#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/InflatingStream.h>

#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"

namespace {

constexpr int KeyIterations = 2000;
constexpr const char* KeyDigest = "md5";
constexpr std::streamsize CipherBufferSize = 8192;
constexpr char Mark[2] = {'\xFF', '\xFE'};

// POCO folds the salt text into the 8 bytes OpenSSL's key derivation takes
// (repeated to fill 8 bytes, further bytes XORed in); an empty salt means none.
Poco::Crypto::Cipher::Ptr MakeCipher(const String& cipherName, const String& passPhrase,
                                     const String& salt) {
    Poco::Crypto::CipherKey key(cipherName, passPhrase, salt, KeyIterations, KeyDigest);
    return Poco::Crypto::Cipher::Ptr(Poco::Crypto::CipherFactory::defaultFactory().createCipher(key));
}

// Runs one closing step of a stream stack. POCO reports failures of its
// closing steps by exceptions, and a destructor must not let them out.
template <class Step>
bool Closes(Step step) {
    try {
        step();
        return true;
    } catch (const Poco::Exception& error) {
        Log("Encrypted file: " + String(error.displayText()));
    } catch (const std::exception& error) {
        Log("Encrypted file: " + String(error.what()));
    }
    return false;
}

}  // namespace

// Members are built in the order the streams stack and destroyed in reverse.
struct EncryptedFileWriter::Stack {
    Poco::FileOutputStream file;
    Poco::Crypto::Cipher::Ptr cipher;
    Poco::Crypto::CryptoOutputStream encrypting;
    Poco::DeflatingOutputStream deflating;
    Poco::BinaryWriter writer;

    Stack(const String& path, const String& cipherName, const String& passPhrase, const String& salt)
        : file(ToNativePath(path), std::ios::out | std::ios::trunc | std::ios::binary),
          cipher(MakeCipher(cipherName, passPhrase, salt)),
          encrypting(file, cipher->createEncryptor(), CipherBufferSize),
          deflating(encrypting, Poco::DeflatingStreamBuf::STREAM_ZLIB, Z_DEFAULT_COMPRESSION),
          writer(deflating, Poco::BinaryWriter::NATIVE_BYTE_ORDER) {}
};

EncryptedFileWriter::EncryptedFileWriter(const String& path, const String& cipherName,
                                         const String& passPhrase, const String& salt)
    : stack(std::make_unique<Stack>(path, cipherName, passPhrase, salt)), path(path) {
    stack->writer.writeRaw(Mark, sizeof(Mark));
}

EncryptedFileWriter::~EncryptedFileWriter() {
    if (!Close()) Log("Encrypted file not written completely: " + path);
}

Poco::BinaryWriter& EncryptedFileWriter::GetWriter() { return stack->writer; }

bool EncryptedFileWriter::Close() {
    if (closedWell) return *closedWell;
    bool well = stack->writer.good();
    well = Closes([&] { stack->deflating.close(); }) && stack->deflating.good() && well;
    well = Closes([&] { stack->encrypting.close(); }) && stack->encrypting.good() && well;
    // The file stream's own close swallows a failed final write; flushing
    // first lets the stream state show it.
    stack->file.flush();
    well = stack->file.good() && well;
    well = Closes([&] { stack->file.close(); }) && well;
    closedWell = well;
    return well;
}

struct EncryptedFileReader::Stack {
    Poco::FileInputStream file;
    Poco::Crypto::Cipher::Ptr cipher;
    Poco::Crypto::CryptoInputStream decrypting;
    Poco::InflatingInputStream inflating;
    Poco::BinaryReader reader;

    Stack(const String& path, const String& cipherName, const String& passPhrase, const String& salt)
        : file(ToNativePath(path), std::ios::in | std::ios::binary),
          cipher(MakeCipher(cipherName, passPhrase, salt)),
          decrypting(file, cipher->createDecryptor(), CipherBufferSize),
          inflating(decrypting, Poco::InflatingStreamBuf::STREAM_ZLIB),
          reader(inflating, Poco::BinaryReader::NATIVE_BYTE_ORDER) {}
};

EncryptedFileReader::EncryptedFileReader(const String& path, const String& cipherName,
                                         const String& passPhrase, const String& salt)
    : stack(std::make_unique<Stack>(path, cipherName, passPhrase, salt)), path(path) {
    char mark[sizeof(Mark)] = {};
    stack->reader.readRaw(mark, sizeof(mark));
    if (!stack->reader.good()) {
        Log("Encrypted file cannot be decrypted or inflated: " + path);
    } else if (mark[0] != Mark[0] || mark[1] != Mark[1]) {
        Log("Encrypted file has no byte-order mark: " + path);
        stack->inflating.setstate(std::ios::failbit);
    }
}

EncryptedFileReader::~EncryptedFileReader() = default;

Poco::BinaryReader& EncryptedFileReader::GetReader() { return stack->reader; }

bool EncryptedFileReader::Close() {
    if (closedWell) return *closedWell;
    bool well = !stack->inflating.fail();
    if (well) {
        // Draining makes zlib reach and check its trailer; a stream cut short
        // or damaged ends in an error here instead of a quiet end of data.
        char scratch[8192];
        while (stack->inflating.read(scratch, sizeof(scratch))) {
        }
        // Whatever follows the zlib stream still has to pass the cipher's
        // padding check at the end of the file.
        while (stack->decrypting.read(scratch, sizeof(scratch))) {
        }
        well = !stack->inflating.bad() && !stack->decrypting.bad();
        if (!well) Log("Encrypted file is damaged: " + path);
    }
    closedWell = well;
    return well;
}

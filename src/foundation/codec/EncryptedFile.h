#pragma once
// Encrypted record files: records (see EncryptedRecords.h) behind the
// byte-order mark FF FE, inside one zlib stream at the default level, inside
// ciphertext of the named cipher (callers pass "aes-256-cbc"). Key and IV come
// from the pass phrase and salt through POCO's CipherKey (MD5, 2000
// iterations); the file stores nothing else, no header, salt or IV.
//
// Opening failures (a file that cannot be created or opened, an unknown
// cipher or digest) throw POCO's exceptions. Everything after that, a wrong
// pass phrase or salt and damaged or cut data included, leaves the stream
// failed rather than throwing: callers test GetReader().fail() or the answer
// of Close(). A writer or reader belongs to the thread that made it.
#include <memory>
#include <optional>

#include <Poco/BinaryReader.h>
#include <Poco/BinaryWriter.h>

#include "foundation/codec/EncryptedRecords.h"
#include "foundation/text/String.h"

class EncryptedFileWriter {
public:
    // Creates or truncates the file and writes the byte-order mark.
    EncryptedFileWriter(const String& path, const String& cipherName, const String& passPhrase,
                        const String& salt);
    // Finishes the file if Close() was not called; a failure is only logged then.
    ~EncryptedFileWriter();
    EncryptedFileWriter(const EncryptedFileWriter&) = delete;
    EncryptedFileWriter& operator=(const EncryptedFileWriter&) = delete;

    // For raw writes of record bytes; write large blocks in one call.
    Poco::BinaryWriter& GetWriter();

    // The file is complete only when the deflating stream (zlib trailer), the
    // encrypting stream (final padded block) and the file close in that
    // order. True when every record and the closing bytes reached the file.
    // Later calls repeat the first answer.
    [[nodiscard]] bool Close();

private:
    struct Stack;
    std::unique_ptr<Stack> stack;
    String path;
    std::optional<bool> closedWell;  // set by the first Close()
};

class EncryptedFileReader {
public:
    // Opens the file and reads the byte-order mark. A mark other than FF FE
    // (a wrong pass phrase or salt, or not such a file) fails the reader.
    EncryptedFileReader(const String& path, const String& cipherName, const String& passPhrase,
                        const String& salt);
    ~EncryptedFileReader();
    EncryptedFileReader(const EncryptedFileReader&) = delete;
    EncryptedFileReader& operator=(const EncryptedFileReader&) = delete;

    // Decryption and inflation happen lazily, as records are read.
    Poco::BinaryReader& GetReader();

    // Reads past whatever records are left and tells whether the whole file
    // was sound: every read so far succeeded, the zlib checksum matched and
    // the cipher's padding was intact. Records that read well can still come
    // from a file damaged further on; a caller that must not take such a
    // file asks here. Later calls repeat the first answer.
    [[nodiscard]] bool Close();

private:
    struct Stack;
    std::unique_ptr<Stack> stack;
    String path;
    std::optional<bool> closedWell;  // set by the first Close()
};

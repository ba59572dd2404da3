#pragma once
// Encrypted record files written and read with the libraries alone, as the
// baseline of the benchmarks that use them: OpenSSL's EVP (EVP_BytesToKey
// with MD5 and 2000 iterations over the folded salt, AES-256-CBC) and zlib
// at the default level, each over the whole block in one call. The block is
// preceded by the byte-order mark FF FE, as in the files the viewer writes.
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace benchdirect {

struct KeyText {
    std::string passPhrase;
    std::string salt;
};

inline std::vector<unsigned char> Cipher(const std::vector<unsigned char>& input, bool encrypt, const KeyText& text) {
    unsigned char folded[8];
    for (int i = 0; i < 8; ++i) folded[i] = static_cast<unsigned char>(text.salt[i % text.salt.size()]);
    for (std::size_t i = 8; i < text.salt.size(); ++i) folded[i % 8] ^= static_cast<unsigned char>(text.salt[i]);
    unsigned char key[EVP_MAX_KEY_LENGTH];
    unsigned char iv[EVP_MAX_IV_LENGTH];
    EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), folded, reinterpret_cast<const unsigned char*>(text.passPhrase.data()),
                   static_cast<int>(text.passPhrase.size()), 2000, key, iv);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(context, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0);
    std::vector<unsigned char> output(input.size() + 32);
    int length = 0, final = 0;
    EVP_CipherUpdate(context, output.data(), &length, input.data(), static_cast<int>(input.size()));
    EVP_CipherFinal_ex(context, output.data() + length, &final);
    EVP_CIPHER_CTX_free(context);
    output.resize(std::size_t(length) + final);
    return output;
}

inline void DirectWrite(const std::string& path, const char* data, std::size_t size, const KeyText& text) {
    std::vector<unsigned char> plain(size + 2);
    plain[0] = 0xFF;
    plain[1] = 0xFE;
    std::copy(data, data + size, plain.begin() + 2);
    uLongf compressedSize = compressBound(plain.size());
    std::vector<unsigned char> compressed(compressedSize);
    compress2(compressed.data(), &compressedSize, plain.data(), plain.size(), Z_DEFAULT_COMPRESSION);
    compressed.resize(compressedSize);
    const std::vector<unsigned char> encrypted = Cipher(compressed, true, text);
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(encrypted.data(), 1, encrypted.size(), file);
    std::fclose(file);
}

inline void DirectRead(const std::string& path, char* data, std::size_t size, const KeyText& text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<unsigned char> encrypted(std::filesystem::file_size(path));
    const std::size_t got = std::fread(encrypted.data(), 1, encrypted.size(), file);
    std::fclose(file);
    encrypted.resize(got);
    const std::vector<unsigned char> compressed = Cipher(encrypted, false, text);
    std::vector<unsigned char> plain(size + 2);
    uLongf plainSize = plain.size();
    uncompress(plain.data(), &plainSize, compressed.data(), compressed.size());
    std::copy(plain.begin() + 2, plain.end(), data);
}

}  // namespace benchdirect

// The save file's cipher: DES-CBC with PKCS #7 padding through mbedTLS, the key serving as
// initialisation vector too, and the checks on the key.
#include <mbedtls/des.h>

#include <cstring>

#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {

namespace {

constexpr std::size_t kBlock = 8;

class Des {
  public:
    Des() { mbedtls_des_init(&ctx_); }
    ~Des() { mbedtls_des_free(&ctx_); }
    Des(const Des&) = delete;
    Des& operator=(const Des&) = delete;

    // Both the key and the initialisation vector are the key's 8 bytes.
    void Run(int mode, std::string_view key, std::uint8_t* data, std::size_t n) {
        unsigned char k[kBlock], iv[kBlock];
        std::memcpy(k, key.data(), kBlock);
        std::memcpy(iv, key.data(), kBlock);
        if (mode == MBEDTLS_DES_ENCRYPT)
            mbedtls_des_setkey_enc(&ctx_, k);
        else
            mbedtls_des_setkey_dec(&ctx_, k);
        if (n > 0 && mbedtls_des_crypt_cbc(&ctx_, mode, n, iv, data, data) != 0)
            throw SaveError("the DES cipher refused the data");
    }

  private:
    mbedtls_des_context ctx_;
};

}  // namespace

void Saver::CheckKey(std::string_view key) {
    if (key.size() != kBlock)
        throw SaveError("the save key must be exactly 8 ASCII characters; it has " +
                        std::to_string(key.size()) + " bytes");
    for (char c : key)
        if (static_cast<unsigned char>(c) >= 0x80)
            throw SaveError("the save key must be exactly 8 ASCII characters; it has others");
    // mbedTLS compares raw bytes, while DES ignores each byte's lowest (parity) bit.
    unsigned char copy[kBlock];
    std::memcpy(copy, key.data(), kBlock);
    mbedtls_des_key_set_parity(copy);
    if (mbedtls_des_key_check_weak(copy))
        throw SaveError("the save key is a weak or semi-weak DES key; choose another");
}

void Saver::EncryptInPlace(std::vector<std::uint8_t>& bytes, std::string_view key) {
    CheckKey(key);
    const std::size_t pad = kBlock - bytes.size() % kBlock;  // 1 to 8
    bytes.insert(bytes.end(), pad, static_cast<std::uint8_t>(pad));
    Des().Run(MBEDTLS_DES_ENCRYPT, key, bytes.data(), bytes.size());
}

void Saver::DecryptInPlace(std::vector<std::uint8_t>& bytes, std::string_view key) {
    CheckKey(key);
    if (bytes.empty() || bytes.size() % kBlock != 0)
        throw SaveError("the save file is damaged: its length of " + std::to_string(bytes.size()) +
                        " bytes is not a positive multiple of 8");
    Des().Run(MBEDTLS_DES_DECRYPT, key, bytes.data(), bytes.size());
    const std::uint8_t pad = bytes.back();
    bool ok = pad >= 1 && pad <= kBlock;
    for (std::size_t i = 0; ok && i < pad; ++i) ok = bytes[bytes.size() - 1 - i] == pad;
    if (!ok)
        throw SaveError(
            "the save file's padding does not check out: the file is damaged or was written "
            "with another key");
    bytes.resize(bytes.size() - pad);
}

std::vector<std::uint8_t> Saver::Encrypt(std::span<const std::uint8_t> plain,
                                         std::string_view key) {
    std::vector<std::uint8_t> out;
    out.reserve(plain.size() + kBlock);
    out.assign(plain.begin(), plain.end());
    EncryptInPlace(out, key);
    return out;
}

std::vector<std::uint8_t> Saver::Decrypt(std::span<const std::uint8_t> cipher,
                                         std::string_view key) {
    std::vector<std::uint8_t> out(cipher.begin(), cipher.end());
    DecryptInPlace(out, key);
    return out;
}

std::vector<std::uint8_t> Saver::ToFileBytes(const DataSave& save, std::string_view key) {
    std::vector<std::uint8_t> bytes = save.ToBytes();
    EncryptInPlace(bytes, key);
    return bytes;
}

DataSave Saver::FromFileBytes(std::span<const std::uint8_t> bytes, std::string_view key) {
    std::vector<std::uint8_t> plain = Decrypt(bytes, key);
    return DataSave::FromBytes(plain);
}

}  // namespace com::Tolvi::Saver

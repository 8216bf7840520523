// The save file: DES-CBC with PKCS #7 through mbedTLS, written whole through a temporary
// file so that neither plain content nor a half-written file is ever left on disk.
#include "tolvi/saver/Saver.h"

#include <fcntl.h>
#include <mbedtls/des.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "tolvi/saver/SaveManager.h"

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

std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string Saver::filePath() {
    return engine::Application::persistentDataPath() + "/save.dat";
}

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

std::string Saver::key() {
    const auto& settings = engine::Settings::Get();
    auto it = settings.find("saveKey");
    if (it == settings.end() || !it->is_string())
        throw SaveError("the setting \"saveKey\" is missing or is not a text");
    std::string k = it->get<std::string>();
    try {
        CheckKey(k);
    } catch (const SaveError& e) {
        throw SaveError(std::string("the setting \"saveKey\" is not usable: ") + e.what());
    }
    return k;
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

std::vector<std::uint8_t> Saver::ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SaveError(Errno("cannot open " + path));
    std::vector<std::uint8_t> out;
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string why = Errno("cannot read " + path);
            ::close(fd);
            throw SaveError(why);
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

bool Saver::WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes,
                               std::string& error) {
    const std::string tmp = path + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw SaveError(Errno("cannot create " + tmp));
    auto fail = [&](const std::string& what, bool open) {
        error = Errno(what);
        if (open) ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmp, true);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot flush " + tmp, true);
    if (::close(fd) != 0) return fail("cannot close " + tmp, false);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("cannot replace " + path, false);
    // The rename itself survives a power cut only once the directory is flushed.
    const std::string dir = std::filesystem::path(path).parent_path().string();
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

DataSave Saver::Load() {
    const std::string k = key();  // a bad key fails here, at start-up, not at the first save
    const std::string path = filePath();
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    if (ec) throw SaveError("cannot look for " + path + ": " + ec.message());
    if (!present) return DataSave();
    const std::vector<std::uint8_t> plain = DencryptFile(path, k);
    return DataSave::FromBytes(plain);
}

void Saver::Save(const DataSave& save) {
    const std::string k = key();
    const std::string path = filePath();
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ToFileBytes(save, k);
    } catch (const SaveError& e) {
        engine::Debug::LogError("Error while saving file: " + std::string(e.what()) + "\n" +
                                e.trace());
        return;
    } catch (const std::exception& e) {
        engine::Debug::LogError("Error while saving file: " + std::string(e.what()) + "\n" +
                                engine::Debug::TraceFor(std::source_location::current()));
        return;
    }
    std::string error;
    if (!WriteFileReplacing(path, bytes, error))
        engine::Debug::LogError("Error while saving file: " + error + "\n" +
                                engine::Debug::TraceFor(std::source_location::current()));
}

void Saver::Clear() {
    if (engine::Application::isPlaying()) SaveManager::Clear();
    std::error_code ec;
    std::filesystem::remove(filePath(), ec);
    if (ec) engine::Debug::LogError("Error: " + ec.message());
}

void Saver::EncryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    EncryptInPlace(bytes, key);
    std::string error;
    if (!WriteFileReplacing(filePath, bytes, error)) throw SaveError(error);
}

std::vector<std::uint8_t> Saver::DencryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    DecryptInPlace(bytes, key);
    return bytes;
}

}  // namespace com::Tolvi::Saver

// The save file: loaded whole, and written whole through a temporary file so that neither
// plain content nor a half-written file is ever left on disk.
#include "tolvi/saver/Saver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "tolvi/saver/SaveManager.h"

namespace com::Tolvi::Saver {

namespace {

// Reads errno when called, so it must follow the failing system call directly; another library
// call in between may replace the code.
std::string Errno(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

std::string Saver::filePath() {
    return engine::Application::persistentDataPath() + "/save.dat";
}

std::string Saver::key() {
    const auto& settings = engine::Settings::Get();
    auto it = settings.find("saveKey");
    if (it == settings.end() || !it->is_string())
        throw SaveError("the setting \"saveKey\" is missing or is not a text");
    std::string k = it->get<std::string>();
    // CheckKey knows only the key's text, so its message is rethrown with the name of the setting
    // in front.
    try {
        CheckKey(k);
    } catch (const SaveError& e) {
        throw SaveError(std::string("the setting \"saveKey\" is not usable: ") + e.what());
    }
    return k;
}

// The key itself is discarded; the call to key() is made for the SaveError it throws.
void Saver::CheckSettings() {
    engine::Settings::DeclareKey("saveKey");
    (void)key();
}

std::vector<std::uint8_t> Saver::ReadFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw SaveError(Errno("cannot open " + path));
    std::vector<std::uint8_t> out;
    struct stat st {};
    // Sized once from the file, with room for the cipher's padding; it still grows if the
    // file does.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<std::size_t>(st.st_size) + 8);
    // The file is read in pieces of up to 64 KiB, and a short read is normal: just the n bytes
    // received are appended, and only a result of 0 means the end of the file.
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal arrived before any data did; nothing was lost, so the read is repeated.
            if (errno == EINTR) continue;
            // The message is built before close, which may itself change errno.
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
                               std::string& error, unsigned mode) {
    engine::AtomicWriteResult r =
        engine::WriteFileAtomically(path, bytes.data(), bytes.size(), mode);
    // There are two ways to fail: no temporary file throws, while a later failure returns false.
    // `error` is written only in the second case, so callers read it only after false.
    if (!r.created) throw SaveError(r.error);
    if (!r.ok) error = r.error;
    return r.ok;
}

DataSave Saver::Load() {
    const std::string k = key();  // a bad key fails here, at start-up, not at the first save
    const std::string path = filePath();
    // Temporaries of saves killed part-way (the file itself is whole either way).
    engine::RemoveStaleTemporaries(path);
    std::error_code ec;
    const bool present = std::filesystem::exists(path, ec);
    // Not being able to tell is kept apart from "no file". Treated as absent, an unreachable file
    // would give an empty store, which the next save could write over the real one.
    if (ec) throw SaveError("cannot look for " + path + ": " + ec.message());
    if (!present) return DataSave();
    const std::vector<std::uint8_t> plain = DencryptFile(path, k);
    return DataSave::FromBytes(plain);
}

// The key is fetched outside the try block, so an unusable key throws to the caller, whereas a
// store that cannot be encoded is only logged.
void Saver::Save(const DataSave& save) {
    const std::string k = key();
    const std::string path = filePath();
    std::vector<std::uint8_t> bytes;
    try {
        // The whole file content is ready in memory before the disk is touched, so an encoding
        // failure leaves the previous file as it was.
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
    // Removing a file that does not exist sets no error, so clearing twice logs nothing.
    std::filesystem::remove(filePath(), ec);
    if (ec) engine::Debug::LogError("Error: " + ec.message());
}

// The content is not examined first: a second call encrypts the encrypted bytes again, and two
// decryptions are then needed. Unlike Save, a failed write throws here.
void Saver::EncryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    EncryptInPlace(bytes, key);
    std::string error;
    if (!WriteFileReplacing(filePath, bytes, error)) throw SaveError(error);
}

// The plain content is only returned in memory; the file stays encrypted.
std::vector<std::uint8_t> Saver::DencryptFile(const std::string& filePath, const std::string& key) {
    std::vector<std::uint8_t> bytes = ReadFile(filePath);
    DecryptInPlace(bytes, key);
    return bytes;
}

}  // namespace com::Tolvi::Saver

// The save file's cipher: DES-CBC with PKCS #7 padding through mbedTLS, the key serving as
// initialisation vector too, and the checks on the key.
//
// Threads, although the game runs on its main thread: a save or a load of a large store
// blocks the frame for about one pass of the cipher, so a call spreads its work over
// threads of its own and joins them all before it returns, on the caller's thread, with
// everything done. The CBC decryption of a block needs only the ciphertext block before it,
// so a load decrypts pieces of the file side by side; encryption is one chain, so a save
// encrypts on one thread while the caller writes the layout on. Nothing outlives the call.
#include <mbedtls/des.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {

namespace {

constexpr std::size_t kBlock = 8;
// A load is decrypted in pieces of about this size (below it a piece costs more in its
// thread than it saves), by at most this many threads.
constexpr std::size_t kPieceBytes = 16 * 1024;
constexpr std::size_t kMostPieces = 64;
constexpr unsigned kMostThreads = 4;

class Des {
  public:
    Des(int mode, std::string_view key) : mode_(mode) {
        mbedtls_des_init(&ctx_);
        unsigned char k[kBlock];
        std::memcpy(k, key.data(), kBlock);
        if (mode == MBEDTLS_DES_ENCRYPT)
            mbedtls_des_setkey_enc(&ctx_, k);
        else
            mbedtls_des_setkey_dec(&ctx_, k);
    }
    ~Des() { mbedtls_des_free(&ctx_); }
    Des(const Des&) = delete;
    Des& operator=(const Des&) = delete;

    // CBC over whole blocks, `in` to `out` (which may be the same); `iv` becomes the last
    // ciphertext block. The key schedule is only read, so threads may share one.
    void Cbc(unsigned char iv[kBlock], const std::uint8_t* in, std::uint8_t* out,
             std::size_t n) const {
        if (n > 0 && mbedtls_des_crypt_cbc(&ctx_, mode_, n, iv, in, out) != 0)
            throw SaveError("the DES cipher refused the data");
    }

  private:
    mutable mbedtls_des_context ctx_;
    int mode_;
};

// Both the key and the initialisation vector are the key's 8 bytes.
std::array<unsigned char, kBlock> FirstIv(std::string_view key) {
    std::array<unsigned char, kBlock> iv;
    std::memcpy(iv.data(), key.data(), kBlock);
    return iv;
}

void AddPadding(std::vector<std::uint8_t>& bytes) {
    const std::size_t pad = kBlock - bytes.size() % kBlock;  // 1 to 8
    bytes.insert(bytes.end(), pad, static_cast<std::uint8_t>(pad));
}

// Decrypts `n` bytes from `in` to `out` (which may be the same), in pieces side by side when
// the data is large enough. The caller's thread takes pieces too, so a call never waits for
// a thread that the machine is slow to run: it then decrypts everything itself, as one pass
// would.
void DecryptPieces(std::string_view key, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    const Des des(MBEDTLS_DES_DECRYPT, key);
    const std::size_t blocks = n / kBlock;
    const auto pieces =
        static_cast<unsigned>(std::clamp<std::size_t>(n / kPieceBytes, 1, kMostPieces));
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned helpers = std::min({cores, kMostThreads, pieces}) - 1;
    auto begin = [&](unsigned p) { return blocks * p / pieces * kBlock; };
    // Each piece starts from the ciphertext block before it, taken before any piece is
    // decrypted over it.
    std::array<std::array<unsigned char, kBlock>, kMostPieces> ivs;
    ivs[0] = FirstIv(key);
    for (unsigned p = 1; p < pieces; ++p)
        std::memcpy(ivs[p].data(), in + begin(p) - kBlock, kBlock);
    std::atomic<unsigned> next{0};
    auto drain = [&] {
        for (unsigned p; (p = next.fetch_add(1, std::memory_order_relaxed)) < pieces;)
            des.Cbc(ivs[p].data(), in + begin(p), out + begin(p), begin(p + 1) - begin(p));
    };
    std::array<std::jthread, kMostThreads> workers;  // joined before the pieces go
    for (unsigned t = 0; t < helpers; ++t) {
        try {
            workers[t] = std::jthread(drain);
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does the rest
        }
    }
    drain();
}

// Encrypts, on a thread of its own, the blocks a ByteWriter hands on while the layout is
// still being written; the thread starts with the first hand-off, so a small store is
// encrypted on the caller's thread alone.
class OverlappedEncryption final : public ByteSink {
  public:
    explicit OverlappedEncryption(std::string_view key)
        : des_(MBEDTLS_DES_ENCRYPT, key), iv_(FirstIv(key)) {
        // Saves repeat with much the same size: room for the last one's from the start.
        out_.reserve(lastSize_.load(std::memory_order_relaxed));
    }
    // Without Finish (the layout failed part-way), the thread drops the work and ends.
    ~OverlappedEncryption() override {
        {
            std::lock_guard lock(m_);
            closed_ = dropped_ = true;
        }
        wake_.notify_one();
    }
    OverlappedEncryption(const OverlappedEncryption&) = delete;
    OverlappedEncryption& operator=(const OverlappedEncryption&) = delete;

    std::size_t Take(std::vector<std::uint8_t>& buffer) override {
        const std::size_t whole = buffer.size() / kBlock * kBlock;
        std::vector<std::uint8_t> chunk = Spare();
        chunk.reserve(buffer.capacity());  // the writer goes on in it
        chunk.assign(buffer.begin() + static_cast<std::ptrdiff_t>(whole), buffer.end());
        buffer.resize(whole);
        chunk.swap(buffer);  // `buffer` keeps the rest, `chunk` the whole blocks
        Hand(std::move(chunk));
        return whole;
    }

    // Pads and encrypts the rest after everything handed on, and returns the whole file.
    // What the thread has not begun by then is encrypted here: the caller does not wait for
    // a thread that the machine is slow to run.
    std::vector<std::uint8_t> Finish(std::vector<std::uint8_t> rest) {
        AddPadding(rest);
        std::deque<std::vector<std::uint8_t>> left;
        {
            std::unique_lock lock(m_);
            closed_ = true;
            idle_.wait(lock, [&] { return !busy_; });
            left.swap(queue_);
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
        if (error_) std::rethrow_exception(error_);
        for (const auto& chunk : left) Encrypt(chunk);
        Encrypt(rest);
        lastSize_.store(out_.size(), std::memory_order_relaxed);
        return std::move(out_);
    }

  private:
    void Hand(std::vector<std::uint8_t> chunk) {
        if (!worker_.joinable() && !alone_) {
            try {
                worker_ = std::jthread([this] { Work(); });
            } catch (const std::system_error&) {
                alone_ = true;  // no thread to be had: encrypt here, as it comes
            }
        }
        if (alone_) return Encrypt(chunk);
        bool wake;
        {
            std::lock_guard lock(m_);
            queue_.push_back(std::move(chunk));
            wake = waiting_;
        }
        if (wake) wake_.notify_one();
    }

    std::vector<std::uint8_t> Spare() {
        std::vector<std::uint8_t> v;
        std::lock_guard lock(m_);
        if (!spare_.empty()) {
            v = std::move(spare_.back());
            spare_.pop_back();
        }
        return v;
    }

    void Work() {
        try {
            for (;;) {
                std::vector<std::uint8_t> chunk;
                {
                    std::unique_lock lock(m_);
                    waiting_ = true;
                    wake_.wait(lock, [&] { return !queue_.empty() || closed_; });
                    waiting_ = false;
                    if (dropped_ || queue_.empty()) return;
                    chunk = std::move(queue_.front());
                    queue_.pop_front();
                    busy_ = true;
                }
                Encrypt(chunk);
                bool closing;
                {
                    std::lock_guard lock(m_);
                    busy_ = false;
                    closing = closed_;
                    spare_.push_back(std::move(chunk));
                }
                if (closing) idle_.notify_one();
            }
        } catch (...) {
            std::lock_guard lock(m_);
            error_ = std::current_exception();  // read once the thread is joined
            busy_ = false;
            closed_ = true;
            idle_.notify_one();
        }
    }

    void Encrypt(const std::vector<std::uint8_t>& chunk) {
        const std::size_t at = out_.size();
        out_.resize(at + chunk.size());
        des_.Cbc(iv_.data(), chunk.data(), out_.data() + at, chunk.size());
    }

    static inline std::atomic<std::size_t> lastSize_{4096};

    const Des des_;
    // The worker's while it encrypts a chunk (busy_), the caller's once it has taken over.
    std::array<unsigned char, kBlock> iv_;
    std::vector<std::uint8_t> out_;
    std::exception_ptr error_;

    std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closed_ = false, dropped_ = false, waiting_ = false, busy_ = false;
    bool alone_ = false;
    std::jthread worker_;  // last: joined before the rest goes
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
    AddPadding(bytes);
    auto iv = FirstIv(key);
    Des(MBEDTLS_DES_ENCRYPT, key).Cbc(iv.data(), bytes.data(), bytes.data(), bytes.size());
}

namespace {

// Decrypts whole blocks from `in` to `out` and returns the plain length, the padding cut off.
std::size_t DecryptChecked(std::span<const std::uint8_t> in, std::uint8_t* out,
                           std::string_view key) {
    Saver::CheckKey(key);
    if (in.empty() || in.size() % kBlock != 0)
        throw SaveError("the save file is damaged: its length of " + std::to_string(in.size()) +
                        " bytes is not a positive multiple of 8");
    DecryptPieces(key, in.data(), out, in.size());
    const std::uint8_t pad = out[in.size() - 1];
    bool ok = pad >= 1 && pad <= kBlock;
    for (std::size_t i = 0; ok && i < pad; ++i) ok = out[in.size() - 1 - i] == pad;
    if (!ok)
        throw SaveError(
            "the save file's padding does not check out: the file is damaged or was written "
            "with another key");
    return in.size() - pad;
}

}  // namespace

void Saver::DecryptInPlace(std::vector<std::uint8_t>& bytes, std::string_view key) {
    bytes.resize(DecryptChecked(bytes, bytes.data(), key));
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
    CheckKey(key);
    OverlappedEncryption encryption(key);
    std::vector<std::uint8_t> rest;
    rest.reserve(ByteWriter::kHandOffBytes + 1024);
    ByteWriter writer(rest, &encryption);
    save.Serialize(writer);
    return encryption.Finish(std::move(rest));
}

DataSave Saver::FromFileBytes(std::span<const std::uint8_t> bytes, std::string_view key) {
    // Decrypted straight into a buffer left uninitialised: one pass over the bytes fewer.
    auto plain = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
    const std::size_t n = DecryptChecked(bytes, plain.get(), key);
    return DataSave::FromBytes({plain.get(), n});
}

}  // namespace com::Tolvi::Saver

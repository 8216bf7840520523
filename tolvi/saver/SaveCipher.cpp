// The save file's cipher: DES-CBC with PKCS #7 padding through mbedTLS, the key serving as
// initialisation vector too, and the checks on the key.
//
// A save is one CBC chain: the layout is written into the file's buffer and encrypted in
// place on the caller's thread. The layout costs a few per cent of the cipher, so a thread
// to overlap the two costs more in hand-offs and waits than it saves. The CBC decryption of
// a block needs only the ciphertext block before it, so a large load decrypts pieces of the
// file side by side on parked helper threads, when it has cores to run them; every piece is
// done before it returns, and no helper touches the load's bytes after that.
#include <mbedtls/des.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "tolvi/saver/Saver.h"

namespace com::Tolvi::Saver {

namespace {

constexpr std::size_t kBlock = 8;
// A load is decrypted in pieces of about this size (below it a piece costs more in its
// thread than it saves), by at most this many threads.
constexpr std::size_t kPieceBytes = 8 * 1024;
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
    // ciphertext block. The key schedule is only read, so threads may share one. The chaining
    // is done here, a word at a time around the library's block function: its own CBC loop
    // copies and XORs byte by byte, which costs several per cent of the cipher.
    void Cbc(unsigned char iv[kBlock], const std::uint8_t* in, std::uint8_t* out,
             std::size_t n) const {
        std::uint64_t chain;
        std::memcpy(&chain, iv, kBlock);
        if (mode_ == MBEDTLS_DES_ENCRYPT) {
            for (std::size_t at = 0; at < n; at += kBlock) {
                std::uint64_t block;
                std::memcpy(&block, in + at, kBlock);
                block ^= chain;
                std::memcpy(out + at, &block, kBlock);
                Block(out + at, out + at);
                std::memcpy(&chain, out + at, kBlock);
            }
        } else {
            // The block function stores its output a byte at a time, and a word read of those
            // bytes right after them stalls until all are written; so each block is chained
            // one block later, once the next one has been through the cipher.
            auto chainInto = [](std::uint8_t* block, std::uint64_t with) {
                std::uint64_t plain;
                std::memcpy(&plain, block, kBlock);
                plain ^= with;
                std::memcpy(block, &plain, kBlock);
            };
            std::uint64_t twoBack = 0, oneBack = chain;  // ciphertext blocks k - 2 and k - 1
            for (std::size_t at = 0; at < n; at += kBlock) {
                std::uint64_t cipher;
                std::memcpy(&cipher, in + at, kBlock);  // before `out` may overwrite it
                Block(in + at, out + at);
                if (at > 0) chainInto(out + at - kBlock, twoBack);
                twoBack = oneBack;
                oneBack = cipher;
            }
            if (n > 0) chainInto(out + n - kBlock, twoBack);
            chain = oneBack;
        }
        std::memcpy(iv, &chain, kBlock);
    }

  private:
    void Block(const std::uint8_t* in, std::uint8_t* out) const {
        if (mbedtls_des_crypt_ecb(&ctx_, in, out) != 0)
            throw SaveError("the DES cipher refused the data");
    }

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

// The cores this process may run on: a process pinned to one core gains nothing from
// helpers, which the machine's core count would not show.
unsigned UsableCores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// Threads that decrypt pieces of a large load beside the caller, made on the first such load
// and parked between loads. A thread started per load costs more than a small load's pieces,
// and on a busy machine a new thread may start late, which its join would then wait for: a
// parked helper that wakes after the caller took every piece takes no part, and the caller
// waits only for the helpers that are working on a piece.
class Helpers {
  public:
    static Helpers& Get() {
        static Helpers helpers;
        return helpers;
    }
    ~Helpers() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // Runs `drain(arg)` on the caller's thread and on up to `wanted` helpers, and returns once
    // every helper that took part has returned from it. A second caller meanwhile runs it
    // alone.
    void Run(unsigned wanted, void (*drain)(void*), void* arg) {
        std::unique_lock<std::mutex> mine(busy_, std::try_to_lock);
        if (!mine || wanted == 0) return drain(arg);
        {
            std::lock_guard<std::mutex> hold(lock_);
            while (threads_.size() < wanted) {
                try {
                    threads_.emplace_back([this] { Park(); });
                } catch (const std::system_error&) {
                    break;  // no more threads to be had: those there are do the work
                }
            }
            work_ = Work{drain, arg, wanted};
            ++epoch_;
            joined_ = 0;
        }
        wake_.notify_all();
        drain(arg);
        std::unique_lock<std::mutex> hold(lock_);
        work_.reset();
        idle_.wait(hold, [this] { return active_ == 0; });
    }

  private:
    struct Work {
        void (*drain)(void*);
        void* arg;
        unsigned wanted;
    };

    void Park() {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            wake_.wait(hold, [&] {
                return stop_ || (work_ && epoch_ != seen && joined_ < work_->wanted);
            });
            if (stop_) return;
            seen = epoch_;
            ++joined_;
            ++active_;
            const Work work = *work_;
            hold.unlock();
            work.drain(work.arg);
            hold.lock();
            if (--active_ == 0) idle_.notify_all();
        }
    }

    std::mutex busy_;  // held by the caller whose work the helpers take
    std::mutex lock_;
    std::condition_variable wake_, idle_;
    std::optional<Work> work_;
    std::uint64_t epoch_ = 0;
    unsigned joined_ = 0, active_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// Decrypts `n` bytes from `in` to `out` (which may be the same), in pieces side by side when
// the data is large enough. The caller's thread takes pieces too, so a call never waits for
// a helper that the machine is slow to run: it then decrypts everything itself, as one pass
// would.
void DecryptPieces(std::string_view key, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
    struct Pieces {
        Des des;
        const std::uint8_t* in;
        std::uint8_t* out;
        std::size_t blocks;
        unsigned count;
        // Each piece starts from the ciphertext block before it, taken before any piece is
        // decrypted over it.
        std::array<std::array<unsigned char, kBlock>, kMostPieces> ivs;
        std::atomic<unsigned> next{0};
        std::atomic<bool> failed{false};
        std::size_t Begin(unsigned p) const { return blocks * p / count * kBlock; }
        static void Drain(void* self) {
            auto& s = *static_cast<Pieces*>(self);
            for (unsigned p; (p = s.next.fetch_add(1, std::memory_order_relaxed)) < s.count;) {
                try {
                    s.des.Cbc(s.ivs[p].data(), s.in + s.Begin(p), s.out + s.Begin(p),
                              s.Begin(p + 1) - s.Begin(p));
                } catch (...) {
                    s.failed = true;
                }
            }
        }
    } pieces{Des(MBEDTLS_DES_DECRYPT, key),
             in,
             out,
             n / kBlock,
             static_cast<unsigned>(std::clamp<std::size_t>(n / kPieceBytes, 1, kMostPieces)),
             {}};
    pieces.ivs[0] = FirstIv(key);
    for (unsigned p = 1; p < pieces.count; ++p)
        std::memcpy(pieces.ivs[p].data(), in + pieces.Begin(p) - kBlock, kBlock);
    const unsigned helpers = std::min({UsableCores(), kMostThreads, pieces.count}) - 1;
    if (helpers == 0)
        Pieces::Drain(&pieces);
    else
        Helpers::Get().Run(helpers, &Pieces::Drain, &pieces);
    if (pieces.failed) throw SaveError("the DES cipher refused the data");
}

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
    // Saves repeat with much the same size: room for the last one's and its padding.
    static std::atomic<std::size_t> lastSize{4096};
    std::vector<std::uint8_t> file;
    file.reserve(lastSize.load(std::memory_order_relaxed) + kBlock);
    {
        ByteWriter writer(file);
        save.Serialize(writer);
    }  // the writer cuts `file` to the layout
    lastSize.store(file.size(), std::memory_order_relaxed);
    AddPadding(file);
    auto iv = FirstIv(key);
    Des(MBEDTLS_DES_ENCRYPT, key).Cbc(iv.data(), file.data(), file.data(), file.size());
    return file;
}

DataSave Saver::FromFileBytes(std::span<const std::uint8_t> bytes, std::string_view key) {
    // Decrypted straight into a buffer left uninitialised: one pass over the bytes fewer.
    auto plain = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
    const std::size_t n = DecryptChecked(bytes, plain.get(), key);
    return DataSave::FromBytes({plain.get(), n});
}

}  // namespace com::Tolvi::Saver

// The baked file: a header (magic, the folder it was baked from, one entry a document: its
// path, the hash of its source, the hash and size of its body), then the bodies. A body is
// one value: a tag byte, then its payload (varints for sizes and whole numbers, raw
// little-endian doubles), objects with their keys in the order the parsed document holds.
//
// In this file, in order: the hash's rounds and the writers (varints, words, texts, Encode);
// the Reader of bodies; opening a baked file and checking it stands for its folder; then the
// public side: ContentHash, EncodeDocument, DecodeDocument, and BakedContent's look-ups.
#include "engine/content/Baked.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/FileAccess.h"
#include "engine/core/JsonText.h"

namespace engine {
using Json = nlohmann::json;
namespace {

// Packs parsed JSON documents into one binary file and later hands them back without parsing their
// text. BakeContent writes the file, with an index sorted by path ahead of the bodies. At run time
// For opens and caches one file per content root, and Document finds an entry, checks the source
// on disk and the stored body against their hashes, then decodes. A stale or damaged entry yields
// no document, which leaves the caller to read the JSON. Fixed-size words are copied in host byte
// order, so the format holds only on little-endian machines.
static_assert(std::endian::native == std::endian::little, "baked files are little-endian");

// The constructor refuses a file that starts with other bytes, so a change to the layout or the
// tags needs a new value here.
constexpr char kMagic[8] = {'R', 'B', 'A', 'K', 'E', '0', '0', '1'};

// These numbers are stored in the files: a new tag goes at the end, since renumbering would make
// existing bodies decode as other types.
enum Tag : std::uint8_t {
    kNull = 0,
    kFalse,
    kTrue,
    kUnsigned,
    kInteger,  // zigzag
    kFloat,
    kString,
    kArray,
    kObject,
};

// Stored hashes depend on these values, so changing one makes files baked earlier look stale or
// damaged.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full,
                        kP3 = 0x165667B19E3779F9ull;

// Holds for r from 1 to 63; with 0 the right shift would be by 64, which is undefined.
constexpr std::uint64_t Rotl(std::uint64_t v, int r) {
    return (v << r) | (v >> (64 - r));
}
// Copied rather than cast, because the words in a body or a text can start at any address.
std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
std::uint64_t Round(std::uint64_t acc, std::uint64_t w) {
    return Rotl(acc + w * kP2, 31) * kP1;
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC 0x02.
// Values under 128 take one byte and the largest take ten.
void PutVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}
void Put64(std::string& out, std::uint64_t v) {
    char b[8];
    std::memcpy(b, &v, 8);
    out.append(b, 8);
}
// The length comes first, so a text may hold any byte, zeros included, without escaping.
void PutText(std::string& out, std::string_view s) {
    PutVarint(out, s.size());
    out.append(s);
}

// Appends a value depth first. A container writes its item count before its items, so the reader
// needs no end marks.
void Encode(const Json& j, std::string& out) {
    switch (j.type()) {
        case Json::value_t::null:
            out.push_back(kNull);
            return;
        case Json::value_t::boolean:
            out.push_back(j.get<bool>() ? kTrue : kFalse);
            return;
        // Unsigned and signed numbers have separate tags so that a decoded value has the same JSON
        // number type as the parsed one.
        case Json::value_t::number_unsigned:
            out.push_back(kUnsigned);
            PutVarint(out, j.get<std::uint64_t>());
            return;
        case Json::value_t::number_integer: {
            const auto v = j.get<std::int64_t>();
            out.push_back(kInteger);
            // Zigzag puts the sign in the lowest bit, so -1 becomes 1, 1 becomes 2 and -3 becomes
            // 5. A plain cast of -1 would set all 64 bits and take ten bytes.
            PutVarint(out,
                      (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
            return;
        }
        case Json::value_t::number_float: {
            out.push_back(kFloat);
            // The bits are stored as they are, so the number comes back exactly, with no rounding
            // through text.
            const double d = j.get<double>();
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            Put64(out, bits);
            return;
        }
        case Json::value_t::string:
            out.push_back(kString);
            PutText(out, j.get_ref<const Json::string_t&>());
            return;
        case Json::value_t::array:
            out.push_back(kArray);
            PutVarint(out, j.size());
            for (const Json& v : j) Encode(v, out);
            return;
        case Json::value_t::object:
            out.push_back(kObject);
            PutVarint(out, j.size());
            for (const auto& [k, v] : j.get_ref<const Json::object_t&>()) {
                PutText(out, k);
                Encode(v, out);
            }
            return;
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    throw std::runtime_error("a value JSON text cannot hold");
}

// Reads what Encode wrote; every size is checked against the bytes left.
class Reader {
  public:
    // Keeps pointers into the caller's bytes, which must outlive the reader and the views that
    // Text returns.
    explicit Reader(std::string_view b) : p_(b.data()), end_(b.data() + b.size()) {}

    bool AtEnd() const { return p_ == end_; }

    [[noreturn]] static void Damaged() { throw std::runtime_error("cut short or damaged"); }

    std::uint8_t Byte() {
        if (p_ == end_) Damaged();
        return static_cast<std::uint8_t>(*p_++);
    }
    // Takes at most ten bytes; if the tenth still says that more follow, the loop runs out and the
    // data counts as damaged.
    std::uint64_t Varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = Byte();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        Damaged();
    }
    std::uint64_t Fixed64() {
        // Compares the distance left, so no pointer past the end is ever formed.
        if (end_ - p_ < 8) Damaged();
        const std::uint64_t v = Load64(p_);
        p_ += 8;
        return v;
    }
    // A count of items that take at least one byte each.
    std::size_t Count() {
        const std::uint64_t n = Varint();
        // Bounding the count here keeps a damaged size from reaching the array's reserve: with 10
        // bytes left, a count of a million is refused at once.
        if (n > static_cast<std::uint64_t>(end_ - p_)) Damaged();
        return static_cast<std::size_t>(n);
    }
    std::string_view Text() {
        const std::size_t n = Count();
        std::string_view s(p_, n);
        p_ += n;
        return s;
    }

    // Reads one value and, for a container, calls itself for each item with depth + 1. The depth
    // limit bounds the recursion, so damaged bytes cannot run the stack out; a plain value at the
    // limit is still read.
    Json Value(std::size_t depth) {
        switch (Byte()) {
            case kNull:
                return Json();
            case kFalse:
                return Json(false);
            case kTrue:
                return Json(true);
            case kUnsigned:
                return Json(static_cast<std::uint64_t>(Varint()));
            case kInteger: {
                const std::uint64_t z = Varint();
                // Undoes the zigzag: for 5 the lowest bit gives a mask of all ones, and 2 flipped
                // by it is -3; for 4 the mask is 0 and the result is 2.
                return Json(static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1)));
            }
            case kFloat: {
                const std::uint64_t bits = Fixed64();
                double d;
                std::memcpy(&d, &bits, 8);
                return Json(d);
            }
            case kString:
                return Json(std::string(Text()));
            case kArray: {
                if (depth >= kJsonMaxDepth) Damaged();
                const std::size_t n = Count();
                Json j(Json::value_t::array);
                auto& a = j.get_ref<Json::array_t&>();
                a.reserve(n);
                for (std::size_t i = 0; i < n; ++i) a.push_back(Value(depth + 1));
                return j;
            }
            case kObject: {
                if (depth >= kJsonMaxDepth) Damaged();
                const std::size_t n = Count();
                Json j(Json::value_t::object);
                auto& o = j.get_ref<Json::object_t&>();
                // The end hint only saves search time. A key out of order would still land in its
                // right place.
                for (std::size_t i = 0; i < n; ++i) {
                    std::string key(Text());
                    // Keys come in the map's own order: each goes at the end.
                    o.emplace_hint(o.end(), std::move(key), Value(depth + 1));
                }
                if (o.size() != n) Damaged();  // a key twice
                return j;
            }
            default:
                Damaged();
        }
    }

    // The BakedContent constructor reads this position to learn where the index ends and the
    // bodies begin.
    const char* p_;
    const char* end_;
};

// Said once per process: later documents of the same file fall back without a word.
void SayOnce(std::atomic<bool>& said, const std::string& message) {
    // The exchange reads and sets the flag in one step, so of several threads only one logs.
    if (!said.exchange(true)) Debug::LogWarning(message);
}
// Two flags, so that a warning about a stale source does not silence a later one about damage.
std::atomic<bool> gSaidStale{false}, gSaidDamaged{false};

// Equal texts settle it without touching the disk. Otherwise the resolved paths are compared, so a
// relative path or a symbolic link can match; a path that cannot be resolved counts as different.
bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ea, eb;
    const auto ca = std::filesystem::weakly_canonical(a, ea);
    const auto cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// What a file was when it was read: a file written since is read again.
struct Stamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0;  // nanoseconds
    // Compares every field. Two absent files are equal, which lets For cache the absence of a file
    // too.
    bool operator==(const Stamp&) const = default;
};
Stamp StampOf(const std::string& path) {
    struct stat st {};
    // An empty path, as For has when no build file is configured, gives the stamp of an absent
    // file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
    return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Nothing when the file is absent; a damaged or unreadable one is said and skipped.
std::unique_ptr<BakedContent> Open(const std::string& path, const std::string& root, bool package) {
    std::string bytes, why;
    switch (ReadWholeFile(path, bytes, why)) {
        case ReadOutcome::Missing:
            return nullptr;
        case ReadOutcome::Unreadable:
            SayOnce(gSaidDamaged,
                    "content: the baked file " + path + " " + why + ": reading the JSON files");
            return nullptr;
        case ReadOutcome::Read:
            break;
    }
    // The constructor throws on a bad header or index. Damage inside a body passes here and is
    // found by Document when that body is asked for.
    try {
        auto baked = std::make_unique<BakedContent>(std::move(bytes), root, package);
        return baked;
    } catch (const std::exception& e) {
        SayOnce(gSaidDamaged,
                "content: the baked file " + path + " is " + e.what() + ": reading the JSON files");
        return nullptr;
    }
}

}  // namespace

// The subtraction wraps around, which is well defined for unsigned numbers.
ContentHasher::ContentHasher() : lanes_{kP1 + kP2, kP2, 0, 0 - kP1} {}

void ContentHasher::Stripe(const char* p) {
    lanes_[0] = Round(lanes_[0], Load64(p));
    lanes_[1] = Round(lanes_[1], Load64(p + 8));
    lanes_[2] = Round(lanes_[2], Load64(p + 16));
    lanes_[3] = Round(lanes_[3], Load64(p + 24));
}

// Gives the same hash however the bytes are split between calls. Up to 31 bytes wait in pending_:
// after two calls of 20 bytes, 12 of the second complete a stripe and the other 8 wait.
void ContentHasher::Update(std::string_view bytes) {
    if (bytes.empty()) return;
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    total_ += n;
    if (pendingSize_ > 0) {
        const std::size_t take = std::min(n, sizeof pending_ - pendingSize_);
        std::memcpy(pending_ + pendingSize_, p, take);
        pendingSize_ += take;
        p += take;
        n -= take;
        // Still short of a stripe: going on would reach the last lines, which set pendingSize_ to
        // 0 and lose the bytes held.
        if (pendingSize_ < sizeof pending_) return;
        Stripe(pending_);
        pendingSize_ = 0;
    }
    // Four lanes over 32-byte stripes, so a large file hashes at memory speed.
    for (; n >= 32; p += 32, n -= 32) Stripe(p);
    if (n > 0) std::memcpy(pending_, p, n);
    pendingSize_ = n;
}

// Works on copies and leaves the state alone, so more bytes can be added afterwards.
std::uint64_t ContentHasher::Finish() const {
    std::uint64_t h;
    // From 32 bytes on, at least one stripe has gone into the lanes. Below that they still hold
    // their starting values and the input is all in pending_.
    if (total_ >= 32) {
        const auto [a, b, c, d] = lanes_;
        h = Rotl(a, 1) + Rotl(b, 7) + Rotl(c, 12) + Rotl(d, 18);
        for (std::uint64_t lane : lanes_) h = (h ^ Round(0, lane)) * kP1 + kP3;
    } else {
        h = kP3;
    }
    h += total_;
    std::size_t i = 0;
    // Takes the tail by words, then by bytes: of 45 bytes, 32 went through the lanes, 8 go in here
    // as one word and the last 5 singly below.
    for (; i + 8 <= pendingSize_; i += 8)
        h = Rotl(h ^ Round(0, Load64(pending_ + i)), 27) * kP1 + kP3;
    for (; i < pendingSize_; ++i)
        h = Rotl(h ^ (static_cast<std::uint8_t>(pending_[i]) * kP3), 11) * kP1;
    // Spreads the high bits into the low ones. Each step can be undone, so two different values of
    // h stay different.
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

// Must agree with ContentHashOfFile for the same bytes: baking hashes with this one, and Document
// compares the result with the other.
std::uint64_t ContentHash(std::string_view bytes) {
    ContentHasher h;
    h.Update(bytes);
    return h.Finish();
}

ReadOutcome ContentHashOfFile(const std::string& path, std::uint64_t& hash, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR means that a parent in the path is a plain file, so the file itself cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            why = "does not exist";
            return ReadOutcome::Missing;
        }
        why = std::string("cannot be opened: ") + std::strerror(errno);
        return ReadOutcome::Unreadable;
    }
    struct stat st {};
    // A directory can be opened for reading and would fail only at the first read; checking here
    // gives a clearer reason.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        why = "is a directory";
        return ReadOutcome::Unreadable;
    }
    // Piece by piece through one small buffer: a large source is not copied into fresh
    // memory only to be hashed and freed.
    ContentHasher hasher;
    std::uint64_t total = 0;
    char buf[1 << 15];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any byte came, so it is simply tried again.
            if (errno == EINTR) continue;
            why = std::string("cannot be read: ") + std::strerror(errno);
            ::close(fd);
            return ReadOutcome::Unreadable;
        }
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Counted from the bytes read rather than the size reported at the start, so a file that
        // grows meanwhile is held to the limit too.
        if (total > kMaxFileRead) {
            ::close(fd);
            why = "is larger than the limit of " + FileReadLimitText() + " for a file read whole";
            return ReadOutcome::Unreadable;
        }
        hasher.Update(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    ::close(fd);
    // Set only on success; on the other outcomes the caller's value is untouched.
    hash = hasher.Finish();
    return ReadOutcome::Read;
}

void EncodeDocument(const Json& doc, std::string& out) {
    Encode(doc, out);
}

Json DecodeDocument(std::string_view bytes) {
    Reader r(bytes);
    Json j = r.Value(0);
    // Bytes left after the one value mean that the body is not what Encode wrote.
    if (!r.AtEnd()) Reader::Damaged();
    return j;
}

// Builds the whole file in memory. Paths must be unique, because the constructor that opens the
// result refuses two equal ones.
std::string BakeContent(const std::string& root, const std::vector<BakedSource>& sources,
                        std::vector<std::string>* skipped) {
    std::vector<const BakedSource*> sorted;
    for (const auto& s : sources) sorted.push_back(&s);
    // Find searches the index by halves and the constructor checks for ascending paths, so both
    // rely on this order. It also makes the output independent of the order of the sources.
    std::sort(sorted.begin(), sorted.end(),
              [](const BakedSource* a, const BakedSource* b) { return a->path < b->path; });
    std::string entries, bodies;
    std::size_t count = 0;
    for (const BakedSource* s : sorted) {
        Json doc;
        JsonProblem problem;
        // A document that does not parse gets no entry, so at run time Document has nothing for
        // it. The rest are still baked.
        if (!ParseJsonText(s->text, doc, problem)) {
            if (skipped) skipped->push_back(s->path + ": " + problem.path + ": " + problem.message);
            continue;
        }
        std::string body;
        EncodeDocument(doc, body);
        PutText(entries, s->path);
        // Hashes the text as given, so it has to be the file's exact bytes; even a changed line
        // ending would make the entry stale.
        Put64(entries, ContentHash(s->text));
        Put64(entries, ContentHash(body));
        PutVarint(entries, body.size());
        bodies += body;
        ++count;
    }
    std::string header(kMagic, sizeof kMagic);
    PutText(header, root);
    // Counts the entries written, not the sources, since some may have been skipped.
    PutVarint(header, count);
    return header + entries + bodies;
}

BakedContent::BakedContent(std::string bytes, std::string root, bool package)
    : bytes_(std::move(bytes)), root_(std::move(root)), package_(package) {
    if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("not a baked content file of this version");
    // Reads from the member, because the parameter has already been moved from.
    Reader r(std::string_view(bytes_).substr(sizeof kMagic));
    bakedFrom_ = std::string(r.Text());
    const std::size_t n = r.Count();
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        Entry e;
        e.path = std::string(r.Text());
        e.sourceHash = r.Fixed64();
        e.bodyHash = r.Fixed64();
        e.size = static_cast<std::size_t>(r.Varint());
        // Counted from the first body for now, since the index's own length is known only once it
        // has been read.
        e.offset = total;
        total += e.size;
        // Refuses equal paths as well as descending ones; the binary search in Find needs the
        // order.
        if (!entries_.empty() && !(entries_.back().path < e.path)) Reader::Damaged();
        entries_.push_back(std::move(e));
    }
    const std::size_t start = static_cast<std::size_t>(r.p_ - bytes_.data());
    // The bodies must fill the rest exactly. With an index ending at byte 200 and bodies of 50 and
    // 30, the file is 280 bytes long and the offsets 0 and 50 become 200 and 250.
    if (bytes_.size() - start != total) Reader::Damaged();
    for (Entry& e : entries_) e.offset += start;
}

// Returns the baked content for a root, or null when there is none. The result is cached, null
// included, until the stamp of either file changes, so a damaged file is not read again on every
// call.
const BakedContent* BakedContent::For(const std::string& root) {
    struct Cached {
        Stamp package, build;
        std::unique_ptr<BakedContent> baked;
    };
    static std::mutex mutex;
    static std::map<std::string, Cached> byRoot;
    // Replaced files' contents stay: a caller may still be reading one.
    static std::vector<std::unique_ptr<BakedContent>> replaced;
    if (root.empty()) return nullptr;
    const std::string packagePath = root + "/" + kBakedFileName;
#ifdef RUNNER_BAKED_CONTENT
    const std::string buildPath = RUNNER_BAKED_CONTENT;
#else
    const std::string buildPath;
#endif
    // Taken before the files are read: one rewritten in between is kept under its older stamp, and
    // the next call reads it again.
    const Stamp package = StampOf(packagePath), build = StampOf(buildPath);
    // Held while a file is opened, so threads asking at the same time wait for one load and share
    // it.
    std::lock_guard lock(mutex);
    auto it = byRoot.find(root);
    if (it != byRoot.end() && it->second.package == package && it->second.build == build)
        return it->second.baked.get();
    std::unique_ptr<BakedContent> found;
    // The package in the folder goes first; the build's file is tried when the package is absent
    // or could not be opened.
    if (package.exists) found = Open(packagePath, root, true);
    if (!found && build.exists) {
        found = Open(buildPath, root, false);
        // The build's file serves only the folder it was baked from; any other folder is
        // simply not baked.
        if (found && !SameFolder(found->bakedFrom_, root)) found.reset();
    }
    Cached& c = byRoot[root];
    // Has to come before the assignment below, which would otherwise destroy the old content.
    // Moving the pointer leaves the object at its address, so pointers handed out earlier stay
    // valid.
    if (c.baked) replaced.push_back(std::move(c.baked));
    c = Cached{package, build, std::move(found)};
    return c.baked.get();
}

const BakedContent::Entry* BakedContent::Find(const std::string& file) const {
    // Requires the root, a slash and at least one more character. The slash keeps a root of "data"
    // from matching "database/a.json".
    if (file.size() <= root_.size() + 1 || file.compare(0, root_.size(), root_) != 0 ||
        file[root_.size()] != '/')
        return nullptr;
    const std::string_view rel = std::string_view(file).substr(root_.size() + 1);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), rel,
                               [](const Entry& e, std::string_view p) { return e.path < p; });
    // The search gives the first path not less than the one wanted, which may be another file's,
    // so equality is still checked.
    return it != entries_.end() && it->path == rel ? &*it : nullptr;
}

// Returns the decoded document, or nothing when the caller should read the JSON file instead.
std::optional<Json> BakedContent::Document(const std::string& file) const {
    const Entry* e = Find(file);
    if (!e) return std::nullopt;
    std::uint64_t sourceHash = 0;
    std::string why;
    switch (ContentHashOfFile(file, sourceHash, why)) {
        case ReadOutcome::Missing:
            // A build's file stands for nothing that is gone from the folder.
            if (!package_) return std::nullopt;
            // A package may stand alone: with the source absent there is nothing to compare, and
            // the entry is used as it is.
            break;
        case ReadOutcome::Unreadable:
            return std::nullopt;  // the loader's own read says why
        case ReadOutcome::Read:
            // The contents decide, not the time of writing: a file saved again unchanged still
            // uses its baked body. A mismatch turns away only this document.
            if (sourceHash != e->sourceHash) {
                SayOnce(gSaidStale, "content: " + file +
                                        " has changed since the content was baked: reading "
                                        "the JSON files that changed (rebuild to bake them)");
                return std::nullopt;
            }
            break;
    }
    const std::string_view body = std::string_view(bytes_).substr(e->offset, e->size);
    try {
        // Checked before decoding, since a flipped bit can still decode into a valid but wrong
        // value. The throw lands in the catch below, like a decoding error.
        if (ContentHash(body) != e->bodyHash) Reader::Damaged();
        return DecodeDocument(body);
    } catch (const std::exception& ex) {
        SayOnce(gSaidDamaged,
                "content: the baked " + e->path + " is " + ex.what() + ": reading the JSON files");
        return std::nullopt;
    }
}

bool BakedContent::Stands(const std::string& file) const {
    // True only for a package, the one kind whose entries count without their source files.
    return package_ && Find(file);
}

// Lists the documents directly in a folder, given relative to the root, in the index's order. For
// "levels", the entry "levels/a.json" gives "a", while "levels/old/b.json" is left out.
std::vector<std::string> BakedContent::Names(const std::string& folder) const {
    std::vector<std::string> out;
    if (!package_) return out;
    const std::string prefix = folder + "/";
    for (const Entry& e : entries_) {
        std::string_view p = e.path;
        if (!p.starts_with(prefix)) continue;
        p.remove_prefix(prefix.size());
        if (p.find('/') != std::string_view::npos || !p.ends_with(".json")) continue;
        // Five is the length of ".json", which the test above has just found at the end.
        p.remove_suffix(5);
        out.emplace_back(p);
    }
    return out;
}

}  // namespace engine

// The store's key and tag operations and its ten-section file layout.
//
// Sections: wrappers, keys and tags, writing (the ten sections in order), reading (the same
// sections back, each checked).
#include "tolvi/saver/DataSave.h"

#include <array>
#include <atomic>
#include <string_view>
#include <tuple>
#include <unordered_set>

#include "tolvi/tools/BitFlag16.h"
#include "tolvi/tools/BitFlag32.h"
#include "tolvi/tools/BitFlag64.h"
#include "tolvi/tools/BitFlag8.h"

namespace com::Tolvi::Saver {

using Tools::BitFlag16;
using Tools::BitFlag32;
using Tools::BitFlag64;
using Tools::BitFlag8;

// ---------------------------------------------------------------- wrappers

std::shared_ptr<SavedList> EmptyListOf(Kind k) {
    // Chooses the element type at run time, so that an array wrapper given no list still gets one
    // whose type matches its declared kind.
    switch (k) {
        case Kind::Boolean:
            return std::make_shared<ListOf<bool>>(nullptr);
        case Kind::Char:
            return std::make_shared<ListOf<char16_t>>(nullptr);
        case Kind::Byte:
            return std::make_shared<ListOf<std::uint8_t>>(nullptr);
        case Kind::Int16:
            return std::make_shared<ListOf<std::int16_t>>(nullptr);
        case Kind::Int32:
            return std::make_shared<ListOf<std::int32_t>>(nullptr);
        case Kind::Int64:
            return std::make_shared<ListOf<std::int64_t>>(nullptr);
        case Kind::Single:
            return std::make_shared<ListOf<float>>(nullptr);
        case Kind::Double:
            return std::make_shared<ListOf<double>>(nullptr);
        case Kind::Decimal:
            return std::make_shared<ListOf<Decimal>>(nullptr);
        case Kind::String:
            return std::make_shared<ListOf<std::string>>(nullptr);
        case Kind::Other:
            break;
    }
    // Kind::Other lands here by its break, as would a value outside the enum, so the function
    // never returns a null pointer.
    return std::make_shared<ListOf<std::any>>(nullptr);
}

// A null `list` is accepted and replaced by an empty one of the type's kind. SaveArray, ResetByTag
// and others call through `array` without checking it, so they depend on this.
ArrayWrapper::ArrayWrapper(Type type, std::shared_ptr<SavedList> list)
    : type(std::move(type)), array(std::move(list)) {
    // `this->type` is needed: the plain name means the parameter, which has already been moved
    // from.
    if (!array) array = EmptyListOf(this->type.kind());
}

// ---------------------------------------------------------------- keys and tags

namespace {

// Ties references, not copies, so what std::apply does to the tuple happens to the store itself.
// The key and tag operations below all go through this list, so a map left out of it would be
// missed by HasKey, DeleteAllKeys and Count. The order matters too: DeleteKey stops at the first
// map that has the key, and GetKeysByTag returns names in this order.
auto Maps(DataSave& s) {
    return std::tie(s.boolSave, s.byteSave, s.shortSave, s.intSave, s.longSave, s.floatSave,
                    s.stringSave, s.vector3Save, s.arraySave, s.dictionarySave);
}
// The read-only twin for const methods; it has to list the same maps in the same order as the one
// above.
auto Maps(const DataSave& s) {
    return std::tie(s.boolSave, s.byteSave, s.shortSave, s.intSave, s.longSave, s.floatSave,
                    s.stringSave, s.vector3Save, s.arraySave, s.dictionarySave);
}

// The needle is a tag with "_" already put before it, and it may stand anywhere in the key. With
// the tag "hp" the needle is "_hp", which is found in "boss_hp" and also in "boss_hpMax" and
// "a_hp_b", but not in "hp".
bool Tagged(const std::string& key, const std::string& needle) {
    return key.find(needle) != std::string::npos;
}

void Reset(bool& v) {
    v = false;
}
// Serves the byte, short, int, long and float maps. A bool is arithmetic as well, but the plain
// overload above wins over a template.
template <class N>
requires std::is_arithmetic_v<N>
void Reset(N& v) {
    v = 0;
}
void Reset(std::string& v) {
    v.clear();
}
void Reset(Vec3& v) {
    v = Vec3();
}
// A new empty list: the caller's list is theirs and stays as it is.
void Reset(ArrayWrapper& w) {
    // NewEmpty is called on the present list so that the new one has the same element type;
    // SaveArray refuses an array whose elements differ from its declared type.
    w.array = w.array->NewEmpty();
}
// Both vectors are emptied together, since SaveDictionary requires equal lengths. The dictionary's
// type is kept, so the entry is still written under it, with a count of 0.
void Reset(DictionaryWrapper& w) {
    w.keys.clear();
    w.values.clear();
}

}  // namespace

bool DataSave::HasKey(const std::string& key) const {
    // The fold over || stops at the first map that contains the key.
    return std::apply([&](const auto&... m) { return (m.contains(key) || ...); }, Maps(*this));
}

bool DataSave::HasTag(const std::string& tag) const {
    // The needle is built once for all ten maps. An empty tag gives "_", which matches whatever
    // key has an underscore.
    const std::string needle = "_" + tag;
    auto any = [&](const auto& m) {
        for (const auto& e : m)
            if (Tagged(e.first, needle)) return true;
        return false;
    };
    return std::apply([&](const auto&... m) { return (any(m) || ...); }, Maps(*this));
}

// Returns the matching keys with each occurrence of the needle cut out, map by map. A key that
// stands in two maps gives its name twice, and two different keys can shorten to the same name.
std::vector<std::string> DataSave::GetKeysByTag(const std::string& tagToSearch) const {
    const std::string needle = "_" + tagToSearch;
    std::vector<std::string> names;
    auto collect = [&](const auto& m) {
        for (const auto& e : m) {
            if (!Tagged(e.first, needle)) continue;
            std::string name;
            std::size_t from = 0;
            // Copies the stretches between the matches. For the key "gold_run_run" and the tag
            // "run", the first match at 4 appends "gold" and moves `from` to 8; the second, at 8,
            // appends nothing and moves it to 12; the rest is empty, so the name is "gold".
            for (std::size_t p; (p = e.first.find(needle, from)) != std::string::npos;) {
                name.append(e.first, from, p - from);
                from = p + needle.size();
            }
            name.append(e.first, from);
            names.push_back(std::move(name));
        }
    };
    std::apply([&](const auto&... m) { (collect(m), ...); }, Maps(*this));
    return names;
}

// Only values change: keys stay in their maps and in their order, so Count is the same afterwards.
void DataSave::ResetByTag(const std::string& tag) {
    const std::string needle = "_" + tag;
    auto reset = [&](auto& m) {
        // An explicit iterator is used because the value has to be changed, and it.value() is this
        // map's way to a mutable one.
        for (auto it = m.begin(); it != m.end(); ++it)
            if (Tagged(it->first, needle)) Reset(it.value());
    };
    std::apply([&](auto&... m) { (reset(m), ...); }, Maps(*this));
}

void DataSave::DeleteKey(const std::string& key) {
    bool done = false;
    // Once `done` is true the || skips the erase for the maps that follow. A key held by both
    // intSave and stringSave therefore loses its intSave entry, and the stringSave one needs a
    // second call.
    std::apply([&](auto&... m) { ((done = done || m.erase(key) > 0), ...); }, Maps(*this));
}

void DataSave::DeleteAllKeysByTag(const std::string& tag) {
    const std::string needle = "_" + tag;
    auto purge = [&](auto& m) {
        std::size_t matches = 0;
        // Counting first costs one more pass, but it leaves a map without matches untouched and
        // gives the exact size to reserve for the rebuilt one.
        for (const auto& e : m) matches += Tagged(e.first, needle);
        if (matches == 0) return;
        // One rebuild keeps the order; erasing one by one would shift the rest each time.
        std::remove_reference_t<decltype(m)> kept;
        kept.reserve(m.size() - matches);
        for (auto it = m.begin(); it != m.end(); ++it)
            if (!Tagged(it->first, needle)) kept.insert({it->first, std::move(it.value())});
        m = std::move(kept);
    };
    std::apply([&](auto&... m) { (purge(m), ...); }, Maps(*this));
}

void DataSave::DeleteAllKeys() {
    std::apply([](auto&... m) { (m.clear(), ...); }, Maps(*this));
}

// Counts entries, not distinct keys: a key held by two maps counts twice. Deserialize takes 0 to
// mean that the store is empty.
std::size_t DataSave::Count() const {
    return std::apply([](const auto&... m) { return (m.size() + ...); }, Maps(*this));
}

// ---------------------------------------------------------------- writing

namespace {

// Writes the bare value with no mark of its kind, so the reader must learn the kind elsewhere; for
// dictionaries it is the type name in the entry's header. The switch follows the variant's own
// kind, so each std::get names the alternative that is held.
void WriteValue(ByteWriter& w, const Value& v) {
    switch (KindOfValue(v)) {
        case Kind::Boolean:
            return w.WriteBoolean(std::get<bool>(v));
        case Kind::Char:
            return w.WriteChar(std::get<char16_t>(v));
        case Kind::Byte:
            return w.WriteByte(std::get<std::uint8_t>(v));
        case Kind::Int16:
            return w.WriteInt16(std::get<std::int16_t>(v));
        case Kind::Int32:
            return w.WriteInt32(std::get<std::int32_t>(v));
        case Kind::Int64:
            return w.WriteInt64(std::get<std::int64_t>(v));
        case Kind::Single:
            return w.WriteSingle(std::get<float>(v));
        case Kind::Double:
            return w.WriteDouble(std::get<double>(v));
        case Kind::Decimal:
            return w.WriteDecimal(std::get<Decimal>(v));
        case Kind::String:
            return w.WriteString(std::get<std::string>(v));
        case Kind::Other:
            break;
    }
    throw SaveError("a value of another type has no encoding");
}

// Wraps the low-level reason with the section and key, which the writer itself does not know. It
// throws a new SaveError, so callers have one type to catch.
[[noreturn]] void EntryFailed(const char* section, const std::string& key, const SaveError& e) {
    throw SaveError(std::string("cannot write ") + section + " entry \"" + key + "\": " + e.what());
}

template <class V, class F>
void WriteSection(ByteWriter& w, const SaveMap<V>& m, const char* section, F&& writeValue) {
    // The count comes first because nothing marks the end of a section; the reader takes exactly
    // that many pairs of key and value.
    w.WriteCount(m.size());
    for (const auto& e : m) {
        try {
            w.WriteString(e.first);
            writeValue(e.second);
        } catch (const SaveError& err) {
            EntryFailed(section, e.first, err);
        }
    }
}

}  // namespace

// Copies the 64 flags that start at currentIndex * 64 and pads with false. For 70 flags, index 1
// gives flags 64 to 69 followed by 58 times false. A block wholly past the end is all false,
// because `to` is then below `from` and the loop does not run.
std::vector<bool> DataSave::GetBoolBlock(int currentIndex, const std::vector<bool>& boolArray) {
    std::vector<bool> block(64, false);
    const std::size_t from = static_cast<std::size_t>(currentIndex) * 64;
    const std::size_t to = std::min(from + 64, boolArray.size());
    for (std::size_t i = from; i < to; ++i) block[i - from] = boolArray[i];
    return block;
}

void DataSave::SaveBools(ByteWriter& w) const {
    const std::size_t n = boolSave.size();
    // Bit i of word i / 64 is value i, gathered while the keys are written: the words are
    // the flag sets' own, so no array of values and no block copies are needed.
    constexpr std::size_t kInline = 16;
    std::array<std::uint64_t, kInline> inlineWords{};
    std::vector<std::uint64_t> moreWords;
    std::uint64_t* words = inlineWords.data();
    // 16 words hold 1024 flags without an allocation. At 1025 flags the vector takes over with
    // (1025 + 63) / 64 = 17 words. Both stores start zeroed, which the |= below needs.
    if (n > kInline * 64) {
        moreWords.assign((n + 63) / 64, 0);
        words = moreWords.data();
    }
    w.WriteCount(n);
    std::size_t i = 0;
    for (const auto& e : boolSave) {
        try {
            w.WriteString(e.first);
        } catch (const SaveError& err) {
            EntryFailed("boolSave", e.first, err);
        }
        // Value 69, for example, goes to bit 5 of word 1. The shift is done on a 64-bit operand,
        // since shifting an int by 32 or more would be undefined.
        words[i / 64] |= std::uint64_t{e.second} << (i % 64);
        ++i;
    }
    // The width depends on the count alone and is not stored, so LoadBools has to use the same
    // limits of 8, 16 and 32. An empty section still writes one zero byte. The casts lose nothing:
    // bits from n upward were never set.
    if (n <= 8) {
        w.WriteByte(static_cast<std::uint8_t>(words[0]));
    } else if (n <= 16) {
        w.WriteUInt16(static_cast<std::uint16_t>(words[0]));
    } else if (n <= 32) {
        w.WriteUInt32(static_cast<std::uint32_t>(words[0]));
    } else {
        // Whole words are written even when the last is partly used: 40 flags take 8 bytes and 70
        // take 16, with the unused bits zero.
        w.WriteRaw(words, (n + 63) / 64 * sizeof(std::uint64_t));
    }
}

void DataSave::SaveArray(ByteWriter& w) const {
    w.WriteCount(arraySave.size());
    for (const auto& e : arraySave) {
        const ArrayWrapper& a = e.second;
        try {
            w.WriteString(e.first);
            w.WriteCount(a.array->Count());
            w.WriteString(a.type.FullName());
            // A type without an encoding leaves only key, count and type name in the file.
            // LoadArray relies on this: it skips such an entry without looking for elements.
            if (!a.type.HasEncoding()) continue;
            // Elements carry no mark of their own, so a list that differs from the declared type
            // would be read back as the wrong kind. Refusing it here keeps header and elements in
            // agreement.
            if (a.array->ElementKind() != a.type.kind())
                throw SaveError("its elements are not " + a.type.FullName());
            a.array->WriteElements(w);
        } catch (const SaveError& err) {
            EntryFailed("arraySave", e.first, err);
        }
    }
}

void DataSave::SaveDictionary(ByteWriter& w) const {
    w.WriteCount(dictionarySave.size());
    for (const auto& e : dictionarySave) {
        const DictionaryWrapper& d = e.second;
        try {
            // The loop below indexes `values` by the size of `keys`, so unequal lengths would run
            // past the shorter one or silently drop values.
            if (d.keys.size() != d.values.size())
                throw SaveError("it has " + std::to_string(d.keys.size()) + " keys and " +
                                std::to_string(d.values.size()) + " values");
            w.WriteString(e.first);
            w.WriteCount(d.keys.size());
            w.WriteString(d.dictionaryType.FullName());
            if (!d.dictionaryType.HasEncoding()) continue;
            const Kind k = d.dictionaryType.kind();
            for (std::size_t i = 0; i < d.keys.size(); ++i) {
                w.WriteString(d.keys[i]);
                // Each value must be written in the dictionary's single kind, as the file names
                // that kind once. Values already of that kind skip the conversion and its
                // temporary.
                if (KindOfValue(d.values[i]) == k)
                    WriteValue(w, d.values[i]);
                else
                    WriteValue(w, ConvertValue(d.values[i], k));
            }
        } catch (const SaveError& err) {
            EntryFailed("dictionarySave", e.first, err);
        }
    }
}

// The order of these calls is the file format. Section names are not written, only used in error
// messages, so ReadAll must read in exactly this order, and a moved or added section makes older
// files unreadable.
void DataSave::Serialize(ByteWriter& w) const {
    SaveBools(w);
    WriteSection(w, byteSave, "byteSave", [&](std::uint8_t v) { w.WriteByte(v); });
    WriteSection(w, shortSave, "shortSave", [&](std::int16_t v) { w.WriteInt16(v); });
    WriteSection(w, intSave, "intSave", [&](std::int32_t v) { w.WriteInt32(v); });
    WriteSection(w, longSave, "longSave", [&](std::int64_t v) { w.WriteInt64(v); });
    WriteSection(w, floatSave, "floatSave", [&](float v) { w.WriteSingle(v); });
    WriteSection(w, stringSave, "stringSave", [&](const std::string& v) { w.WriteString(v); });
    WriteSection(w, vector3Save, "vector3Save", [&](const Vec3& v) {
        w.WriteSingle(v.x);
        w.WriteSingle(v.y);
        w.WriteSingle(v.z);
    });
    SaveArray(w);
    SaveDictionary(w);
}

std::vector<std::uint8_t> DataSave::ToBytes() const {
    // Saves repeat with much the same size: start from the last one's, with room for the
    // cipher's padding, rather than growing the buffer through every size up to it.
    static std::atomic<std::size_t> lastSize{4096};
    std::vector<std::uint8_t> out;
    // Only capacity is reserved; the size stays 0, so the writer starts at offset 0. The
    // remembered size is just a hint shared between threads, which is why relaxed ordering is
    // enough: a stale value costs a reallocation at worst.
    out.reserve(lastSize.load(std::memory_order_relaxed) + 64);
    {
        // The writer lives in its own block because `out` may be longer than its content until the
        // destructor runs. Reading out.size() or returning `out` before that would include unused
        // room.
        ByteWriter w(out);
        Serialize(w);
    }  // the writer cuts `out` to what it wrote
    // Not reached when Serialize throws, so a failed save does not change the hint.
    lastSize.store(out.size(), std::memory_order_relaxed);
    return out;
}

// ---------------------------------------------------------------- reading

namespace {

// The fewest bytes one element of a kind takes.
std::size_t MinBytes(Kind k) {
    switch (k) {
        case Kind::Int16:
            return 2;
        case Kind::Int32:
        case Kind::Single:
            return 4;
        case Kind::Int64:
        case Kind::Double:
            return 8;
        case Kind::Decimal:
            return 16;
        // Booleans and bytes take one byte, a character at least one, and a text at least its
        // one-byte length prefix. Kind::Other also ends up here, but ReadHeader does not ask for
        // it.
        default:
            return 1;
    }
}

std::string Twice(const std::string& key) {
    return "the key \"" + key + "\" appears twice";
}

// `n` must already be checked against the remaining bytes, as ReadHeader does, because memory is
// taken for all elements before the first is read.
template <class T>
std::vector<T> ReadElements(ByteReader& r, std::size_t n) {
    std::vector<T> v;
    constexpr Kind k = KindOf<T>();
    if constexpr (k == Kind::Byte || k == Kind::Int16 || k == Kind::Int32 || k == Kind::Int64 ||
                  k == Kind::Single || k == Kind::Double) {
        // Fixed-width numbers are copied in one block, which works because the file has their
        // memory layout. Booleans cannot go this way: std::vector<bool> has no array of bools to
        // copy into.
        v.resize(n);
        r.ReadRaw(v.data(), n * sizeof(T), "a list");
    } else {
        v.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if constexpr (k == Kind::Boolean)
                v.push_back(r.ReadBoolean());
            else if constexpr (k == Kind::Char)
                v.push_back(r.ReadChar());
            else if constexpr (k == Kind::Decimal)
                v.push_back(r.ReadDecimal());
            else
                v.emplace_back(r.ReadText());
        }
    }
    return v;
}

template <class T>
std::shared_ptr<SavedList> ReadList(ByteReader& r, std::size_t n) {
    return ListOf<T>::Holding(ReadElements<T>(r, n));
}

// Turns the kind read from the file into a compile-time element type. The default stands for
// strings; LoadArray drops Kind::Other before it gets here.
std::shared_ptr<SavedList> ReadList(ByteReader& r, Kind k, std::size_t n) {
    switch (k) {
        case Kind::Boolean:
            return ReadList<bool>(r, n);
        case Kind::Char:
            return ReadList<char16_t>(r, n);
        case Kind::Byte:
            return ReadList<std::uint8_t>(r, n);
        case Kind::Int16:
            return ReadList<std::int16_t>(r, n);
        case Kind::Int32:
            return ReadList<std::int32_t>(r, n);
        case Kind::Int64:
            return ReadList<std::int64_t>(r, n);
        case Kind::Single:
            return ReadList<float>(r, n);
        case Kind::Double:
            return ReadList<double>(r, n);
        case Kind::Decimal:
            return ReadList<Decimal>(r, n);
        default:
            return ReadList<std::string>(r, n);
    }
}

// Built where it is kept: a Value returned and moved costs a visit of its alternatives.
void ReadValueInto(ByteReader& r, Kind k, std::vector<Value>& out) {
    // The numbers are positions in the Value variant, so reordering its alternatives means
    // changing them here too. Naming the position also prevents an implicit conversion from
    // choosing a neighbouring number type.
    switch (k) {
        case Kind::Boolean:
            out.emplace_back(std::in_place_index<0>, r.ReadBoolean());
            return;
        case Kind::Char:
            out.emplace_back(std::in_place_index<1>, r.ReadChar());
            return;
        case Kind::Byte:
            out.emplace_back(std::in_place_index<2>, r.ReadByte());
            return;
        case Kind::Int16:
            out.emplace_back(std::in_place_index<3>, r.ReadInt16());
            return;
        case Kind::Int32:
            out.emplace_back(std::in_place_index<4>, r.ReadInt32());
            return;
        case Kind::Int64:
            out.emplace_back(std::in_place_index<5>, r.ReadInt64());
            return;
        case Kind::Single:
            out.emplace_back(std::in_place_index<6>, r.ReadSingle());
            return;
        case Kind::Double:
            out.emplace_back(std::in_place_index<7>, r.ReadDouble());
            return;
        case Kind::Decimal:
            out.emplace_back(std::in_place_index<8>, r.ReadDecimal());
            return;
        default:
            // ReadText gives a view, and the string is built from it directly inside the variant,
            // without a temporary.
            out.emplace_back(std::in_place_index<9>, r.ReadText());
            return;
    }
}

template <class V, class F>
void ReadSection(ByteReader& r, SaveMap<V>& m, const char* section, std::size_t valueBytes,
                 F&& readValue) {
    // Set before the count is read, so that a bad count is already reported under this section.
    r.SetSection(section);
    // The 1 is the shortest key, an empty text with just its prefix. An intSave entry thus takes
    // at least 1 + 4 = 5 bytes, so with 100 bytes left a count of 21 is refused before the reserve
    // below can ask for memory.
    const std::size_t n = r.ReadCount(1 + valueBytes);
    m.reserve(m.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        // Kept from before the key is read, so a duplicate is reported at its key and not after
        // its value.
        const std::size_t at = r.Position();
        const std::string_view key = r.ReadText();
        // The value is read before the key is judged, and built where it is kept.
        if (!m.AppendIfNew(key, readValue())) r.Fail(at, Twice(std::string(key)));
    }
}

// The element count and tag of a list or dictionary entry; the count is checked against
// the remaining bytes once the tag says how long an element is.
struct Header {
    std::size_t count;
    // Points into the reader's data, so it is valid only as long as those bytes are.
    std::string_view tag;
    Kind kind;
};
Header ReadHeader(ByteReader& r, std::size_t bytesPerItemBesidesValue) {
    // The count can be judged only after the tag is read, so its own offset is remembered for the
    // message.
    const std::size_t at = r.Position();
    const std::int32_t n = r.ReadInt32();
    if (n < 0) r.Fail(at, "negative count " + std::to_string(n));
    Header h{static_cast<std::size_t>(n), r.ReadText(), Kind::Other};
    h.kind = KindFromTag(h.tag);
    // With an unknown tag no elements follow, so there is nothing to measure the count against,
    // and callers must not size anything from it.
    if (h.kind != Kind::Other) {
        // For 1000 Int32 values in a dictionary this is 1000 * (4 + 1) = 5000 bytes, the 1 being
        // each key's prefix. The product is taken in 64 bits because a large count times up to 17
        // does not fit in 32.
        const std::uint64_t need =
            static_cast<std::uint64_t>(n) * (MinBytes(h.kind) + bytesPerItemBesidesValue);
        if (need > r.Remaining())
            r.Fail(at, "count " + std::to_string(n) + " of " + std::string(h.tag) +
                           " needs at least " + std::to_string(need) + " more bytes, " +
                           std::to_string(r.Remaining()) + " remain");
    }
    return h;
}

}  // namespace

void DataSave::LoadBools(ByteReader& r) {
    r.SetSection("boolSave");
    const std::size_t n = r.ReadCount(1);
    // Keys go in at once, in file order, so that a duplicate is caught where it stands; the
    // values follow the keys in the file and are filled in once read.
    const std::size_t first = boolSave.size();
    boolSave.reserve(first + n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = r.Position();
        const std::string_view key = r.ReadText();
        if (!boolSave.AppendIfNew(key, false)) r.Fail(at, Twice(std::string(key)));
    }
    // New keys are appended at the end, so the i-th key of the file sits at first + i, also when
    // the map held entries before.
    auto set = [&](std::size_t i, bool v) { boolSave.nth(first + i).value() = v; };
    if (n <= 8) {
        // Also runs for an empty section, whose single flag byte has to be consumed or the next
        // section would start one byte early.
        BitFlag8 f(r.ReadByte());
        for (std::size_t i = 0; i < n; ++i) set(i, f.CheckBit(static_cast<int>(i)));
    } else if (n <= 16) {
        BitFlag16 f(r.ReadUInt16());
        for (std::size_t i = 0; i < n; ++i) set(i, f.CheckBit(static_cast<int>(i)));
    } else if (n <= 32) {
        BitFlag32 f(r.ReadUInt32());
        for (std::size_t i = 0; i < n; ++i) set(i, f.CheckBit(static_cast<int>(i)));
    } else {
        // Up to 64 values one word holds them all; past that, word b holds values 64b on.
        for (std::size_t b = 0; b * 64 < n; ++b) {
            BitFlag64 f(r.ReadUInt64());
            // With 70 values, word 0 fills 0 to 63 and word 1 fills 64 to 69 from its bits 0 to 5.
            // The rest of the last word is ignored.
            for (std::size_t i = b * 64; i < std::min(n, b * 64 + 64); ++i)
                set(i, f.CheckBit(static_cast<int>(i - b * 64)));
        }
    }
}

void DataSave::LoadArray(ByteReader& r) {
    r.SetSection("arraySave");
    // The shortest entry is a one-byte key prefix, a four-byte count and a one-byte tag prefix.
    const std::size_t n = r.ReadCount(1 + 4 + 1);
    std::unordered_set<std::string> dropped;  // entries of other types, not kept but counted
    arraySave.reserve(arraySave.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = r.Position();
        const std::string_view key = r.ReadText();
        // Dropped keys are checked too, so a repeated key is refused whether or not its first
        // entry was kept. Testing for empty first saves building a std::string in the common case.
        if (arraySave.contains(key) || (!dropped.empty() && dropped.contains(std::string(key))))
            r.Fail(at, Twice(std::string(key)));
        const Header h = ReadHeader(r, 0);
        if (h.kind == Kind::Other) {
            dropped.emplace(key);
            continue;
        }
        // The list is read in full before the map is touched, so a failure inside it adds no
        // half-filled entry.
        auto list = ReadList(r, h.kind, h.count);
        arraySave.try_emplace(key, Type::Encoded(h.kind), std::move(list));
    }
}

void DataSave::LoadDictionary(ByteReader& r) {
    r.SetSection("dictionarySave");
    const std::size_t n = r.ReadCount(1 + 4 + 1);
    std::unordered_set<std::string> dropped;
    dictionarySave.reserve(dictionarySave.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = r.Position();
        const std::string_view key = r.ReadText();
        if (dictionarySave.contains(key) ||
            (!dropped.empty() && dropped.contains(std::string(key))))
            r.Fail(at, Twice(std::string(key)));
        // The 1 accounts for the length prefix of the key that precedes each value.
        const Header h = ReadHeader(r, 1);
        if (h.kind == Kind::Other) {
            dropped.emplace(key);
            continue;
        }
        std::vector<std::string> keys;
        std::vector<Value> values;
        keys.reserve(h.count);
        values.reserve(h.count);
        // Each key is hashed once. Small dictionaries compare the hashes pair by pair, larger
        // ones keep them in an index; texts are compared only when two hashes agree. A word
        // with one bit per hash (of 64) skips the comparisons for nearly every new key.
        constexpr std::size_t kScanned = 16;
        // Left uninitialized on purpose: the scan reads only slots below j, and each of those was
        // filled in an earlier round.
        std::array<std::uint32_t, kScanned> hashes;
        std::uint64_t bits = 0;
        KeyIndex seen;
        if (h.count > kScanned) seen.Reserve(h.count);
        for (std::size_t j = 0; j < h.count; ++j) {
            const std::size_t keyAt = r.Position();
            const std::string_view text = r.ReadText();
            // The reference stays good for this round because `keys` reserved its full count and
            // does not reallocate.
            const std::string& added = keys.emplace_back(text);
            const std::uint32_t hash = KeyIndex::Hash32(text);
            bool twice = false;
            if (h.count <= kScanned) {
                const std::uint64_t bit = std::uint64_t{1} << (hash & 63);
                // Hashes 3 and 67 share bit 3, as 67 & 63 is 3. The second then finds the bit set
                // and starts the scan, but the full hashes differ, so no text is compared. A clear
                // bit proves that no earlier key had this hash.
                if (bits & bit)
                    for (std::size_t k = 0; k < j && !twice; ++k)
                        twice = hashes[k] == hash && keys[k] == added;
                bits |= bit;
                hashes[j] = hash;
            } else {
                twice =
                    seen.FindOrAdd(hash, j, [&](std::size_t k) { return keys[k] == added; }) >= 0;
            }
            // Checked before the value is read, so the error points at the repeated key and not at
            // some later problem in its value.
            if (twice) r.Fail(keyAt, "the dictionary key \"" + added + "\" appears twice");
            // Adds exactly one value per key, which keeps the two vectors equally long, as
            // SaveDictionary demands.
            ReadValueInto(r, h.kind, values);
        }
        dictionarySave.try_emplace(key, Type::Encoded(h.kind), std::move(keys), std::move(values));
    }
}

namespace {

// Mirrors Serialize call for call. The number passed to each ReadSection is the smallest size of
// one value: 1 for a text's prefix, 12 for three floats.
void ReadAll(DataSave& s, ByteReader& r) {
    s.LoadBools(r);
    ReadSection(r, s.byteSave, "byteSave", 1, [&] { return r.ReadByte(); });
    ReadSection(r, s.shortSave, "shortSave", 2, [&] { return r.ReadInt16(); });
    ReadSection(r, s.intSave, "intSave", 4, [&] { return r.ReadInt32(); });
    ReadSection(r, s.longSave, "longSave", 8, [&] { return r.ReadInt64(); });
    ReadSection(r, s.floatSave, "floatSave", 4, [&] { return r.ReadSingle(); });
    ReadSection(r, s.stringSave, "stringSave", 1, [&] { return r.ReadText(); });
    ReadSection(r, s.vector3Save, "vector3Save", 12, [&] {
        // Separate declarators are evaluated from left to right. Three reads written as arguments
        // of the Vec3 call would have no fixed order and could swap the coordinates.
        const float x = r.ReadSingle(), y = r.ReadSingle(), z = r.ReadSingle();
        return Vec3(x, y, z);
    });
    s.LoadArray(r);
    s.LoadDictionary(r);
}

}  // namespace

// Replaces the contents and never merges. If reading throws, the store keeps what it had: an empty
// one is cleared again, and a filled one is not touched until the new data has been read
// completely.
void DataSave::Deserialize(ByteReader& r) {
    if (Count() == 0) {
        // The usual case, a store just made: read straight into it.
        try {
            ReadAll(*this, r);
        } catch (...) {
            DeleteAllKeys();
            throw;
        }
        return;
    }
    // The old entries stay in place while the new ones are read, so for a while both are in
    // memory.
    DataSave next;
    ReadAll(next, r);
    *this = std::move(next);
}

// The bytes are needed only during the call, since keys and texts are copied into the store's own
// strings. Errors from reading pass through to the caller.
DataSave DataSave::FromBytes(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    DataSave d;
    d.Deserialize(r);
    return d;
}

}  // namespace com::Tolvi::Saver

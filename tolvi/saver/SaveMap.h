// The store's map: entries in one vector in insertion order, found through a flat index of
// their hashes. A load builds it in one pass, each key hashed once and copied once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace com::Tolvi::Saver {

// Keys are short texts: hashed inline from at most two overlapping loads for the usual key
// of up to 16 bytes, eight bytes at a time beyond; a whole load feels every instruction.
struct SaveKeyHash {
    static std::uint64_t Mix(std::uint64_t h) {
        h ^= h >> 32;
        h *= 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 29);
    }
    [[gnu::always_inline]] std::size_t operator()(std::string_view s) const noexcept {
        const char* p = s.data();
        const std::size_t n = s.size();
        std::uint64_t a = 0, b = 0;
        if (n >= 8) {
            std::size_t at = 0;
            std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
            for (; n - at > 16; at += 8) {
                std::memcpy(&a, p + at, 8);
                h = (h ^ a) * 0xC4CEB9FE1A85EC53ull;
            }
            std::memcpy(&a, p + at, 8);
            std::memcpy(&b, p + n - 8, 8);
            return static_cast<std::size_t>(Mix((h ^ a) * 0xC4CEB9FE1A85EC53ull ^ b));
        }
        if (n >= 4) {
            std::uint32_t a4, b4;
            std::memcpy(&a4, p, 4);
            std::memcpy(&b4, p + n - 4, 4);
            a = (std::uint64_t{a4} << 32) | b4;
        } else if (n > 0) {
            a = (std::uint64_t{static_cast<unsigned char>(p[0])} << 16) |
                (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
                static_cast<unsigned char>(p[n - 1]);
        }
        return static_cast<std::size_t>(Mix((a ^ n) * 0xC4CEB9FE1A85EC53ull));
    }
};

// An open-addressing index from 32-bit key hashes to positions 0 .. 2^32 - 2 in a list kept
// elsewhere. A slot holds the hash above and position + 1 below (0 is empty); the table is
// at most half full, so a probe rarely goes past the slot it starts at, and the stored
// hash spares most key comparisons.
class KeyIndex {
  public:
    [[gnu::always_inline]] static std::uint32_t Hash32(std::string_view key) {
        return static_cast<std::uint32_t>(SaveKeyHash{}(key));
    }

    // The position whose key `same(position)` says equals the one hashed, or -1.
    template <class Same>
    std::ptrdiff_t Find(std::uint32_t hash, Same&& same) const {
        if (mask_ == 0) return -1;
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const std::uint64_t s = slots_[i];
            if (s == 0) return -1;
            const std::size_t at = static_cast<std::uint32_t>(s) - 1;
            if (static_cast<std::uint32_t>(s >> 32) == hash && same(at))
                return static_cast<std::ptrdiff_t>(at);
        }
    }
    // Finds as above, or records `position` under `hash` and returns -1: one probe for both.
    template <class Same>
    std::ptrdiff_t FindOrAdd(std::uint32_t hash, std::size_t position, Same&& same) {
        if ((used_ + 1) * 2 > mask_ + 1) Rehash(used_ + 1);
        std::size_t i = hash & mask_;
        for (;; i = (i + 1) & mask_) {
            const std::uint64_t s = slots_[i];
            if (s == 0) break;
            const std::size_t at = static_cast<std::uint32_t>(s) - 1;
            if (static_cast<std::uint32_t>(s >> 32) == hash && same(at))
                return static_cast<std::ptrdiff_t>(at);
        }
        slots_[i] = Slot(hash, position);
        ++used_;
        return -1;
    }
    // Forgets `position` (found under `hash`), and moves every later position down by one,
    // as the list does when it loses that element.
    void ErasePosition(std::uint32_t hash, std::size_t position) {
        std::size_t i = hash & mask_;
        while (static_cast<std::uint32_t>(slots_[i]) != position + 1) i = (i + 1) & mask_;
        // Backward shift: a later slot of the same run moves into the hole unless its own
        // start lies cyclically after the hole.
        for (std::size_t j = (i + 1) & mask_; slots_[j] != 0; j = (j + 1) & mask_) {
            const std::size_t home = static_cast<std::uint32_t>(slots_[j] >> 32) & mask_;
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i] = 0;
        --used_;
        for (std::size_t k = 0; k <= mask_ && mask_ != 0; ++k)
            if (static_cast<std::uint32_t>(slots_[k]) > position + 1) --slots_[k];
    }
    // Room for `count` positions without growing.
    void Reserve(std::size_t count) {
        if (count * 2 > mask_ + 1) Rehash(count);
    }
    void Clear() {
        if (used_ != 0) std::fill(slots_.get(), slots_.get() + mask_ + 1, std::uint64_t{0});
        used_ = 0;
    }

    KeyIndex() = default;
    KeyIndex(const KeyIndex& o) : mask_(o.mask_), used_(o.used_) {
        if (o.slots_) {
            slots_ = std::make_unique<std::uint64_t[]>(mask_ + 1);
            std::memcpy(slots_.get(), o.slots_.get(), (mask_ + 1) * sizeof(std::uint64_t));
        }
    }
    KeyIndex& operator=(const KeyIndex& o) {
        if (this != &o) *this = KeyIndex(o);
        return *this;
    }
    KeyIndex(KeyIndex&& o) noexcept
        : slots_(std::move(o.slots_)),
          mask_(std::exchange(o.mask_, 0)),
          used_(std::exchange(o.used_, 0)) {}
    KeyIndex& operator=(KeyIndex&& o) noexcept {
        slots_ = std::move(o.slots_);
        mask_ = std::exchange(o.mask_, 0);
        used_ = std::exchange(o.used_, 0);
        return *this;
    }

  private:
    static std::uint64_t Slot(std::uint32_t hash, std::size_t position) {
        return (std::uint64_t{hash} << 32) | static_cast<std::uint32_t>(position + 1);
    }
    // A table of at least twice `count` slots, the old slots moved in by their stored hash.
    void Rehash(std::size_t count) {
        std::size_t size = 16;
        while (size < count * 2) size *= 2;
        auto slots = std::make_unique<std::uint64_t[]>(size);
        const std::size_t mask = size - 1;
        for (std::size_t k = 0; mask_ != 0 && k <= mask_; ++k) {
            const std::uint64_t s = slots_[k];
            if (s == 0) continue;
            std::size_t i = static_cast<std::uint32_t>(s >> 32) & mask;
            while (slots[i] != 0) i = (i + 1) & mask;
            slots[i] = s;
        }
        slots_ = std::move(slots);
        mask_ = mask;
    }

    std::unique_ptr<std::uint64_t[]> slots_;
    std::size_t mask_ = 0;  // slot count - 1, or 0 before the first slot
    std::size_t used_ = 0;
};

// A map from text keys to V whose enumeration order is insertion order (the file and the tag
// queries follow it). Iterators show each entry as a constant pair, as a key must not
// change under the index; `value()` gives the value to change. Erasing shifts the later
// entries down, so it costs as much as the map is long.
template <class V>
class SaveMap {
  public:
    using key_type = std::string;
    using mapped_type = V;
    using value_type = std::pair<std::string, V>;
    using size_type = std::size_t;

    template <bool Const>
    class Iter {
      public:
        using value_type = typename SaveMap::value_type;
        using Base = std::conditional_t<Const, typename std::vector<value_type>::const_iterator,
                                        typename std::vector<value_type>::iterator>;
        using iterator_category = std::random_access_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        Iter() = default;
        explicit Iter(Base at) : at_(at) {}
        // A mutable iterator is usable where a constant one is asked for.
        template <bool C = Const, class = std::enable_if_t<C>>
        Iter(const Iter<false>& o) : at_(o.base()) {}

        reference operator*() const { return *at_; }
        pointer operator->() const { return &*at_; }
        auto& value() const { return at_->second; }
        const std::string& key() const { return at_->first; }
        Iter& operator++() {
            ++at_;
            return *this;
        }
        Iter operator++(int) { return Iter(at_++); }
        Iter& operator--() {
            --at_;
            return *this;
        }
        Iter operator+(difference_type n) const { return Iter(at_ + n); }
        difference_type operator-(const Iter& o) const { return at_ - o.at_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.at_ == b.at_; }
        Base base() const { return at_; }

      private:
        Base at_{};
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    SaveMap() = default;

    iterator begin() { return iterator(entries_.begin()); }
    iterator end() { return iterator(entries_.end()); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void reserve(std::size_t n) {
        entries_.reserve(n);
        index_.Reserve(n);
    }
    void clear() {
        entries_.clear();
        index_.Clear();
    }

    iterator find(std::string_view key) { return begin() + Position(key, KeyIndex::Hash32(key)); }
    const_iterator find(std::string_view key) const {
        return begin() + Position(key, KeyIndex::Hash32(key));
    }
    bool contains(std::string_view key) const {
        return Position(key, KeyIndex::Hash32(key)) != entries_.size();
    }
    std::size_t count(std::string_view key) const { return contains(key) ? 1 : 0; }

    V& at(std::string_view key) {
        const std::size_t i = Position(key, KeyIndex::Hash32(key));
        if (i == entries_.size()) throw std::out_of_range("no such key in the save map");
        return entries_[i].second;
    }
    const V& at(std::string_view key) const { return const_cast<SaveMap&>(*this).at(key); }
    V& operator[](std::string_view key) { return try_emplace(key).first.value(); }

    // The i-th entry in enumeration order.
    iterator nth(std::size_t i) { return begin() + static_cast<std::ptrdiff_t>(i); }
    const_iterator nth(std::size_t i) const { return begin() + static_cast<std::ptrdiff_t>(i); }

    // Adds (key, V(args...)) unless the key is there; the key is hashed and copied once.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view key, Args&&... args) {
        const std::size_t n = entries_.size();
        const std::ptrdiff_t was = index_.FindOrAdd(
            KeyIndex::Hash32(key), n, [&](std::size_t at) { return entries_[at].first == key; });
        if (was >= 0) return {nth(static_cast<std::size_t>(was)), false};
        try {
            entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                                  std::forward_as_tuple(std::forward<Args>(args)...));
        } catch (...) {
            index_.ErasePosition(KeyIndex::Hash32(key), n);
            throw;
        }
        return {nth(n), true};
    }
    std::pair<iterator, bool> insert(const value_type& e) { return try_emplace(e.first, e.second); }
    std::pair<iterator, bool> insert(value_type&& e) {
        return try_emplace(e.first, std::move(e.second));
    }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(std::string_view key, M&& value) {
        auto r = try_emplace(key, std::forward<M>(value));
        if (!r.second) r.first.value() = std::forward<M>(value);
        return r;
    }

    // For a load, which reads each key once: adds (key, V(args...)) unless the key is there,
    // in which case it returns false and changes nothing. The entry is built first, in place,
    // and indexed after, so nothing is looked up twice or moved.
    template <class... Args>
    [[gnu::always_inline]] bool AppendIfNew(std::string_view key, Args&&... args) {
        const std::size_t n = entries_.size();
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<Args>(args)...));
        std::ptrdiff_t was;
        try {
            was = index_.FindOrAdd(KeyIndex::Hash32(key), n,
                                   [&](std::size_t at) { return entries_[at].first == key; });
        } catch (...) {
            entries_.pop_back();
            throw;
        }
        if (was < 0) return true;
        entries_.pop_back();
        return false;
    }

    // Removes the key's entry; 1 when there was one.
    std::size_t erase(std::string_view key) {
        const std::uint32_t hash = KeyIndex::Hash32(key);
        const std::size_t i = Position(key, hash);
        if (i == entries_.size()) return 0;
        index_.ErasePosition(hash, i);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return 1;
    }

    friend bool operator==(const SaveMap& a, const SaveMap& b) { return a.entries_ == b.entries_; }

  private:
    // The entry's position, or size() when the key is absent.
    std::size_t Position(std::string_view key, std::uint32_t hash) const {
        const std::ptrdiff_t at =
            index_.Find(hash, [&](std::size_t i) { return entries_[i].first == key; });
        return at < 0 ? entries_.size() : static_cast<std::size_t>(at);
    }

    std::vector<value_type> entries_;
    KeyIndex index_;
};

}  // namespace com::Tolvi::Saver

// A flat hash table from 64-bit keys to 32-bit values (linear probing, deletion by shifting
// back), for the physics step's cells and contacts: it allocates only when it grows.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class KeyTable {
  public:
    static constexpr std::uint32_t kNone = 0xffffffffu;  // no value; never stored

    explicit KeyTable(std::size_t capacity = 256) { Rehash(capacity < 16 ? 16 : capacity); }

    std::size_t size() const { return size_; }

    std::uint32_t Find(std::uint64_t key) const {
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Item& it = items_[i];
            if (it.value == kNone) return kNone;
            if (it.key == key) return it.value;
        }
    }

    // Inserts or replaces. It grows with room to spare, so the few keys that come and go
    // once a table has filled (a mover's cells, its contacts) do not make it grow again.
    void Put(std::uint64_t key, std::uint32_t value) {
        if ((size_ + 1 + kSpare) * 2 > items_.size()) Rehash(items_.size() * 2);
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Item& it = items_[i];
            if (it.value == kNone) {
                it = {key, value};
                ++size_;
                return;
            }
            if (it.key == key) {
                it.value = value;
                return;
            }
        }
    }

    void Erase(std::uint64_t key) {
        std::size_t i = Home(key);
        for (;; i = (i + 1) & mask_) {
            if (items_[i].value == kNone) return;
            if (items_[i].key == key) break;
        }
        // Later items of the same run move back into the hole when their home allows it.
        for (std::size_t j = (i + 1) & mask_; items_[j].value != kNone; j = (j + 1) & mask_) {
            const std::size_t home = Home(items_[j].key);
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            items_[i] = items_[j];
            i = j;
        }
        items_[i].value = kNone;
        --size_;
    }

    void Clear() {
        for (Item& it : items_) it.value = kNone;
        size_ = 0;
    }

  private:
    static constexpr std::size_t kSpare = 64;
    struct Item {
        std::uint64_t key = 0;
        std::uint32_t value = kNone;
    };

    std::size_t Home(std::uint64_t k) const {
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdull;
        k ^= k >> 33;
        return static_cast<std::size_t>(k) & mask_;
    }

    void Rehash(std::size_t capacity) {
        std::size_t n = 16;
        while (n < capacity) n *= 2;
        std::vector<Item> old;
        old.swap(items_);
        items_.assign(n, Item{});
        mask_ = n - 1;
        size_ = 0;
        for (const Item& it : old)
            if (it.value != kNone) Put(it.key, it.value);
    }

    std::vector<Item> items_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace engine

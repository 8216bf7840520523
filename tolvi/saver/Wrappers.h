// What the store keeps besides plain values: the three-float vector record, saved lists
// (which share the caller's list) and saved dictionaries (which are snapshots).
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "tolvi/saver/ByteStream.h"
#include "tolvi/saver/Value.h"

namespace com::Tolvi::Saver {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    Vec3() = default;
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}
    friend bool operator==(const Vec3&, const Vec3&) = default;
};

// A list of any element type, seen without its type.
class SavedList {
  public:
    virtual ~SavedList() = default;
    virtual std::size_t Count() const = 0;
    // The kind of the C++ elements (Other for types without an encoding).
    virtual Kind ElementKind() const = 0;
    virtual const std::type_info& ElementType() const = 0;
    virtual Value At(std::size_t i) const = 0;
    // Encodes every element; nothing for a type without an encoding.
    virtual void WriteElements(ByteWriter& w) const = 0;
    // A new empty list of the same element type.
    virtual std::shared_ptr<SavedList> NewEmpty() const = 0;
};

template <class T>
class ListOf final : public SavedList, public std::enable_shared_from_this<ListOf<T>> {
  public:
    explicit ListOf(std::shared_ptr<std::vector<T>> items)
        : items_(items ? std::move(items) : std::make_shared<std::vector<T>>()) {}
    // A list that holds its elements itself, in the allocation of the list: a list read from
    // a file is shared with nobody yet, and a load makes many.
    static std::shared_ptr<ListOf> Holding(std::vector<T> items) {
        return std::make_shared<ListOf>(Own{}, std::move(items));
    }

    // The elements as a shared list (which keeps this one alive when it holds them).
    std::shared_ptr<std::vector<T>> items() const {
        if (items_) return items_;
        auto self = std::const_pointer_cast<ListOf>(this->shared_from_this());
        return std::shared_ptr<std::vector<T>>(self, &self->own_);
    }
    const std::vector<T>& Elements() const { return items_ ? *items_ : own_; }

    std::size_t Count() const override { return Elements().size(); }
    Kind ElementKind() const override { return KindOf<T>(); }
    const std::type_info& ElementType() const override { return typeid(T); }
    Value At(std::size_t i) const override {
        if constexpr (KindOf<T>() == Kind::Other)
            return Value(std::in_place_index<10>, Elements()[i]);
        else
            return ToValue<T>(Elements()[i]);
    }
    void WriteElements(ByteWriter& w) const override {
        const std::vector<T>& v = Elements();
        constexpr Kind k = KindOf<T>();
        if constexpr (k == Kind::Boolean) {
            for (bool b : v) w.WriteBoolean(b);
        } else if constexpr (k == Kind::Char) {
            for (char16_t c : v) w.WriteChar(c);
        } else if constexpr (k == Kind::Decimal) {
            for (const Decimal& d : v) w.WriteDecimal(d);
        } else if constexpr (k == Kind::String) {
            for (const std::string& s : v) w.WriteString(s);
        } else if constexpr (k != Kind::Other) {
            // Fixed-width numbers lie in memory exactly as the layout wants them.
            w.WriteRaw(v.data(), v.size() * sizeof(T));
        }
    }
    std::shared_ptr<SavedList> NewEmpty() const override {
        return std::make_shared<ListOf<T>>(std::make_shared<std::vector<T>>());
    }

    struct Own {};
    ListOf(Own, std::vector<T> items) : own_(std::move(items)) {}

  private:
    std::shared_ptr<std::vector<T>> items_;  // a shared list, or null when own_ holds them
    std::vector<T> own_;
};

// An empty list of the C++ element type of `k` (std::any for Other).
std::shared_ptr<SavedList> EmptyListOf(Kind k);

struct ArrayWrapper {
    Type type;
    std::shared_ptr<SavedList> array;

    // A null list is taken as an empty one of the type's kind.
    ArrayWrapper(Type type, std::shared_ptr<SavedList> array);
    // Shares `list`: later changes to it are what the next write sees.
    template <class T>
    explicit ArrayWrapper(std::shared_ptr<std::vector<T>> list)
        : type(Type::Of<T>()), array(std::make_shared<ListOf<T>>(std::move(list))) {}

    // The elements when they are of type T, else null.
    template <class T>
    const std::vector<T>* ItemsAs() const {
        auto* l = dynamic_cast<const ListOf<T>*>(array.get());
        return l ? &l->Elements() : nullptr;
    }
};

struct DictionaryWrapper {
    Type dictionaryType;
    std::vector<std::string> keys;
    std::vector<Value> values;  // values[i] belongs to keys[i]

    DictionaryWrapper(Type dictionaryType, std::vector<std::string> keys, std::vector<Value> values)
        : dictionaryType(std::move(dictionaryType)),
          keys(std::move(keys)),
          values(std::move(values)) {}
    // Copies a dictionary's key and value collections into two new lists.
    template <class Keys, class Values>
    DictionaryWrapper(Type dictionaryType, const Keys& keyCollection, const Values& valueCollection)
        : dictionaryType(std::move(dictionaryType)) {
        for (const auto& k : keyCollection) keys.emplace_back(k);
        for (const auto& v : valueCollection) {
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (KindOf<V>() == Kind::Other)
                values.emplace_back(std::in_place_index<10>, v);
            else
                values.push_back(ToValue<V>(v));
        }
    }
};

}  // namespace com::Tolvi::Saver

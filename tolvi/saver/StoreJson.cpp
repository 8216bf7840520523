// JSON form of the store: the section mapping and the value conversions both ways.
//
// Sections: to JSON and from JSON (the conversions of each value and section, the latter
// checked), then the public side: StoreToJson, ParseStoreJsonText, StoreFromJson.
#include "tolvi/saver/StoreJson.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace com::Tolvi::Saver {

using Json = nlohmann::ordered_json;

namespace {

// ---------------------------------------------------------------- to JSON

Json Real(double d, bool single) {
    // JSON has no literal for a real that is not finite, so these become strings that RealOf turns
    // back into the same values. They are sorted out first because the text made below must be a
    // plain number.
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    if (!single) return d;
    // The shortest text that reads back as this float; as a double it prints the same.
    char buf[32];
    // Take 0.1f: widened directly to double it would print as 0.10000000149011612. The text made
    // here is "0.1", and the double parsed from it prints as 0.1 and still narrows to the same
    // float. to_chars writes no terminator, so one is stored at the end it returns before strtod
    // reads the buffer.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(d));
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

std::string CharText(char16_t c) {
    // Uses the save file's own character encoding, so that Reader::Char can undo it with
    // ByteReader.
    std::vector<std::uint8_t> out;
    ByteWriter(out).WriteChar(c);
    return std::string(out.begin(), out.end());
}

Json ValueJson(const Value& v) {
    switch (KindOfValue(v)) {
        case Kind::Boolean:
            return std::get<bool>(v);
        case Kind::Char:
            return CharText(std::get<char16_t>(v));
        case Kind::Byte:
            return std::get<std::uint8_t>(v);
        case Kind::Int16:
            return std::get<std::int16_t>(v);
        case Kind::Int32:
            return std::get<std::int32_t>(v);
        case Kind::Int64:
            return std::get<std::int64_t>(v);
        case Kind::Single:
            return Real(std::get<float>(v), true);
        case Kind::Double:
            return Real(std::get<double>(v), false);
        case Kind::Decimal:
            // Kept as text because a JSON number would pass through a double and lose digits,
            // including trailing zeros as in 123.4500.
            return std::get<Decimal>(v).ToString();
        case Kind::String:
            return std::get<std::string>(v);
        case Kind::Other:
            break;
    }
    // StoreToJson filters out Kind::Other before it calls here, so this null does not show up in
    // its result.
    return nullptr;
}

// Appends a member whose key the object does not hold yet. The ordered map's own insert
// looks the key up linearly, which made a large section quadratic; keys of a store's map
// (and of a dictionary) are unique already.
void Append(Json& object, const std::string& key, Json value) {
    // ordered_map is built on a vector of pairs. The cast reaches that vector, whose emplace_back
    // appends without comparing keys, so a duplicate key would go in twice.
    auto& members = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    members.emplace_back(key, std::move(value));
}

template <class V, class F>
Json Section(const SaveMap<V>& m, F&& toJson) {
    Json j = Json::object();
    // Reserved in one go because the keys in the pairs are const: growing the vector would copy
    // them rather than move them.
    static_cast<Json::object_t::Container&>(j.get_ref<Json::object_t&>()).reserve(m.size());
    for (const auto& [k, v] : m) Append(j, k, toJson(v));
    return j;
}

// Builds an ordered document from parser events in linear time: each open object keeps
// an index of its keys. A key given twice keeps its first place and its last value, as
// the ordered map's own parse does.
class OrderedBuilder {
  public:
    // Keeps a reference, so the root document must outlive the builder. The member names and
    // signatures below are those the library's SAX parser calls; a false result stops the parse.
    explicit OrderedBuilder(Json& root) : root_(root) {}

    // Put returns the address of the stored value and never null, so value events always let the
    // parse go on; only parse_error ends it.
    bool null() { return Put(Json(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(Json(v)) != nullptr; }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)) != nullptr; }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)) != nullptr; }
    bool number_float(Json::number_float_t v, const Json::string_t&) {
        return Put(Json(v)) != nullptr;
    }
    // The parser allows its string to be moved from, which saves a copy of each text value.
    bool string(Json::string_t& v) { return Put(Json(std::move(v))) != nullptr; }
    // JSON text has no binary values; the SAX interface still requires the handler.
    bool binary(Json::binary_t& v) { return Put(Json::binary(std::move(v))) != nullptr; }
    bool start_object(std::size_t) {
        // Put runs before the push, while the parent is still on top of open_, so the new object
        // is attached to its parent first and then filled in place through the pointer.
        open_.push_back({Put(Json::object()), {}});
        return true;
    }
    bool start_array(std::size_t) {
        open_.push_back({Put(Json::array()), {}});
        return true;
    }
    bool end_object() {
        // Afterwards slot_ may still point into the closed object. That does no harm: a parent
        // object gets a key event, which sets slot_ again, before its next value, and a parent
        // array does not read slot_.
        open_.pop_back();
        return true;
    }
    bool end_array() {
        open_.pop_back();
        return true;
    }
    bool key(Json::string_t& k) {
        Open& o = open_.back();
        auto& members = static_cast<Json::object_t::Container&>(o.json->get_ref<Json::object_t&>());
        // The index holds positions, not pointers, because the vector may move its members as it
        // grows. For {"a":1,"b":2,"a":3} the first two keys get positions 0 and 1; the second "a"
        // finds 0 again, so its value overwrites the first and the result is {"a":3,"b":2}.
        auto [at, fresh] = o.index.try_emplace(k, members.size());
        if (fresh) members.emplace_back(k, nullptr);
        // Taken only after the possible emplace_back above, which can reallocate and would leave
        // an earlier address dangling.
        slot_ = &members[at->second].second;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        // Only the message is kept, for ParseStoreJsonText to hand on once sax_parse has returned
        // false.
        error_ = e.what();
        return false;
    }
    const std::string& error() const { return error_; }

  private:
    struct Open {
        // Points into the document being built, which owns the value.
        Json* json;
        std::unordered_map<std::string, std::size_t> index;  // objects only
    };

    // The value goes where the parser is: the root, the next element of the open array,
    // or the member of the open object whose key came last. Nothing is added to a
    // container while one inside it is open, so the pointers held stay valid.
    Json* Put(Json v) {
        // No container is open only when the value is the document's root, either a container or a
        // single scalar.
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json* top = open_.back().json;
        if (top->is_array()) {
            top->get_ref<Json::array_t&>().push_back(std::move(v));
            // The address is read after push_back, since the array may have moved its elements to
            // grow.
            return &top->get_ref<Json::array_t&>().back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    Json& root_;
    std::vector<Open> open_;
    Json* slot_ = nullptr;
    std::string error_;
};

// ---------------------------------------------------------------- from JSON

std::string Escape(const std::string& key) {
    // Escapes a key for use as one step of a JSON pointer, where "/" separates steps and "~"
    // starts an escape: "a/b~c" becomes "a~1b~0c". Going through the key once keeps the "~" of a
    // new escape from being escaped again.
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// The checked conversions from JSON. Each takes the JSON pointer of the value it reads and passes
// a longer one to the conversions of nested values, so that Fail can name the exact spot. A
// failure throws out of the whole read.
class Reader {
  public:
    [[noreturn]] static void Fail(const std::string& path, const std::string& problem) {
        // An empty path means the document itself and is shown as "/".
        throw SaveError("the store JSON does not fit at " + (path.empty() ? "/" : path) + ": " +
                        problem);
    }

    static std::int64_t Integer(const Json& j, const std::string& path, std::int64_t min,
                                std::int64_t max) {
        const std::string range = "from " + std::to_string(min) + " to " + std::to_string(max);
        // The test goes by how the number was parsed, not by its value: 1.0 and 1e3 are held as
        // floating point and are refused.
        if (!j.is_number_integer()) Fail(path, "expected an integer " + range);
        // is_number_integer also holds for unsigned values. Those above the int64 maximum must be
        // caught before the conversion: 18446744073709551615 would turn into -1 and pass the range
        // check of a short.
        if (j.is_number_unsigned() &&
            j.get<std::uint64_t>() >
                static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            Fail(path, "expected an integer " + range);
        const auto v = j.get<std::int64_t>();
        if (v < min || v > max) Fail(path, "expected an integer " + range);
        return v;
    }

    static double RealOf(const Json& j, const std::string& path, bool single) {
        double d;
        if (j.is_number()) {
            // Integers are accepted here too, so a 5 in a real section reads as 5.0.
            d = j.get<double>();
        } else if (j.is_string() && j.get_ref<const std::string&>() == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        } else if (j.is_string() && j.get_ref<const std::string&>() == "Infinity") {
            return std::numeric_limits<double>::infinity();
        } else if (j.is_string() && j.get_ref<const std::string&>() == "-Infinity") {
            return -std::numeric_limits<double>::infinity();
        } else {
            Fail(path, "expected a number");
        }
        // 1e39 is finite as a double but infinite as a float, so it is refused for a 32-bit
        // target. The string "Infinity" has already returned above and stays allowed. Numbers too
        // small for a float are not refused; they round toward zero.
        if (single && std::isinf(static_cast<float>(d)))
            Fail(path, "the number is out of range for a 32-bit float");
        return d;
    }

    static const std::string& Text(const Json& j, const std::string& path) {
        if (!j.is_string()) Fail(path, "expected a string");
        // Refers to the string inside j, so the result is valid only while j lives and is not
        // changed.
        return j.get_ref<const std::string&>();
    }

    static char16_t Char(const Json& j, const std::string& path) {
        const std::string& s = Text(j, path);
        std::vector<std::uint8_t> bytes(s.begin(), s.end());
        ByteReader r(bytes);
        char16_t c = 0;
        try {
            // An empty string skips the read, so it gets the "exactly one" message below instead
            // of the one for undecodable bytes.
            if (!s.empty()) c = r.ReadChar();
        } catch (const LayoutError&) {
            Fail(path, "expected one character of the Basic Multilingual Plane");
        }
        // Bytes left after one character mean the string holds more than that: "ab" is refused,
        // not cut to "a".
        if (s.empty() || r.Remaining() != 0)
            Fail(path, "expected exactly one character of the Basic Multilingual Plane");
        return c;
    }

    static Value ValueOf(const Json& j, Kind k, const std::string& path) {
        // Each case builds the variant alternative by index, and that index equals the number of
        // the Kind, which is what KindOfValue relies on. A new kind needs the same position in
        // Kind, in Value and in the tag table.
        switch (k) {
            case Kind::Boolean:
                if (!j.is_boolean()) Fail(path, "expected true or false");
                return Value(std::in_place_index<0>, j.get<bool>());
            case Kind::Char:
                return Value(std::in_place_index<1>, Char(j, path));
            case Kind::Byte:
                return Value(std::in_place_index<2>,
                             static_cast<std::uint8_t>(Integer(j, path, 0, 255)));
            case Kind::Int16:
                return Value(std::in_place_index<3>,
                             static_cast<std::int16_t>(Integer(j, path, INT16_MIN, INT16_MAX)));
            case Kind::Int32:
                return Value(std::in_place_index<4>,
                             static_cast<std::int32_t>(Integer(j, path, INT32_MIN, INT32_MAX)));
            case Kind::Int64:
                return Value(std::in_place_index<5>, Integer(j, path, INT64_MIN, INT64_MAX));
            case Kind::Single:
                return Value(std::in_place_index<6>, static_cast<float>(RealOf(j, path, true)));
            case Kind::Double:
                return Value(std::in_place_index<7>, RealOf(j, path, false));
            case Kind::Decimal: {
                // Only a string is accepted: the JSON number 1.5 is refused, as its digits would
                // already have gone through a double.
                auto d = Decimal::Parse(Text(j, path));
                if (!d) Fail(path, "expected a decimal in plain notation, such as \"123.4500\"");
                return Value(std::in_place_index<8>, *d);
            }
            case Kind::String:
                return Value(std::in_place_index<9>, Text(j, path));
            case Kind::Other:
                break;
        }
        // Kind::Other yields the last alternative without looking at j, so whatever JSON stands
        // there is accepted and dropped.
        return Value(std::in_place_index<10>);
    }

    template <class T>
    static std::shared_ptr<SavedList> TypedList(const Json& items, Kind k,
                                                const std::string& path) {
        // T must be the alternative that ValueOf builds for k, or std::get throws. List below is
        // the place that pairs them. The path gains the element's position, so a bad third element
        // is reported under "/2".
        auto v = std::make_shared<std::vector<T>>();
        v->reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            v->push_back(std::get<T>(ValueOf(items[i], k, path + "/" + std::to_string(i))));
        return std::make_shared<ListOf<T>>(std::move(v));
    }

    static std::shared_ptr<SavedList> List(const Json& items, Kind k, const std::string& path) {
        // Turns the run-time kind into the static element type of the list, one TypedList instance
        // for each kind that has an encoding.
        switch (k) {
            case Kind::Boolean:
                return TypedList<bool>(items, k, path);
            case Kind::Char:
                return TypedList<char16_t>(items, k, path);
            case Kind::Byte:
                return TypedList<std::uint8_t>(items, k, path);
            case Kind::Int16:
                return TypedList<std::int16_t>(items, k, path);
            case Kind::Int32:
                return TypedList<std::int32_t>(items, k, path);
            case Kind::Int64:
                return TypedList<std::int64_t>(items, k, path);
            case Kind::Single:
                return TypedList<float>(items, k, path);
            case Kind::Double:
                return TypedList<double>(items, k, path);
            case Kind::Decimal:
                return TypedList<Decimal>(items, k, path);
            case Kind::String:
                return TypedList<std::string>(items, k, path);
            case Kind::Other:
                break;
        }
        // A type without an encoding: only the number of elements reaches the file.
        return std::make_shared<ListOf<std::any>>(
            std::make_shared<std::vector<std::any>>(items.size()));
    }

    // {"type": TAG, "items": ...}; `items` must be of the JSON type `wantArray` says.
    static std::pair<Type, const Json*> Collection(const Json& j, const std::string& path,
                                                   bool wantArray) {
        // The checks run from the outside in: object, no foreign members, both members present,
        // then their contents. A misspelt member is therefore reported by its own name, not as a
        // missing one.
        if (!j.is_object()) Fail(path, "expected an object with \"type\" and \"items\"");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "type" && it.key() != "items")
                Fail(path + "/" + Escape(it.key()), "unknown member");
        if (!j.contains("type")) Fail(path, "\"type\" is missing");
        if (!j.contains("items")) Fail(path, "\"items\" is missing");
        // The lookup by name on a const document requires the member to exist, which the checks
        // above have made sure of. A type name without an encoding is accepted and gives
        // Kind::Other.
        Type type = Type::FromName(Text(j["type"], path + "/type"));
        if (type.FullName().empty()) Fail(path + "/type", "the type name is empty");
        const Json& items = j["items"];
        if (wantArray ? !items.is_array() : !items.is_object())
            Fail(path + "/items", wantArray ? "expected an array" : "expected an object");
        // The second half points into j and is not a copy, so the caller must use it while j is
        // alive.
        return {std::move(type), &items};
    }

    template <class V, class F>
    static void Section(const Json& root, const char* name, SaveMap<V>& m, F&& fromJson) {
        // A missing section is not an error; its map stays empty.
        if (!root.contains(name)) return;
        const Json& s = root[name];
        const std::string base = std::string("/") + name;
        if (!s.is_object()) Fail(base, "expected an object from entry key to value");
        // fromJson receives each value together with its full pointer: the entry "a/b" of the
        // section "int" gets "/int/a~1b".
        m.reserve(s.size());
        for (auto it = s.begin(); it != s.end(); ++it)
            m.insert_or_assign(it.key(), fromJson(it.value(), base + "/" + Escape(it.key())));
    }
};

}  // namespace

Json StoreToJson(const DataSave& s) {
    // The ordered document keeps members in the order they are assigned, so the lines below fix
    // the order of the sections. Their names must match both kSections and the Section calls in
    // StoreFromJson, which refuses a name it does not know.
    Json j = Json::object();
    j["bool"] = Section(s.boolSave, [](bool v) { return Json(v); });
    j["byte"] = Section(s.byteSave, [](std::uint8_t v) { return Json(v); });
    j["short"] = Section(s.shortSave, [](std::int16_t v) { return Json(v); });
    j["int"] = Section(s.intSave, [](std::int32_t v) { return Json(v); });
    j["long"] = Section(s.longSave, [](std::int64_t v) { return Json(v); });
    j["float"] = Section(s.floatSave, [](float v) { return Real(v, true); });
    j["string"] = Section(s.stringSave, [](const std::string& v) { return Json(v); });
    j["vector3"] = Section(s.vector3Save, [](const Vec3& v) {
        // Each component goes through Real on its own, so a vector can mix numbers with strings
        // such as "NaN".
        return Json::array({Real(v.x, true), Real(v.y, true), Real(v.z, true)});
    });
    j["array"] = Section(s.arraySave, [](const ArrayWrapper& a) {
        // When the elements have no encoding, items stays empty but the type name is still
        // written.
        Json items = Json::array();
        if (a.array->ElementKind() != Kind::Other)
            for (std::size_t i = 0; i < a.array->Count(); ++i)
                items.push_back(ValueJson(a.array->At(i)));
        // A braced list of pairs that each start with a string becomes a JSON object, not an
        // array.
        return Json{{"type", a.type.FullName()}, {"items", std::move(items)}};
    });
    j["dictionary"] = Section(s.dictionarySave, [](const DictionaryWrapper& d) {
        // Keys and values are parallel vectors matched by position; the loop stops at the shorter
        // one. The kind is tested for each value, so a single value without an encoding drops out
        // together with its key.
        Json items = Json::object();
        for (std::size_t i = 0; i < d.keys.size() && i < d.values.size(); ++i)
            if (KindOfValue(d.values[i]) != Kind::Other)
                Append(items, d.keys[i], ValueJson(d.values[i]));
        return Json{{"type", d.dictionaryType.FullName()}, {"items", std::move(items)}};
    });
    return j;
}

bool ParseStoreJsonText(std::string_view text, Json& out, std::string& error) {
    // Built apart from `out`, which is assigned only on success and so keeps its old content when
    // the text is refused.
    Json doc;
    OrderedBuilder builder(doc);
    // The parser ends its input at a NUL byte; JSON allows none, so none may end it early.
    const std::size_t nul = text.find('\0');
    // Without a NUL, nul is npos and substr yields the whole text.
    const std::string_view parsed = text.substr(0, nul);
    if (!Json::sax_parse(parsed.begin(), parsed.end(), &builder)) {
        error = builder.error().empty() ? "not valid JSON" : builder.error();
        if (nul != std::string_view::npos)
            error += " (a NUL byte at offset " + std::to_string(nul) + ")";
        return false;
    }
    // Reached when the part before the NUL is valid by itself: "{}" followed by a NUL and more
    // text parses as "{}" and is refused here.
    if (nul != std::string_view::npos) {
        error = "text after the JSON value (a NUL byte at offset " + std::to_string(nul) + ")";
        return false;
    }
    out = std::move(doc);
    return true;
}

DataSave StoreFromJson(const Json& j) {
    static const char* const kSections[] = {"bool",  "byte",   "short",   "int",   "long",
                                            "float", "string", "vector3", "array", "dictionary"};
    if (!j.is_object()) Reader::Fail("", "expected an object of sections");
    // Unknown names are looked for before any section is read, so they are reported ahead of a bad
    // value in a known section.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* s : kSections) known = known || it.key() == s;
        if (!known) Reader::Fail("/" + Escape(it.key()), "unknown section");
    }
    // A local store: if any section below throws, the partly filled store is discarded and the
    // caller gets nothing.
    DataSave s;
    using R = Reader;
    R::Section(j, "bool", s.boolSave, [](const Json& v, const std::string& p) {
        return std::get<bool>(R::ValueOf(v, Kind::Boolean, p));
    });
    R::Section(j, "byte", s.byteSave, [](const Json& v, const std::string& p) {
        // The narrowing casts here and in the next two sections lose nothing, because Integer has
        // already checked the range.
        return static_cast<std::uint8_t>(R::Integer(v, p, 0, 255));
    });
    R::Section(j, "short", s.shortSave, [](const Json& v, const std::string& p) {
        return static_cast<std::int16_t>(R::Integer(v, p, INT16_MIN, INT16_MAX));
    });
    R::Section(j, "int", s.intSave, [](const Json& v, const std::string& p) {
        return static_cast<std::int32_t>(R::Integer(v, p, INT32_MIN, INT32_MAX));
    });
    R::Section(j, "long", s.longSave, [](const Json& v, const std::string& p) {
        return R::Integer(v, p, INT64_MIN, INT64_MAX);
    });
    R::Section(j, "float", s.floatSave, [](const Json& v, const std::string& p) {
        return static_cast<float>(R::RealOf(v, p, true));
    });
    R::Section(j, "string", s.stringSave,
               [](const Json& v, const std::string& p) { return R::Text(v, p); });
    R::Section(j, "vector3", s.vector3Save, [](const Json& v, const std::string& p) {
        // The length is checked first, so the three index accesses below always find an element.
        if (!v.is_array() || v.size() != 3) R::Fail(p, "expected [x, y, z]");
        return Vec3(static_cast<float>(R::RealOf(v[0], p + "/0", true)),
                    static_cast<float>(R::RealOf(v[1], p + "/1", true)),
                    static_cast<float>(R::RealOf(v[2], p + "/2", true)));
    });
    R::Section(j, "array", s.arraySave, [](const Json& v, const std::string& p) {
        auto [type, items] = R::Collection(v, p, true);
        // The kind is read here, in a statement of its own, because the next one moves the type
        // away.
        auto list = R::List(*items, type.kind(), p + "/items");
        return ArrayWrapper(std::move(type), std::move(list));
    });
    R::Section(j, "dictionary", s.dictionarySave, [](const Json& v, const std::string& p) {
        auto [type, items] = R::Collection(v, p, false);
        std::vector<std::string> keys;
        std::vector<Value> values;
        // Keys and values are pushed in step, which keeps them matched by position as StoreToJson
        // expects. An empty object gives two empty vectors.
        for (auto it = items->begin(); it != items->end(); ++it) {
            keys.push_back(it.key());
            values.push_back(R::ValueOf(it.value(), type.kind(), p + "/items/" + Escape(it.key())));
        }
        return DictionaryWrapper(std::move(type), std::move(keys), std::move(values));
    });
    return s;
}

}  // namespace com::Tolvi::Saver

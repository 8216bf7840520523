// The store as JSON, for support tools: one object with the sections "bool", "byte",
// "short", "int", "long", "float", "string", "vector3", "array", "dictionary", each an object
// from entry key to value in the store's enumeration order.
//
// Values: booleans, integers, numbers and strings; [x, y, z] for a vector;
// {"type": TAG, "items": [...]} for a list and {"type": TAG, "items": {key: value}} for a
// dictionary. A character is a one-character string, a decimal a string in plain decimal
// notation ("123.4500"). Reals that are not finite are the strings "NaN", "Infinity" and
// "-Infinity"; the others are printed so that they read back to the same value.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "tolvi/saver/DataSave.h"

namespace com::Tolvi::Saver {

// Every section is present, empty ones included. Elements of types without an encoding
// have no JSON form and are left out of their list or dictionary.
nlohmann::ordered_json StoreToJson(const DataSave& store);

// Reads JSON text into an ordered document, in time linear in its size (the ordered
// document's own parse is quadratic in the members of an object). False with `error`
// set when the text is not valid JSON.
bool ParseStoreJsonText(std::string_view text, nlohmann::ordered_json& out, std::string& error);

// Throws SaveError naming the JSON pointer of what does not fit. Members may be missing
// (an empty section); unknown members are refused.
DataSave StoreFromJson(const nlohmann::ordered_json& json);

}  // namespace com::Tolvi::Saver

// libFuzzer target: savetool's JSON form of the store (encode's input). The JSON of the store
// it builds reads back to the same JSON (elements of types without an encoding have no JSON
// form, so the first pass may drop those), and the file written reads again.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fuzz/FuzzSupport.h"
#include "tolvi/saver/SaveError.h"
#include "tolvi/saver/StoreJson.h"

using namespace com::Tolvi::Saver;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    nlohmann::ordered_json json;
    std::string error;
    if (!ParseStoreJsonText(fuzz::Text(data, size), json, error)) return 0;
    DataSave store;
    try {
        store = StoreFromJson(json);
    } catch (const SaveError&) {
        return 0;
    }
    const auto json1 = StoreToJson(store);
    const DataSave again = StoreFromJson(json1);
    if (StoreToJson(again) != json1) std::abort();
    // The file encode writes reads back (dropping entries of types without an encoding, as
    // the reader does), and what is read writes and reads to the same bytes.
    const auto bytes = DataSave::FromBytes(store.ToBytes()).ToBytes();
    if (DataSave::FromBytes(bytes).ToBytes() != bytes) std::abort();
    return 0;
}

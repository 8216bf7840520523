// The save file's costs on a store of 10,000 mixed entries: the whole save (layout and
// encryption) and the whole load, beside bare DES-CBC over the same number of bytes, and
// the layout alone both ways; and the JSON form of a large section.
#include <benchmark/benchmark.h>
#include <mbedtls/des.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "tolvi/saver/Saver.h"
#include "tolvi/saver/StoreJson.h"

namespace {

using com::Tolvi::Saver::ArrayWrapper;
using com::Tolvi::Saver::DataSave;
using com::Tolvi::Saver::DictionaryWrapper;
using com::Tolvi::Saver::Saver;
using com::Tolvi::Saver::StoreFromJson;
using com::Tolvi::Saver::StoreToJson;
using com::Tolvi::Saver::Type;
using com::Tolvi::Saver::Vec3;

constexpr const char* kKey = "Rn7#qT2w";

// Shares as a game might have them: mostly numbers and flags, some texts, a few
// vectors, lists and dictionaries.
const DataSave& Store() {
    static const DataSave store = [] {
        std::mt19937 random(1);
        DataSave s;
        auto key = [](const char* kind, int i) {
            return std::string(kind) + std::to_string(i) + "_p1";
        };
        auto text = [&](int length) {
            std::string t;
            for (int i = 0; i < length; ++i) t += static_cast<char>('a' + random() % 26);
            return t;
        };
        int n = 0;
        for (int i = 0; i < 1500; ++i, ++n) s.boolSave[key("flag", i)] = random() % 2;
        for (int i = 0; i < 500; ++i, ++n)
            s.byteSave[key("skin", i)] = static_cast<std::uint8_t>(random());
        for (int i = 0; i < 500; ++i, ++n)
            s.shortSave[key("slot", i)] = static_cast<std::int16_t>(random());
        for (int i = 0; i < 3000; ++i, ++n)
            s.intSave[key("score", i)] = static_cast<std::int32_t>(random());
        for (int i = 0; i < 500; ++i, ++n) s.longSave[key("time", i)] = random() * 1000003ll;
        for (int i = 0; i < 1500; ++i, ++n)
            s.floatSave[key("volume", i)] = static_cast<float>(random()) / 7.f;
        for (int i = 0; i < 1500; ++i, ++n)
            s.stringSave[key("name", i)] = text(8 + static_cast<int>(random() % 32));
        for (int i = 0; i < 500; ++i, ++n)
            s.vector3Save.insert({key("spawn", i), Vec3(1.f * i, 2, -3)});
        for (int i = 0; i < 300; ++i, ++n) {
            if (i % 3 == 0) {
                auto names = std::make_shared<std::vector<std::string>>();
                for (int k = 0; k < 4; ++k) names->push_back(text(10));
                s.arraySave.insert({key("names", i), ArrayWrapper(names)});
            } else {
                auto levels = std::make_shared<std::vector<std::int32_t>>(16);
                for (auto& v : *levels) v = static_cast<std::int32_t>(random() % 1000);
                s.arraySave.insert({key("levels", i), ArrayWrapper(levels)});
            }
        }
        for (int i = 0; i < 200; ++i, ++n) {
            std::vector<std::string> keys;
            std::vector<std::int32_t> values;
            for (int k = 0; k < 8; ++k) {
                keys.push_back("item" + std::to_string(k));
                values.push_back(static_cast<std::int32_t>(random() % 100));
            }
            s.dictionarySave.insert(
                {key("bag", i), DictionaryWrapper(Type::Of<std::int32_t>(), keys, values)});
        }
        if (n != 10000) std::abort();
        return s;
    }();
    return store;
}

const std::vector<std::uint8_t>& Plain() {
    static const std::vector<std::uint8_t> plain = Store().ToBytes();
    return plain;
}
const std::vector<std::uint8_t>& File() {
    static const std::vector<std::uint8_t> file = Saver::ToFileBytes(Store(), kKey);
    return file;
}

void Bytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Plain().size()));
    state.counters["plain_bytes"] = static_cast<double>(Plain().size());
}

void BM_Save(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Saver::ToFileBytes(Store(), kKey));
    Bytes(state);
}

void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        DataSave loaded = Saver::FromFileBytes(File(), kKey);
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();  // a load ends with the store in hand, not with freeing it
        loaded = DataSave();
        state.ResumeTiming();
    }
    Bytes(state);
}

// mbedTLS directly over a buffer of the file's size: the cost nothing can take away.
void BareDes(benchmark::State& state, int mode) {
    std::vector<std::uint8_t> buffer = File();
    unsigned char key[8], iv[8];
    std::memcpy(key, kKey, 8);
    mbedtls_des_context ctx;
    mbedtls_des_init(&ctx);
    for (auto _ : state) {
        if (mode == MBEDTLS_DES_ENCRYPT)
            mbedtls_des_setkey_enc(&ctx, key);
        else
            mbedtls_des_setkey_dec(&ctx, key);
        std::memcpy(iv, kKey, 8);
        mbedtls_des_crypt_cbc(&ctx, mode, buffer.size(), iv, buffer.data(), buffer.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    mbedtls_des_free(&ctx);
    Bytes(state);
}
void BM_BareDesEncrypt(benchmark::State& state) {
    BareDes(state, MBEDTLS_DES_ENCRYPT);
}
void BM_BareDesDecrypt(benchmark::State& state) {
    BareDes(state, MBEDTLS_DES_DECRYPT);
}

void BM_Serialize(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Store().ToBytes());
    Bytes(state);
}

void BM_Deserialize(benchmark::State& state) {
    for (auto _ : state) {
        DataSave loaded = DataSave::FromBytes(Plain());
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        loaded = DataSave();
        state.ResumeTiming();
    }
    Bytes(state);
}

// The support tool's JSON form of one section of 80,000 entries, both ways (savetool
// encode and decode): linear in the entries.
const DataSave& LargeSection() {
    static const DataSave store = [] {
        DataSave s;
        for (int i = 0; i < 80000; ++i) s.intSave["entry" + std::to_string(i) + "_"] = i;
        return s;
    }();
    return store;
}

void BM_StoreToJson80k(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(StoreToJson(LargeSection()));
}

void BM_StoreFromJson80k(benchmark::State& state) {
    const nlohmann::ordered_json json = StoreToJson(LargeSection());
    for (auto _ : state) benchmark::DoNotOptimize(StoreFromJson(json));
}

// The machine is shared: with --benchmark_repetitions, the fastest run is the figure least
// disturbed by other work.
double Fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

#define SAVER_BENCHMARK(fn) \
    BENCHMARK(fn)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Fastest)
SAVER_BENCHMARK(BM_Save);
SAVER_BENCHMARK(BM_BareDesEncrypt);
SAVER_BENCHMARK(BM_Load);
SAVER_BENCHMARK(BM_BareDesDecrypt);
SAVER_BENCHMARK(BM_Serialize);
SAVER_BENCHMARK(BM_Deserialize);
BENCHMARK(BM_StoreToJson80k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFromJson80k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

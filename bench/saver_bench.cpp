// The save file's costs on stores of mixed entries (1,000, 10,000 and 100,000): the whole
// save (layout and encryption) and the whole load, each timed beside bare single-threaded
// DES-CBC over the same bytes in the same loop, with a growth table of both against the
// entries printed at the end; the bare cipher alone, and the layout alone both ways; and
// the JSON form of a large section.
#include <benchmark/benchmark.h>
#include <mbedtls/des.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

#include "bench/support/AllocCounter.h"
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
// vectors, lists and dictionaries; `entries` a multiple of 1,000, each kind in proportion
// (the 10,000 store is the one earlier figures were taken on).
DataSave MakeStore(int entries) {
    const int k = entries / 1000;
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
    for (int i = 0; i < 150 * k; ++i, ++n) s.boolSave[key("flag", i)] = random() % 2;
    for (int i = 0; i < 50 * k; ++i, ++n)
        s.byteSave[key("skin", i)] = static_cast<std::uint8_t>(random());
    for (int i = 0; i < 50 * k; ++i, ++n)
        s.shortSave[key("slot", i)] = static_cast<std::int16_t>(random());
    for (int i = 0; i < 300 * k; ++i, ++n)
        s.intSave[key("score", i)] = static_cast<std::int32_t>(random());
    for (int i = 0; i < 50 * k; ++i, ++n) s.longSave[key("time", i)] = random() * 1000003ll;
    for (int i = 0; i < 150 * k; ++i, ++n)
        s.floatSave[key("volume", i)] = static_cast<float>(random()) / 7.f;
    for (int i = 0; i < 150 * k; ++i, ++n)
        s.stringSave[key("name", i)] = text(8 + static_cast<int>(random() % 32));
    for (int i = 0; i < 50 * k; ++i, ++n)
        s.vector3Save.insert({key("spawn", i), Vec3(1.f * i, 2, -3)});
    for (int i = 0; i < 30 * k; ++i, ++n) {
        if (i % 3 == 0) {
            auto names = std::make_shared<std::vector<std::string>>();
            for (int j = 0; j < 4; ++j) names->push_back(text(10));
            s.arraySave.insert({key("names", i), ArrayWrapper(names)});
        } else {
            auto levels = std::make_shared<std::vector<std::int32_t>>(16);
            for (auto& v : *levels) v = static_cast<std::int32_t>(random() % 1000);
            s.arraySave.insert({key("levels", i), ArrayWrapper(levels)});
        }
    }
    for (int i = 0; i < 20 * k; ++i, ++n) {
        std::vector<std::string> keys;
        std::vector<std::int32_t> values;
        for (int j = 0; j < 8; ++j) {
            keys.push_back("item" + std::to_string(j));
            values.push_back(static_cast<std::int32_t>(random() % 100));
        }
        s.dictionarySave.insert(
            {key("bag", i), DictionaryWrapper(Type::Of<std::int32_t>(), keys, values)});
    }
    if (n != entries) std::abort();
    return s;
}

struct Sized {
    DataSave store;
    std::vector<std::uint8_t> plain, file;
};
const Sized& Of(int entries) {
    static std::map<int, Sized> made;
    auto it = made.find(entries);
    if (it == made.end()) {
        Sized s{MakeStore(entries), {}, {}};
        s.plain = s.store.ToBytes();
        s.file = Saver::ToFileBytes(s.store, kKey);
        it = made.emplace(entries, std::move(s)).first;
    }
    return it->second;
}

const DataSave& Store() {
    return Of(10000).store;
}
const std::vector<std::uint8_t>& Plain() {
    return Of(10000).plain;
}

void Bytes(benchmark::State& state, const std::vector<std::uint8_t>& plain = Plain()) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * plain.size()));
    state.counters["plain_bytes"] = static_cast<double>(plain.size());
}

// mbedTLS directly over a buffer of the file's size, on one thread: the cost of one pass of
// the cipher, which a save or a load is measured against.
class BareDes {
  public:
    BareDes(int mode, const std::vector<std::uint8_t>& file) : mode_(mode), buffer_(file) {
        mbedtls_des_init(&ctx_);
        std::memcpy(key_, kKey, 8);
    }
    ~BareDes() { mbedtls_des_free(&ctx_); }
    BareDes(const BareDes&) = delete;
    BareDes& operator=(const BareDes&) = delete;

    void operator()() {
        if (mode_ == MBEDTLS_DES_ENCRYPT)
            mbedtls_des_setkey_enc(&ctx_, key_);
        else
            mbedtls_des_setkey_dec(&ctx_, key_);
        unsigned char iv[8];
        std::memcpy(iv, kKey, 8);
        mbedtls_des_crypt_cbc(&ctx_, mode_, buffer_.size(), iv, buffer_.data(), buffer_.data());
        benchmark::DoNotOptimize(buffer_.data());
    }

  private:
    int mode_;
    std::vector<std::uint8_t> buffer_;
    mbedtls_des_context ctx_;
    unsigned char key_[8];
};

void BM_BareDesEncrypt(benchmark::State& state) {
    BareDes des(MBEDTLS_DES_ENCRYPT, Of(10000).file);
    for (auto _ : state) des();
    Bytes(state);
}
void BM_BareDesDecrypt(benchmark::State& state) {
    BareDes des(MBEDTLS_DES_DECRYPT, Of(10000).file);
    for (auto _ : state) des();
    Bytes(state);
}

// A moment on the wall clock and on the process's processor clock (all its threads). On a
// shared machine the processor time is the steadier figure: time spent waiting for the core
// while another program has it is not counted.
struct Stamp {
    std::chrono::steady_clock::time_point wall;
    double cpuUs = 0;
    static Stamp Now() {
        Stamp s;
        s.wall = std::chrono::steady_clock::now();
#if defined(__linux__)
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        s.cpuUs = static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
#else
        s.cpuUs = static_cast<double>(std::clock()) * 1e6 / CLOCKS_PER_SEC;
#endif
        return s;
    }
};

// A side (the save or the load) and its bare cipher timed in turn in every iteration, the
// order alternating, so that whatever else the shared machine does falls on both alike.
// Counters: each one's mean time, "ratio" (the side's over the cipher's), the same from the
// processor clock ("cpu_ratio"), and "allocs", the side's heap allocations per call (its
// threads' included).
template <class Side>
void Beside(benchmark::State& state, int mode, Side&& side) {
    using Clock = std::chrono::steady_clock;
    const int entries = static_cast<int>(state.range(0));
    const Sized& sized = Of(entries);
    BareDes bare(mode, sized.file);
    Clock::duration sideTime{}, bareTime{};
    double sideCpu = 0, bareCpu = 0;
    std::size_t allocs = 0;
    bool sideFirst = true;
    for (auto _ : state) {
        Stamp t0, t1, t2;
        if (sideFirst) {
            t0 = Stamp::Now();
            allocs += side(sized, t1);
            bare();
            t2 = Stamp::Now();
            sideTime += t1.wall - t0.wall;
            bareTime += t2.wall - t1.wall;
            sideCpu += t1.cpuUs - t0.cpuUs;
            bareCpu += t2.cpuUs - t1.cpuUs;
        } else {
            t0 = Stamp::Now();
            bare();
            t1 = Stamp::Now();
            allocs += side(sized, t2);
            bareTime += t1.wall - t0.wall;
            sideTime += t2.wall - t1.wall;
            bareCpu += t1.cpuUs - t0.cpuUs;
            sideCpu += t2.cpuUs - t1.cpuUs;
        }
        sideFirst = !sideFirst;
        state.SetIterationTime(std::chrono::duration<double>(t2.wall - t0.wall).count());
    }
    const auto n = static_cast<double>(state.iterations());
    auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["side_us"] = us(sideTime);
    state.counters["bare_us"] = us(bareTime);
    state.counters["ratio"] = us(sideTime) / us(bareTime);
    state.counters["cpu_ratio"] = sideCpu / bareCpu;
    state.counters["allocs"] = static_cast<double>(allocs) / n;
    Bytes(state, sized.plain);
}

// The whole save: layout and encryption.
void BM_SaveBesideEncryption(benchmark::State& state) {
    Beside(state, MBEDTLS_DES_ENCRYPT, [](const Sized& s, auto& done) {
        const std::size_t before = bench::AllocCount();
        std::vector<std::uint8_t> file = Saver::ToFileBytes(s.store, kKey);
        benchmark::DoNotOptimize(file.data());
        done = Stamp::Now();
        return bench::AllocCount() - before;
    });
}

// The whole load: decryption and parse; it ends with the store in hand, not with freeing it.
void BM_LoadBesideDecryption(benchmark::State& state) {
    Beside(state, MBEDTLS_DES_DECRYPT, [](const Sized& s, auto& done) {
        const std::size_t before = bench::AllocCount();
        DataSave loaded = Saver::FromFileBytes(s.file, kKey);
        benchmark::DoNotOptimize(loaded);
        done = Stamp::Now();
        return bench::AllocCount() - before;
    });
}

void BM_Serialize(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Store().ToBytes());
    Bytes(state);
}

void BM_Deserialize(benchmark::State& state) {
    std::size_t allocs = 0;
    for (auto _ : state) {
        const std::size_t before = bench::AllocCount();
        DataSave loaded = DataSave::FromBytes(Plain());
        allocs += bench::AllocCount() - before;
        benchmark::DoNotOptimize(loaded);
        state.PauseTiming();
        loaded = DataSave();
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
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
SAVER_BENCHMARK(BM_SaveBesideEncryption)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);
SAVER_BENCHMARK(BM_LoadBesideDecryption)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);
SAVER_BENCHMARK(BM_BareDesEncrypt);
SAVER_BENCHMARK(BM_BareDesDecrypt);
SAVER_BENCHMARK(BM_Serialize);
SAVER_BENCHMARK(BM_Deserialize);
BENCHMARK(BM_StoreToJson80k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFromJson80k)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

int Cores() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    return 0;
}

// Collects the reported runs of the two sides (each repetition's, not the trial runs that
// size them) for the growth table.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    struct Figures {
        std::vector<double> side, bare, ratio, cpuRatio;
    };
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With the aggregates alone reported, their median stands for the runs.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
            const std::string name = run.benchmark_name();
            const char* figure = name.starts_with("BM_SaveBeside")   ? "save / bare encryption"
                                 : name.starts_with("BM_LoadBeside") ? "load / bare decryption"
                                                                     : nullptr;
            if (!figure) continue;
            const std::size_t slash = name.find('/');
            const int entries = std::stoi(name.substr(slash + 1));
            Figures& f = (median ? medians_ : table_)[{figure, entries}];
            f.side.push_back(run.counters.at("side_us"));
            f.bare.push_back(run.counters.at("bare_us"));
            f.ratio.push_back(run.counters.at("ratio"));
            f.cpuRatio.push_back(run.counters.at("cpu_ratio"));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Save and load against the entries: medians over the repetitions run.
    void PrintGrowthTable() const {
        const auto& table = table_.empty() ? medians_ : table_;
        if (table.empty()) return;
        std::printf(
            "\nGrowth table, %d usable cores (medians of the runs; bare = "
            "single-thread DES-CBC over the same bytes; cpu ratio = the same from the "
            "processor time of all threads)\n",
            Cores());
        std::printf("%-24s %9s %6s %12s %12s %8s %10s %10s\n", "figure", "entries", "runs",
                    "side us", "bare us", "ratio", "cpu ratio", "ns/entry");
        for (const auto& [at, f] : table) {
            const double side = Median(f.side);
            std::printf("%-24s %9d %6zu %12.1f %12.1f %8.3f %10.3f %10.1f\n", at.first.c_str(),
                        at.second, f.ratio.size(), side, Median(f.bare), Median(f.ratio),
                        Median(f.cpuRatio), side * 1000 / at.second);
        }
    }

  private:
    std::map<std::pair<std::string, int>, Figures> table_, medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintGrowthTable();
    return 0;
}

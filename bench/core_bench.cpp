// Engine core costs: one frame of many behaviours (time and heap allocations per frame),
// copying a 20-object template, reloading a scene of 500 objects, and the file writes every
// record and every stored-settings write pay for (the lock of an append, the kept copy).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "bench/support/AllocCounter.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 30.0;

// Appends rather than "x" + to_string(i): GCC 12 at -O3 warns falsely on the latter.
std::string Name(const char* prefix, int i) {
    std::string s(prefix);
    s += std::to_string(i);
    return s;
}

class Idle : public Behaviour {};  // no hooks: must cost nothing per frame

class Ticking : public Behaviour {
  public:
    int ticks = 0;
    void Update() override { ++ticks; }
};

Routine Waiting(int& resumes) {
    for (;;) {
        co_await WaitForSeconds(0.05);
        ++resumes;
        co_await NextFrame{};
    }
}

class Waiter : public Behaviour {
  public:
    int resumes = 0;
    void Start() override { StartCoroutine(Waiting(resumes)); }
};

// `total` behaviours on as many objects, `updaters` of them overriding Update, and
// `routines` of them running a routine that waits on game time and frames.
void Populate(World& w, int total, int updaters, int routines) {
    for (int i = 0; i < total; ++i) {
        auto* go = w.CreateGameObject(Name("B", i));
        if (i < updaters) {
            go->AddComponent<Ticking>();
        } else if (i < updaters + routines) {
            go->AddComponent<Waiter>();
        } else {
            go->AddComponent<Idle>();
        }
    }
}

// Time of one whole frame, and heap allocations per frame once the scene has started.
void BM_Frame(benchmark::State& state) {
    Debug::SetEchoToStderr(false);
    World world(1);
    Populate(world, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
             static_cast<int>(state.range(2)));
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);  // Start, list growth, first waits
    const std::size_t before = bench::AllocCount();
    for (auto _ : state) world.Frame(kFrame);
    const std::size_t allocs = bench::AllocCount() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Frame)
    ->ArgNames({"behaviours", "updaters", "routines"})
    ->Args({1000, 100, 0})
    ->Args({1000, 0, 0})
    ->Args({1000, 100, 50});

// A template of 20 objects (a root, 4 children, 15 grandchildren) whose components hold
// references inside and outside it, as pick-up groups do.
class Part : public Behaviour {
  public:
    Ref<GameObject> sibling;
    Ref<Transform> root;
    Ref<GameObject> outside;
    void Awake() override {}
};

GameObject* MakeTemplate(World& w, GameObject* outside) {
    GameObject* root = w.CreateTemplate("Group");
    root->AddComponent<Part>();
    std::vector<GameObject*> all{root};
    for (int c = 0; c < 4; ++c) {
        GameObject* child = w.CreateTemplate(Name("C", c), &root->transform());
        all.push_back(child);
        for (int g = 0; g < (c == 3 ? 3 : 4); ++g)
            all.push_back(w.CreateTemplate(Name("G", g), &child->transform()));
    }
    for (std::size_t i = 0; i < all.size(); ++i) {
        Part* p = all[i]->GetComponent<Part>() ? all[i]->GetComponent<Part>()
                                               : all[i]->AddComponent<Part>();
        p->sibling = all[(i + 1) % all.size()];
        p->root = &root->transform();
        p->outside = outside;
    }
    return root;
}

void BM_Instantiate20(benchmark::State& state) {
    Debug::SetEchoToStderr(false);
    World world(1);
    GameObject* outside = world.CreateGameObject("Outside");
    GameObject* tpl = MakeTemplate(world, outside);
    constexpr int kCopies = 50;
    std::vector<GameObject*> copies;
    copies.reserve(kCopies);
    for (auto _ : state) {
        for (int i = 0; i < kCopies; ++i) copies.push_back(world.Instantiate(*tpl));
        state.PauseTiming();
        for (GameObject* c : copies) Object::Destroy(c);
        copies.clear();
        world.Frame(kFrame);
        state.ResumeTiming();
    }
    state.counters["per_copy"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCopies,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Instantiate20);

// Reload of a scene of 500 objects: 50 roots with 9 children each, one behaviour apiece.
void BM_SceneReload500(benchmark::State& state) {
    Debug::SetEchoToStderr(false);
    World world(1);
    world.SetSceneBuilder([](World& w, int, Scene&) {
        for (int r = 0; r < 50; ++r) {
            GameObject* root = w.CreateGameObject(Name("R", r));
            root->AddComponent<Ticking>();
            for (int c = 0; c < 9; ++c)
                w.CreateGameObject(Name("C", c), &root->transform())->AddComponent<Idle>();
        }
    });
    world.LoadSceneNow(0);
    for (auto _ : state) world.LoadSceneNow(0);
    if (world.ObjectCount() != 500) state.SkipWithError("the scene did not hold 500 objects");
}
BENCHMARK(BM_SceneReload500)->Unit(benchmark::kMicrosecond);

// A directory of its own under the system's temporary directory, removed at the end.
struct BenchDir {
    std::string path;
    BenchDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// One 200-byte record appended through an open descriptor: lock, length, write, unlock.
void BM_AppendRecord(benchmark::State& state) {
    BenchDir dir;
    std::string error;
    const int fd = OpenForAppend(dir.path + "/records.jsonl", error);
    if (fd < 0) return state.SkipWithError(error.c_str());
    const std::string record(199, 'r');
    const std::string line = record + "\n";
    for (auto _ : state)
        if (!AppendAll(fd, line, error)) return state.SkipWithError(error.c_str());
    ::close(fd);
}
BENCHMARK(BM_AppendRecord);

// A 1 KB stored-settings write without flushes (the flushes are the disk's cost): plain, and
// keeping the previous file beside it (arg 1).
void BM_WriteWhole(benchmark::State& state) {
    BenchDir dir;
    SetDurableWrites(false);
    const std::string path = dir.path + "/prefs.json", previous = path + ".prev";
    const std::string text(1024, 'p');
    for (auto _ : state) {
        const AtomicWriteResult r =
            state.range(0) ? WriteFileKeepingPrevious(path, previous, text.data(), text.size())
                           : WriteFileAtomically(path, text.data(), text.size());
        if (!r.ok) {
            state.SkipWithError(r.error.c_str());
            break;
        }
    }
    SetDurableWrites(true);
}
BENCHMARK(BM_WriteWhole)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();

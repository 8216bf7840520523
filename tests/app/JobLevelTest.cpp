// A job's next level is played in the world of the level before, renewed: it must start and
// run as a new world's level of the same seed does. Compared as tools see a world: every
// object's place, pose and authored fields, every template and asset of the content, the
// clocks, frame by frame under the bot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/runner/Bots.h"
#include "app/runner/Jobs.h"
#include "app/runner/LevelRun.h"
#include "app/runner/RegisterTypes.h"
#include "engine/content/Content.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/reflect/TypeRegistry.h"
#include "tests/support/EngineTest.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kScene = std::string(CONTENT_DIR) + "/scenes/main.json";

Json Vec(engine::Vector3 v) {
    return {v.x, v.y, v.z};
}

// The authored fields of an object as the type registry reads them.
Json Fields(const engine::Object& o) {
    Json out = Json::object();
    const engine::TypeInfo* type = engine::TypeRegistry::Of(o);
    if (!type || !type->fromObject) return out;
    const void* self = type->fromObject(const_cast<engine::Object*>(&o));
    for (const engine::FieldInfo& f : type->fields)
        if (f.get) out[f.name] = f.get(self);
    return {{"type", type->fullName}, {"fields", out}};
}

// One object and its children, depth first.
void Describe(const engine::GameObject& go, Json& out) {
    const engine::Transform& t = go.transform();
    Json components = Json::array();
    for (const auto& c : go.components()) components.push_back(Fields(*c));
    out.push_back({{"name", go.name},
                   {"tag", go.tag},
                   {"active", go.activeSelf()},
                   {"position", Vec(t.position())},
                   {"scale", Vec(t.localScale())},
                   {"children", t.childCount()},
                   {"components", components}});
    for (int i = 0; i < t.childCount(); ++i) Describe(t.GetChild(i)->gameObject(), out);
}

Json SceneState(engine::World& w) {
    Json objects = Json::array();
    for (engine::GameObject* root : w.RootObjects()) Describe(*root, objects);
    return {{"frame", w.frameCount()},
            {"time", w.gameTime()},
            {"steps", w.physicsStepsLastFrame()},
            {"unscaled", engine::Time::unscaledTime},
            {"objects", objects}};
}

// Every asset named in the content files.
std::set<std::string> AssetNames() {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(CONTENT_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const Json doc = Json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("assets") || !doc["assets"].is_array()) continue;
        for (const Json& a : doc["assets"])
            if (a.is_object() && a.contains("name")) names.insert(a["name"].get<std::string>());
    }
    return names;
}

// The templates and assets: what a renewed world keeps.
Json ContentState(engine::World& w) {
    auto& store = w.GetSystem<engine::ContentStore>();
    Json out = Json::object();
    for (const std::string& name : store.TemplateNames()) {
        Json objects = Json::array();
        if (engine::GameObject* t = store.Template(name)) Describe(*t, objects);
        out["templates"][name] = objects;
    }
    for (const std::string& name : AssetNames())
        if (engine::ScriptableObject* a = store.Asset(name)) out["assets"][name] = Fields(*a);
    return out;
}

// The world's state at a few frames of the level seeded `seed`, its scene loaded already.
std::vector<Json> Play(engine::World& w, std::uint64_t seed) {
    engine::HeadlessPlatform platform;
    std::unique_ptr<app::Bot> bot = app::MakeBot(app::BotKind::Steer);
    app::LevelRunSetup setup;
    setup.seed = seed;
    setup.levels = 1;
    setup.bot = bot.get();
    app::LevelRun run(w, platform, setup);
    std::vector<Json> states = {SceneState(w)};
    for (int frame = 1; frame <= 900 && !run.Done(); ++frame) {
        run.Step();
        if (frame == 1 || frame == 2 || frame % 300 == 0) states.push_back(SceneState(w));
    }
    return states;
}

void Load(engine::World& w, std::uint64_t seed) {
    engine::Random::InitState(seed);
    w.LoadSceneNow(0);
}

class JobLevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterAllTypes();
        engine::Settings::SetContentRoot(CONTENT_DIR);
    }
};

TEST_F(JobLevelTest, ARenewedWorldPlaysTheNextLevelAsANewWorldDoes) {
    constexpr std::uint64_t kSeed = 3;
    Json freshContent;
    std::vector<Json> fresh;
    {
        engine::testing::TestWorld tw(kSeed);
        engine::Application::targetFrameRate = -1;  // as a process starts
        engine::InstallContent(tw.world(), CONTENT_DIR, kScene);
        Load(tw.world(), kSeed);
        freshContent = ContentState(tw.world());
        fresh = Play(tw.world(), kSeed);
    }

    engine::testing::TestWorld tw(41);
    engine::World& w = tw.world();
    engine::InstallContent(w, CONTENT_DIR, kScene);
    // A whole level of another seed first, with a scene reload in it (the restart).
    Load(w, 41);
    {
        engine::HeadlessPlatform platform;
        std::unique_ptr<app::Bot> bot = app::MakeBot(app::BotKind::Steer);
        app::LevelRunSetup setup;
        setup.seed = 41;
        setup.levels = 1;
        setup.bot = bot.get();
        ASSERT_EQ(app::RunLevels(w, platform, setup).levels.size(), 1u);
    }
    // What the stored settings hold is the job's to carry; the world's state is compared.
    engine::PlayerPrefs::DeleteAll();
    engine::PlayerPrefs::Save();
    app::RenewForNextLevel(w);
    Load(w, kSeed);
    EXPECT_EQ(ContentState(w), freshContent) << "the content a level leaves";
    const std::vector<Json> renewed = Play(w, kSeed);
    ASSERT_EQ(renewed.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (renewed[i] == fresh[i]) continue;
        // The first difference, readable.
        const Json patch = Json::diff(fresh[i], renewed[i]);
        ADD_FAILURE() << "state " << i << " (frame " << fresh[i]["frame"] << ") differs:\n"
                      << patch.dump(1).substr(0, 4000);
        break;
    }
}

}  // namespace

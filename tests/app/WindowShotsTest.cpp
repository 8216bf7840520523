// The game in its window under Xvfb: a seeded, scripted run with screenshots at fixed frames
// (start screen, mid-level, final sequence, end screen), checked from the pixels for what a
// player must see. Colours come from the shipped scene's materials, so tweaks to the look
// do not break it. Skipped when xvfb-run or the runner's window back end is missing.
#include <gtest/gtest.h>
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/EngineTest.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadFile;
using nlohmann::json;

constexpr int kFrameRate = 30;  // the main scene's game manager asks for it
constexpr int kStartFrame = 30, kMidFrame = 600;
constexpr int kScanFrom = 900, kScanTo = 2700, kScanStep = 15;

struct Rgb {
    float r, g, b;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGB, top row first
    bool ok() const { return !px.empty(); }
    Rgb At(int x, int y) const {
        const unsigned char* p = &px[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3];
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
    }
};

Picture Load(const std::string& path) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &p.w, &p.h, &n, 3);
    if (!data) return p;
    p.px.assign(data, data + std::size_t(p.w) * std::size_t(p.h) * 3);
    stbi_image_free(data);
    return p;
}

// A region as fractions of the picture, from its top left.
struct Region {
    float x0, y0, x1, y1;
};

// Fraction of the region's pixels that pass `test`.
double Share(const Picture& p, Region r, const std::function<bool(Rgb)>& test) {
    int hit = 0, all = 0;
    for (int y = int(r.y0 * float(p.h)); y < int(r.y1 * float(p.h)); ++y)
        for (int x = int(r.x0 * float(p.w)); x < int(r.x1 * float(p.w)); ++x, ++all)
            hit += test(p.At(x, y)) ? 1 : 0;
    return all ? double(hit) / all : 0.0;
}

double MeanLight(const Picture& p, Region r) {
    double sum = 0;
    int all = 0;
    for (int y = int(r.y0 * float(p.h)); y < int(r.y1 * float(p.h)); ++y)
        for (int x = int(r.x0 * float(p.w)); x < int(r.x1 * float(p.w)); ++x, ++all) {
            Rgb c = p.At(x, y);
            sum += 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
        }
    return all ? sum / all : 0.0;
}

// A surface of albedo `want` as lighting leaves it: the same chromaticity, brighter or
// darker within what the sun, ambient light and shading make of it.
bool LooksLike(Rgb got, Rgb want) {
    const float gs = got.r + got.g + got.b, ws = want.r + want.g + want.b;
    if (gs < 0.05f || ws < 0.05f) return false;
    const float k = gs / ws;
    if (k < 0.45f || k > 1.6f) return false;
    return std::fabs(got.r / gs - want.r / ws) < 0.035f &&
           std::fabs(got.g / gs - want.g / ws) < 0.035f;
}

bool LooksLikeAny(Rgb got, const std::vector<Rgb>& wants) {
    return std::any_of(wants.begin(), wants.end(), [&](Rgb w) { return LooksLike(got, w); });
}

// Share of a region's pixels that differ clearly between two pictures of the same size.
double ChangedIn(const Picture& a, const Picture& b, Region r) {
    if (a.w != b.w || a.h != b.h) return 1.0;
    int n = 0, all = 0;
    for (int y = int(r.y0 * float(a.h)); y < int(r.y1 * float(a.h)); ++y)
        for (int x = int(r.x0 * float(a.w)); x < int(r.x1 * float(a.w)); ++x, ++all) {
            const Rgb p = a.At(x, y), q = b.At(x, y);
            n += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.1f ? 1 : 0;
        }
    return all ? double(n) / all : 0.0;
}

// Share of pixels that differ clearly between two pictures of the same size.
double Changed(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h) return 1.0;
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < a.px.size(); i += 3)
        n += std::abs(a.px[i] - b.px[i]) + std::abs(a.px[i + 1] - b.px[i + 1]) +
                         std::abs(a.px[i + 2] - b.px[i + 2]) >
                     24
                 ? 1
                 : 0;
    return double(n) / double(a.px.size() / 3);
}

// Spread of the picture's brightness: a blank picture has none.
double Spread(const Picture& p) {
    const double mean = MeanLight(p, {0, 0, 1, 1});
    double var = 0;
    for (int y = 0; y < p.h; y += 2)
        for (int x = 0; x < p.w; x += 2) {
            Rgb c = p.At(x, y);
            const double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b - mean;
            var += l * l;
        }
    return std::sqrt(var / (double(p.w / 2) * double(p.h / 2)));
}

// The shipped scene's material colours by asset name.
Rgb MaterialColour(const json& scene, const std::string& name) {
    for (const json& a : scene["assets"])
        if (a.value("name", "") == name && a.value("type", "") == "engine.Material")
            for (const json& c : a["fields"]["colors"])
                if (c["name"] == "_Color")
                    return {c["value"][0].get<float>(), c["value"][1].get<float>(),
                            c["value"][2].get<float>()};
    ADD_FAILURE() << "no material " << name << " in the main scene";
    return {0, 0, 0};
}

// The material of the first renderer of `obj`.
std::string MaterialOf(const json& obj) {
    for (const json& c : obj.value("components", json::array()))
        if (c.contains("fields") && c["fields"].contains("sharedMaterial"))
            return c["fields"]["sharedMaterial"].value("asset", "");
    return {};
}

// The colours of a merged mesh's pieces, which carry a part's look.
void MeshColours(const json& scene, const std::string& name, std::vector<Rgb>& out) {
    for (const json& a : scene["assets"])
        if (a.value("name", "") == name && a.value("type", "") == "engine.Mesh")
            for (const json& piece : a["fields"].value("pieces", json::array()))
                if (piece.contains("color"))
                    out.push_back({piece["color"][0].get<float>(), piece["color"][1].get<float>(),
                                   piece["color"][2].get<float>()});
}

// Every part's colours under the creature's rig: what the creature is made of.
void PartColours(const json& scene, const json& obj, std::vector<Rgb>& out) {
    for (const json& c : obj.value("components", json::array()))
        if (c.value("type", "") == "game.Part") {
            for (const json& r : obj.value("components", json::array()))
                if (r.contains("fields") && r["fields"].contains("sharedMesh"))
                    MeshColours(scene, r["fields"]["sharedMesh"].value("asset", ""), out);
            break;
        }
    for (const json& child : obj.value("children", json::array())) PartColours(scene, child, out);
}

const json* Named(const json& scene, const std::string& name) {
    for (const json& o : scene["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

bool HaveWindow() {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) return false;
    return true;
}

// A seeded window run under Xvfb at 270 x 480 with a screenshot at each of `frames`;
// false (the reason in `skip`) when the window back end does not start here.
struct WindowRun {
    engine::testing::TempDir dir;
    std::string err, out, skip;
    int status = -1;
    std::string Shot(int frame) const { return dir.path() + "/f" + std::to_string(frame) + ".png"; }
    // The unscaled time of the level's first outcome, from the run's service records.
    double Outcome() const {
        std::istringstream records(ReadFile(dir.path() + "/data/analytics.jsonl"));
        for (std::string line; std::getline(records, line);) {
            json r = json::parse(line);
            if (r.value("service", "") != "progressionAnalytics") continue;
            const std::string status = r["arguments"].value("status", "");
            if (status == "Failed" || status == "Completed") return r["unscaledTime"].get<double>();
        }
        return -1;
    }
    bool Run(const std::string& args, const std::vector<int>& frames) {
        std::string cmd = "xvfb-run -a -s '-screen 0 270x480x24' " + std::string(RUNNER_PATH) +
                          " --now '2026-01-01 10:00:00' --data-dir " + dir.path() + "/data " + args;
        for (int f : frames) cmd += " --screenshot-at " + std::to_string(f) + ":" + Shot(f);
        cmd += " >" + dir.path() + "/out.txt 2>" + dir.path() + "/err.txt";
        status = engine::testing::ExitStatus(std::system(cmd.c_str()));
        err = ReadFile(dir.path() + "/err.txt");
        out = ReadFile(dir.path() + "/out.txt");
        if (err.find("running headless") != std::string::npos) {
            skip = "the window back end does not start here: " + err.substr(0, 300);
            return false;
        }
        return true;
    }
};

void Keep(const std::string& from, const std::string& name) {
    fs::create_directories("window-shots");
    fs::copy_file(from, "window-shots/" + name + ".png", fs::copy_options::overwrite_existing);
}

// The screen's edges flash red.
bool RedEdges(const Picture& p) {
    auto red = [](Rgb c) { return c.r > 0.6f && c.g < 0.45f && c.b < 0.45f; };
    return Share(p, {0.0f, 0.3f, 0.03f, 0.7f}, red) > 0.8 &&
           Share(p, {0.97f, 0.3f, 1.0f, 0.7f}, red) > 0.8;
}

// The error notification rises from the bottom of the screen, where the banner strip lies
// while the level plays: the overlay is drawn over the strip, so the error can be seen.
TEST(WindowShotsTest, AnErrorNotificationShowsOverTheBanner) {
    if (!HaveWindow()) GTEST_SKIP() << "xvfb-run is not installed: no display to take screenshots";
    engine::testing::TempDir dir;
    std::ofstream(dir.path() + "/script.json") << R"([{"frame": 45, "tap": [135, 200]}])";
    const std::string shot = dir.path() + "/banner.png";
    const std::string cmd = "xvfb-run -a -s '-screen 0 270x480x24' " + std::string(RUNNER_PATH) +
                            " --seed 11 --now '2026-01-01 10:00:00' --frames 150 --data-dir " +
                            dir.path() + "/data --input " + dir.path() +
                            "/script.json --console nosuch --screenshot-at 140:" + shot + " >" +
                            dir.path() + "/out.txt 2>" + dir.path() + "/err.txt";
    const int raw = std::system(cmd.c_str());
    const std::string err = ReadFile(dir.path() + "/err.txt");
    if (err.find("running headless") != std::string::npos)
        GTEST_SKIP() << "the window back end does not start here: " << err.substr(0, 300);
    ASSERT_EQ(engine::testing::ExitStatus(raw), 0) << err.substr(0, 2000);
    ASSERT_NE(err.find("Command nosuch not found!"), std::string::npos) << "the error was logged";
    ASSERT_NE(ReadFile(dir.path() + "/data/analytics.jsonl").find("\"operation\":\"ShowBanner\""),
              std::string::npos)
        << "the banner is shown while the level plays";
    const Picture p = Load(shot);
    ASSERT_TRUE(p.ok()) << shot;
    // The notification's dark red box over the strip's black, along the bottom edge.
    const double red = Share(p, {0.02f, 0.97f, 0.98f, 1.0f},
                             [](Rgb c) { return c.r > 0.08f && c.r - std::max(c.g, c.b) > 0.05f; });
    EXPECT_GT(red, 0.5) << "the bottom of the screen shows the banner, not the error";
}

TEST(WindowShotsTest, AScriptedRunShowsTheScreensTheRoadTheCreatureAndTheDarkening) {
    if (!HaveWindow()) GTEST_SKIP() << "xvfb-run is not installed: no display to take screenshots";
    const std::string help = std::string(RUNNER_PATH) + " --help";
    {
        FILE* pipe = popen(help.c_str(), "r");
        std::string text;
        char buf[512];
        while (pipe && fgets(buf, sizeof buf, pipe)) text += buf;
        if (pipe) pclose(pipe);
        if (text.find("--screenshot-at") == std::string::npos)
            GTEST_SKIP() << "the runner has no --screenshot-at";
    }
    json scene = json::parse(ReadFile(std::string(CONTENT_DIR) + "/scenes/main.json"));
    // With the library's assets, which the scene refers to by name.
    const json library = json::parse(ReadFile(std::string(CONTENT_DIR) + "/assets.json"));
    for (const json& a : library["assets"]) scene["assets"].push_back(a);
    const json* path = Named(scene, "Path");
    const json* rig = Named(scene, "Rig");
    ASSERT_TRUE(path && rig) << "the main scene has no Path or Rig";
    const Rgb road = MaterialColour(scene, MaterialOf(*path));
    std::vector<Rgb> parts, creature;
    PartColours(scene, *rig, parts);
    // Parts that the road, the ground or the sky could pass for prove nothing.
    std::vector<Rgb> scenery{road};
    if (const json* ground = Named(scene, "Ground"))
        scenery.push_back(MaterialColour(scene, MaterialOf(*ground)));
    for (const json& o : scene["objects"])
        for (const json& c : o.value("components", json::array()))
            if (c.value("type", "") == "engine.Camera" && c["fields"].contains("backgroundColor")) {
                const json& b = c["fields"]["backgroundColor"];
                scenery.push_back({b[0].get<float>(), b[1].get<float>(), b[2].get<float>()});
            }
    for (Rgb c : parts)
        if (!LooksLikeAny(c, scenery)) creature.push_back(c);
    ASSERT_FALSE(creature.empty()) << "every part looks like the scenery";

    engine::testing::TempDir dir;
    // Tap to start, then slow drags from side to side, as a finger steers.
    json script = json::array({{{"frame", 45}, {"tap", {135, 200}}}});
    const int xs[] = {135, 75, 195, 135, 100, 170};
    for (int f = 60, i = 0; f < kScanTo; f += 60, ++i)
        script.push_back(
            {{"frame", f}, {"drag", {{xs[i % 6], 200}, {xs[(i + 1) % 6], 200}}}, {"frames", 60}});
    std::ofstream(dir.path() + "/script.json") << script.dump();

    auto shot = [&](int frame) { return dir.path() + "/f" + std::to_string(frame) + ".png"; };
    std::string cmd = "xvfb-run -a -s '-screen 0 270x480x24' " + std::string(RUNNER_PATH) +
                      " --seed 11 --now '2026-01-01 10:00:00' --frames " + std::to_string(kScanTo) +
                      " --data-dir " + dir.path() + "/data --input " + dir.path() + "/script.json";
    std::vector<int> frames{kStartFrame, kMidFrame};
    for (int f = kScanFrom; f <= kScanTo; f += kScanStep) frames.push_back(f);
    for (int f : frames) cmd += " --screenshot-at " + std::to_string(f) + ":" + shot(f);
    cmd += " >" + dir.path() + "/out.txt 2>" + dir.path() + "/err.txt";
    const int raw = std::system(cmd.c_str());
    const std::string err = ReadFile(dir.path() + "/err.txt");
    if (err.find("running headless") != std::string::npos)
        GTEST_SKIP() << "the window back end does not start here: " << err.substr(0, 300);
    ASSERT_EQ(engine::testing::ExitStatus(raw), 0)
        << err.substr(err.size() > 2000 ? err.size() - 2000 : 0);

    // The level's outcome, from the run's own service records.
    double outcome = -1;
    std::istringstream records(ReadFile(dir.path() + "/data/analytics.jsonl"));
    for (std::string line; outcome < 0 && std::getline(records, line);) {
        json r = json::parse(line);
        if (r.value("service", "") != "progressionAnalytics") continue;
        const std::string status = r["arguments"].value("status", "");
        if (status == "Failed" || status == "Completed") outcome = r["unscaledTime"].get<double>();
    }
    ASSERT_GE(outcome, 0) << "the level did not end within " << kScanTo << " frames";
    const int outcomeFrame = int(outcome * kFrameRate);
    int finalFrame = kScanFrom, endFrame = -1;
    for (int f = kScanFrom; f <= kScanTo; f += kScanStep) {
        if (f <= outcomeFrame - 5) finalFrame = f;
        if (endFrame < 0 && f >= outcomeFrame + 75) endFrame = f;
    }
    ASSERT_GT(endFrame, 0) << "the run stopped before the end screen";

    // The four pictures stay beside the test for a person to look at.
    fs::create_directories("window-shots");
    const std::pair<const char*, int> kept[] = {
        {"start", kStartFrame}, {"mid", kMidFrame}, {"final", finalFrame}, {"end", endFrame}};
    for (auto [name, frame] : kept)
        fs::copy_file(shot(frame), std::string("window-shots/") + name + ".png",
                      fs::copy_options::overwrite_existing);
    const Picture start = Load(shot(kStartFrame)), mid = Load(shot(kMidFrame)),
                  fin = Load(shot(finalFrame)), end = Load(shot(endFrame));
    ASSERT_TRUE(start.ok() && mid.ok() && fin.ok() && end.ok());
    EXPECT_GT(start.h, start.w) << "portrait";
    EXPECT_EQ(start.w, 270);

    // Not blank, not frozen.
    for (const Picture* p : {&start, &mid, &fin, &end}) EXPECT_GT(Spread(*p), 0.05);
    EXPECT_GT(Changed(start, mid), 0.05);
    EXPECT_GT(Changed(mid, fin), 0.05);
    EXPECT_GT(Changed(fin, end), 0.05);

    // The start screen's panels leave the creature in view.
    EXPECT_GT(
        Share(start, {0.35f, 0.52f, 0.65f, 0.7f}, [&](Rgb c) { return LooksLikeAny(c, creature); }),
        0.05)
        << "the creature under the start screen";

    // Mid-level: the road under and ahead of the creature, the creature on it.
    const Region below{0.3f, 0.8f, 0.7f, 0.97f}, creatureZone{0.1f, 0.45f, 0.9f, 0.85f};
    EXPECT_GT(Share(mid, below, [&](Rgb c) { return LooksLike(c, road); }), 0.4);
    EXPECT_GT(Share(mid, creatureZone, [&](Rgb c) { return LooksLikeAny(c, creature); }), 0.01);
    // The final sequence darkens the world.
    const Region world{0, 0.15f, 1, 0.95f};
    EXPECT_LT(MeanLight(fin, world), 0.75 * MeanLight(mid, world))
        << "final frame " << finalFrame << ", outcome at frame " << outcomeFrame;
}

// The moments a player must see answered, kept in window-shots/ for a person to look at:
// spikes hit (a red flash at the screen's edges and on the energy bar) and the leg they
// knock off flying in its colour, a loss whose end screen nothing pops over, a pick-up
// (the bar glows with its gain) and the grab framed by the end camera.
TEST(WindowShotsTest, TheMomentsOfALevelAnswerOnScreen) {
    if (!HaveWindow()) GTEST_SKIP() << "xvfb-run is not installed: no display to take screenshots";
    // Seed 24 played without steering, with two legs from the test keys so the first spikes
    // have one to knock off; it arrives at the end dry and loses there.
    WindowRun dry;
    {
        engine::testing::TempDir scriptDir;
        const json script = json::array({{{"frame", 15}, {"tap", {135, 300}}},
                                         {{"frame", 40}, {"key", "Alpha1"}},
                                         {{"frame", 45}, {"key", "Alpha2"}}});
        std::ofstream(dry.dir.path() + "/script.json") << script.dump();
        std::vector<int> frames;
        for (int f = 150; f <= 600; f += 3) frames.push_back(f);
        for (int f = 1100; f <= 1400; f += 15) frames.push_back(f);
        if (!dry.Run("--seed 24 --frames 1400 --input " + dry.dir.path() + "/script.json", frames))
            GTEST_SKIP() << dry.skip;
        ASSERT_EQ(dry.status, 0) << dry.err.substr(dry.err.size() > 2000 ? dry.err.size() - 2000
                                                                         : 0);
        int hit = -1;
        for (int f = 153; f <= 600 && hit < 0; f += 3) {
            const Picture p = Load(dry.Shot(f)), before = Load(dry.Shot(f - 3));
            ASSERT_TRUE(p.ok() && before.ok()) << f;
            if (RedEdges(p) && !RedEdges(before)) hit = f;
        }
        ASSERT_GT(hit, 0) << "no spike hit flashed the screen's edges";
        Keep(dry.Shot(hit), "spike-flash");
        Keep(dry.Shot(hit + 9), "thrown-part");
        // The flash is short: gone within a second.
        EXPECT_FALSE(RedEdges(Load(dry.Shot(hit + 30))));

        const double outcome = dry.Outcome();
        ASSERT_GT(outcome, 0) << "the level did not end";
        int end = -1, later = -1;
        for (int f = 1100; f <= 1400; f += 15) {
            if (end < 0 && f >= int(outcome * kFrameRate) + 90) end = f;
            if (end > 0 && f >= end + 90 && later < 0) later = f;
        }
        ASSERT_GT(later, 0) << "outcome at " << outcome << " s";
        Keep(dry.Shot(end), "loss-end-screen");
        // Under the result and the score nothing moves or pops any more.
        EXPECT_LT(ChangedIn(Load(dry.Shot(end)), Load(dry.Shot(later)), {0, 0.05f, 1, 0.37f}),
                  0.002)
            << "frames " << end << " and " << later;
    }

    // Seed 1 with the steering bot: energy picked up on the way, and a grab in the chase.
    WindowRun steer;
    {
        std::vector<int> frames;
        for (int f = 240; f <= 330; f += 3) frames.push_back(f);
        for (int f = 1150; f <= 1250; f += 3) frames.push_back(f);
        if (!steer.Run("--seed 1 --levels 1 --bot steer", frames)) GTEST_SKIP() << steer.skip;
        // The run ends when the end screen shows; the shots after that were never taken.
        ASSERT_NE(steer.out.find("won by a grab"), std::string::npos) << steer.out;
        const auto glows = [](const Picture& p) {
            return Share(p, {0.06f, 0.42f, 0.075f, 0.62f},
                         [](Rgb c) { return c.g > 0.88f && c.r > 0.55f && c.b < 0.45f; }) > 0.5;
        };
        int gain = -1;
        for (int f = 243; f <= 330 && gain < 0; f += 3)
            if (glows(Load(steer.Shot(f))) && !glows(Load(steer.Shot(f - 3)))) gain = f;
        ASSERT_GT(gain, 0) << "no energy pick-up made the bar glow";
        Keep(steer.Shot(gain), "pick-up");
        EXPECT_FALSE(glows(Load(steer.Shot(gain + 30)))) << "the glow is short";
        // The grab: the run stops at the win, when the hide animation that the grab starts
        // has played (a second).
        int last = 1150;
        while (last + 3 <= 1250 && fs::exists(steer.Shot(last + 3))) last += 3;
        Keep(steer.Shot(last - 24), "grab");
    }
}

// A script made for a 1080 x 1920 screen (the shipped example, as the README plays it)
// in a 270 x 480 window: the game receives its taps and drags scaled to the window, as the
// run's own recording shows, and the runner says so.
TEST(WindowShotsTest, AnInputScriptForAnotherScreenIsScaledToTheWindow) {
    if (!HaveWindow()) GTEST_SKIP() << "xvfb-run is not installed: no display for a window";
    engine::testing::TempDir dir;
    const std::string cmd = "xvfb-run -a -s '-screen 0 270x480x24' " + std::string(RUNNER_PATH) +
                            " --seed 11 --frames 65 --input " + std::string(CONTENT_DIR) +
                            "/input/example.json --record " + dir.path() + "/rec.json" +
                            " --data-dir " + dir.path() + "/data --screenshot-at 64:" + dir.path() +
                            "/shot.png >" + dir.path() + "/out.txt 2>" + dir.path() + "/err.txt";
    const int raw = std::system(cmd.c_str());
    const std::string err = ReadFile(dir.path() + "/err.txt");
    if (err.find("running headless") != std::string::npos)
        GTEST_SKIP() << "the window back end does not start here: " << err.substr(0, 300);
    ASSERT_EQ(engine::testing::ExitStatus(raw), 0) << err.substr(0, 2000);
    EXPECT_NE(err.find("runner: the input script's screen is 1080 x 1920; its pointer and "
                       "touches are scaled to the 270 x 480 window\n"),
              std::string::npos)
        << err.substr(0, 2000);
    const json recorded = json::parse(ReadFile(dir.path() + "/rec.json"));
    auto at = [&](int frame, const char* kind) -> json {
        for (const json& e : recorded)
            if (e["frame"] == frame && e.contains(kind)) return e[kind];
        return nullptr;
    };
    EXPECT_EQ(at(1, "screen"), json({270, 480})) << recorded.dump();
    EXPECT_EQ(at(20, "hold"), json({135, 240})) << "the tap at (540, 960)\n" << recorded.dump();
    EXPECT_EQ(at(60, "hold"), json({135, 200})) << "the drag from (540, 800)\n" << recorded.dump();
}

}  // namespace

// Whole frames of a level-like world with every engine facility running at once (tweens,
// spline followers, trigger contacts, rigid bodies, animators, a camera rig with noise, a
// canvas with an event system taking taps), and the heap allocations per frame once warm.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocCounter.h"
#include "bench/support/Scenes.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/spline/SplineComputer.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplinePositioner.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTween.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 30.0;
constexpr int kPickUps = 200;    // two idle tweens each on their model
constexpr int kSpikes = 50;      // one throb each
constexpr int kPlain = 240;      // triggers without tweens
constexpr int kFollowers = 4;    // each carries one moving trigger
constexpr int kTweenMovers = 6;  // moving triggers driven by tweens
constexpr int kAnimators = 50;
constexpr int kBodies = 4;

// Hears trigger contacts from the creature, as pick-ups and spikes do.
struct ContactCounter : Behaviour {
    int* contacts = nullptr;
    void OnTriggerEnter(Collider& other) override {
        if (other.CompareTag("Player")) ++*contacts;
    }
    void OnTriggerExit(Collider& other) override {
        if (other.CompareTag("Player")) ++*contacts;
    }
};

struct Level {
    World world{1};
    int contacts = 0, clicks = 0, events = 0, frame = 0;
    float sink = 0;
    SplineComputer* path = nullptr;
    std::vector<Rigidbody*> bodies;
    VirtualCamera* cams[2] = {};
    CameraNoise* shake = nullptr;
    GameObject* shaker = nullptr;  // carries the shake tween, as the vibration manager does
    GameObject* icon = nullptr;    // its pulse is toggled every frame in the final depletion
    RectTransform* list = nullptr;
    Text* fps = nullptr;
    Vector2 buttonCentre;
    NoiseProfile profile;

    Level() {
        path = world.CreateGameObject("Path")->AddComponent<SplineComputer>();
        path->SetPoints(bench::LevelPathPoints());
        const double length = path->CalculateLength();

        BuildItems(length);
        BuildMovers();
        BuildBodies();
        BuildAnimators();
        BuildCameras();
        BuildCanvas();
    }

    Collider* Trigger(GameObject* go, int kind) {
        Collider* c = kind == 0   ? static_cast<Collider*>(go->AddComponent<BoxCollider>())
                      : kind == 1 ? static_cast<Collider*>(go->AddComponent<SphereCollider>())
                                  : static_cast<Collider*>(go->AddComponent<CapsuleCollider>());
        c->isTrigger = true;
        return c;
    }

    // Pick-ups, spikes and plain triggers placed along the path by spline positioners.
    void BuildItems(double length) {
        const int items = kPickUps + kSpikes + kPlain;
        for (int i = 0; i < items; ++i) {
            GameObject* item = world.CreateGameObject("Item");
            auto* place = item->AddComponent<SplinePositioner>();
            place->SetSpline(path);
            place->SetDistance(20.0 + (length - 40.0) * i / items);
            GameObject* model = world.CreateGameObject("Model", &item->transform());
            model->transform().SetLocalPosition({static_cast<float>(i % 3 - 1) * 3.0f, 0.5f, 0});
            Trigger(model, i % 3);
            model->AddComponent<ContactCounter>()->contacts = &contacts;
            if (i < kPickUps) {
                Tween::MoveLocalY(model, 1.0f, 0.6f).SetEase(Ease::easeInOutQuad).SetLoopPingPong();
                Tween::RotateAround(model, Vector3::up(), 360.0f, 2.0f).SetLoopClamp();
            } else if (i < kPickUps + kSpikes) {
                Tween::Scale(item, {1.2f, 1.2f, 1.2f}, 0.1f).SetLoopPingPong();
            }
        }
    }

    // The creature's rig and three runners ride the path; six more triggers swing to and fro.
    void BuildMovers() {
        const float speeds[kFollowers] = {10.0f, 18.0f, 19.0f, 25.0f};
        for (int i = 0; i < kFollowers; ++i) {
            GameObject* rig = world.CreateGameObject("Rig");
            auto* f = rig->AddComponent<SplineFollower>();
            f->spline = path;
            f->followSpeed = speeds[i];
            f->follow = true;
            f->SetPercent(0.2 * i);
            f->onEndReached.AddListener([f] { f->SetPercent(0); });  // round again
            GameObject* body = world.CreateGameObject("Player", &rig->transform());
            body->tag = "Player";
            Trigger(body, 2);
        }
        for (int i = 0; i < kTweenMovers; ++i) {
            GameObject* go = world.CreateGameObject("Swinger");
            go->tag = "Player";
            go->transform().SetPosition({-4.0f, 0.5f, 10.0f + 30.0f * i});
            Trigger(go, 1);
            Tween::Move(go, {4.0f, 0.5f, 10.0f + 30.0f * i}, 0.7f + 0.1f * i).SetLoopPingPong();
        }
    }

    // Thrown-off parts: they land and rest, and an explosion throws them again now and then.
    void BuildBodies() {
        for (int i = 0; i < kBodies; ++i) {
            GameObject* go = world.CreateGameObject("Part");
            go->transform().SetPosition({-30.0f - 3.0f * i, 2.0f, 0});
            go->AddComponent<BoxCollider>();
            bodies.push_back(go->AddComponent<Rigidbody>());
        }
    }

    void BuildAnimators() {
        for (int i = 0; i < kAnimators; ++i) {
            GameObject* go = world.CreateGameObject("Animated");
            auto* a = go->AddComponent<Animator>();
            bench::AuthorWalkerGraph(*a, [this] { ++events; });
            go->AddComponent<bench::WalkerFeeder>()->animator = a;
        }
    }

    // A camera driven by the higher of two virtual cameras, both shaking; lights and a fog
    // plane darkened and lit again by a value tween.
    void BuildCameras() {
        profile.position = {{{0.5f, 0.7f, 0.3f}, {0.2f, 0.2f, 0.1f}}};
        profile.orientation = {{{0.9f, 0.4f, 0.6f}, {1.0f, 1.0f, 0.5f}}};
        GameObject* cam = world.CreateGameObject("Main Camera");
        auto* camera = cam->AddComponent<Camera>();
        auto* brain = cam->AddComponent<CameraBrain>();
        brain->blendTime = 0.5f;
        for (int i = 0; i < 2; ++i) {
            GameObject* go = world.CreateGameObject(i ? "EndCam" : "PlayCam");
            VirtualCamera* v = go->AddComponent<VirtualCamera>();
            v->priority = 10 - i;
            v->follow = &path->transform();
            v->followOffset = {0, 8.0f + i, -10.0f};
            v->lookAt = &path->transform();
            auto* n = go->AddComponent<CameraNoise>();
            n->profile = &profile;
            n->amplitudeGain = 0;
            cams[i] = v;
        }
        shake = cams[0]->noise();
        shaker = world.CreateGameObject("Vibration");
        icon = world.CreateGameObject("EnergyIcon");

        Light* lights[2];
        for (Light*& l : lights) l = world.CreateGameObject("Light")->AddComponent<Light>();
        GameObject* fogPlane = world.CreateGameObject("VerticalFog");
        fogPlane->AddComponent<MeshFilter>()->SetOwnedMesh(Mesh::Plane(10, 10, 2));
        auto* fog = fogPlane->AddComponent<MeshRenderer>();
        fog->material().SetColor({0.3f, 0.4f, 0.9f, 1});
        Tween::Value(fogPlane, 1.0f, 0.0f, 0.5f)
            .SetLoopPingPong()
            .SetOnUpdate([lights, fog, camera](float v) {
                lights[0]->intensity = 0.7f * v;
                lights[1]->intensity = 0.3f * v;
                Color c{0.3f * v, 0.4f * v, 0.9f * v, 1};
                fog->material().SetColor(c);
                camera->backgroundColor = c;
                RenderSettings::fogColor = c;
            });
    }

    RectTransform& Rect(const char* name, Transform& parent, Vector2 pos, Vector2 size) {
        GameObject* go = world.CreateGameObject(name, &parent);
        RectTransform& r = RectTransform::Of(*go);
        r.sizeDelta = size;
        r.SetAnchoredPosition(pos);
        return r;
    }

    // A HUD: a fading panel with an energy bar and its riding icon, a frame-rate text, a
    // score text with tags, a list stacked by a layout group and a button.
    void BuildCanvas() {
        GameObject* root = world.CreateGameObject("Canvas");
        RectTransform::Of(*root);
        root->AddComponent<Canvas>();
        root->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
        world.CreateGameObject("EventSystem")->AddComponent<EventSystem>();
        Transform& top = root->transform();

        RectTransform& panel = Rect("Panel", top, {0, 0}, {1080, 1920});
        auto* group = panel.gameObject().AddComponent<CanvasGroup>();
        UiTween::Alpha(group, 0.5f, 1.0f).SetLoopPingPong();
        panel.gameObject().AddComponent<Image>()->raycastTarget = false;

        RectTransform& bar = Rect("EnergyBar", panel.transform(), {-450, 0}, {60, 600});
        auto* fill = bar.gameObject().AddComponent<Image>();
        fill->type = ImageType::Filled;
        fill->fillMethod = FillMethod::Vertical;
        RectTransform& energyIcon = Rect("Icon", bar.transform(), {0, 50}, {80, 80});
        energyIcon.gameObject().AddComponent<Image>();
        Tween::Value(&bar.gameObject(), 0.0f, 1.0f, 1.5f)
            .SetEase(Ease::easeOutQuad)
            .SetLoopPingPong()
            .SetOnUpdate([fill, &energyIcon](float v) {
                fill->SetFillAmount(v);
                energyIcon.SetAnchoredPosition({0, v * 562 + 50});
            });

        RectTransform& fpsRect = Rect("FPS", panel.transform(), {0, 900}, {300, 60});
        fps = fpsRect.gameObject().AddComponent<Text>();
        fps->SetText("FPS: 30");
        RectTransform& scoreRect = Rect("Score", panel.transform(), {0, 800}, {600, 80});
        scoreRect.gameObject().AddComponent<Text>()->SetText(
            "<color=#FFD700>x3</color> <size=48>150</size>");
        RectTransform& hint = Rect("Hint", panel.transform(), {0, -700}, {100, 100});
        hint.gameObject().AddComponent<Image>();
        UiTween::Move(&hint, Vector2{300, -700}, 0.8f)
            .SetEase(Ease::easeInOutSine)
            .SetLoopPingPong();

        list = &Rect("List", panel.transform(), {300, 0}, {300, 500});
        auto* layout = list->gameObject().AddComponent<VerticalLayoutGroup>();
        layout->spacing = 8;
        for (int i = 0; i < 5; ++i) {
            RectTransform& row = Rect("Row", list->transform(), {0, 0}, {300, 60});
            row.gameObject().AddComponent<Image>()->color = {0.13f, 0.13f, 0.13f, 1};
            Rect("Label", row.transform(), {0, 0}, {280, 50})
                .gameObject()
                .AddComponent<Text>()
                ->SetText("Row");
        }

        RectTransform& button = Rect("Restart", panel.transform(), {0, -400}, {400, 150});
        auto* image = button.gameObject().AddComponent<Image>();
        auto* b = button.gameObject().AddComponent<Button>();
        b->targetGraphic = image;
        b->onClick.AddListener([this] { ++clicks; });
        world.Frame(kFrame);  // lay the canvas out to find the button on screen
        buttonCentre = button.screenRect().center();
    }

    // What a drawing back end reads each frame.
    void Draw() {
        auto& render = world.GetSystem<RenderSystem>();
        for (Renderer* r : render.renderers()) sink += r->EffectiveColor().r;
        world.GetSystem<UiSystem>().ForEachGraphic([this](const UiVisit& v) {
            sink += v.alpha * v.graphic->color.a;
            if (auto* t = dynamic_cast<Text*>(v.graphic)) sink += float(t->runs().size());
        });
    }

    void Step() {
        ++frame;
        InputFrame& in = world.input();
        in.pointer = buttonCentre;
        in.primaryHeld = frame % 45 == 0;  // a tap: down one frame, up the next
        if (frame % 20 == 0) {             // feedback: restart the camera shake
            Tween::Cancel(shaker);
            shake->frequencyGain = 2.0f;
            Tween::Value(shaker, 0.0f, 1.0f, 0.2f)
                .SetLoopPingPong(1)
                .SetOnUpdate([n = shake](float v) { n->amplitudeGain = v; });
        }
        Tween::Cancel(icon);  // the icon's pulse toggled, as in the final depletion
        Tween::Scale(icon, Vector3::one(), 0.1f);
        if (frame % 15 == 0) fps->SetText(frame % 30 ? "FPS: 30" : "FPS: 29");
        if (frame % 60 == 0) LayoutRebuilder::MarkLayoutForRebuild(*list);
        if (frame % 90 == 0) {
            cams[1]->priority = cams[1]->priority > 10 ? 9 : 11;
            for (Rigidbody* r : bodies) r->AddExplosionForce(300.0f, {-35.0f, 0, 0}, 20.0f, 1.0f);
        }
        world.Frame(kFrame, draw);
    }
    std::function<void()> draw;  // the frame's draw step
};

void BM_FacilitiesFrame(benchmark::State& state) {
    Level level;
    level.draw = [&level] { level.Draw(); };
    for (int i = 0; i < 600; ++i) level.Step();  // every pool and list at its working size
    std::size_t before = bench::AllocCount();
    for (auto _ : state) level.Step();
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocCount() - before) / static_cast<double>(state.iterations());
    state.counters["tweens"] =
        static_cast<double>(level.world.GetSystem<TweenSystem>().ActiveCount());
    state.counters["contacts"] = static_cast<double>(level.contacts);
    state.counters["clicks"] = static_cast<double>(level.clicks);
    benchmark::DoNotOptimize(level.sink);
    benchmark::DoNotOptimize(level.events);
}
BENCHMARK(BM_FacilitiesFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();

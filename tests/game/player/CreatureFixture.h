// A creature built in code like the shipped one: a four-legged and a two-legged rig under
// the player object, each with head, torso and leg attachment points holding one model per
// part of that build, and the thrown-part template. Options leave pieces out to show faults.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "game/player/PlayerParts.h"

namespace game::testing {

// The defaults give a complete creature. Each change takes away or adds one thing, so a test can
// show a single fault with the rest intact.
struct CreatureOptions {
    std::vector<StartingSetting> startingSettings{{PartId::carTorso, BodyType::quadruped}};
    // These count attachment points, not legs worn: each point holds a model of every id in
    // LegIds(), and 0 leaves that build's list of leg points empty.
    int quadrupedLegs = 4;
    int bipedLegs = 4;
    bool prefabFilter = true, prefabCollider = true, prefabBody = true;
    // Part ids whose biped models are left out, and whose models carry no skinned mesh.
    std::vector<PartId> noBipedModel{}, noSkinnedMesh{};
};

// Both rigs take their heads from this list and their legs from LegIds(), while each build has
// torsos of its own. The lists are function statics, so the returned references stay valid between
// calls.
inline const std::vector<PartId>& Heads() {
    static const std::vector<PartId> v{PartId::volloHead, PartId::babyHead, PartId::dragonHead,
                                       PartId::oniHead};
    return v;
}
inline const std::vector<PartId>& LegIds() {
    static const std::vector<PartId> v{PartId::humanLeg, PartId::crabLeg, PartId::robotLeg};
    return v;
}
inline const std::vector<PartId>& QuadrupedTorsos() {
    static const std::vector<PartId> v{PartId::carTorso, PartId::tankTorso};
    return v;
}
inline const std::vector<PartId>& BipedTorsos() {
    static const std::vector<PartId> v{PartId::vikingTorso, PartId::poledancerTorso,
                                       PartId::robotTorso};
    return v;
}

// Builds the whole creature in its constructor, then only looks things up. The lookups go by
// object name, so the names given in the constructor and BuildRig must match the paths that tests
// ask for. Keep the Creature alive while its models are in use, since it owns the mesh they share.
class Creature {
  public:
    explicit Creature(engine::World& w, const CreatureOptions& o = {}) : world_(w) {
        mesh_ = engine::Mesh::Box({1, 2, 1});
        engine::WorldBatch batch(w);  // every field is set before any Awake
        root = w.CreateGameObject("Player");
        root->tag = "Player";
        // Must come before the BuildRig calls, which write their attachment points straight into
        // this component.
        parts = root->AddComponent<PlayerParts>();
        BuildRig("Quadruped", BodyType::quadruped, QuadrupedTorsos(), o.quadrupedLegs, o);
        BuildRig("Biped", BodyType::biped, BipedTorsos(), o.bipedLegs, o);
        prefab = w.CreateTemplate("ThrownPart");
        if (o.prefabFilter) prefab->AddComponent<engine::MeshFilter>();
        // The renderer is the one component of the template that no option removes.
        prefab->AddComponent<engine::MeshRenderer>();
        if (o.prefabCollider) prefab->AddComponent<engine::MeshCollider>();
        if (o.prefabBody) prefab->AddComponent<engine::Rigidbody>();
        parts->partPrefab = prefab;
        parts->spawnOffset = {0, 0.5f, 0};
        parts->explosionForce = 500;
        parts->explosionRadius = 5;
        parts->upwardsModifier = 1;
        parts->startingSettings = o.startingSettings;
    }

    // Takes names as BuildRig gives them, such as "Biped" and "Leg0", and passes on what Find
    // returns for the joined path.
    engine::Transform* Point(const std::string& rig, const std::string& point) const {
        return root->transform().Find(rig + "/" + point);
    }
    // Null when the path finds nothing, as for a biped model left out through noBipedModel.
    engine::GameObject* Model(const std::string& rig, const std::string& point, PartId id) const {
        engine::Transform* t = root->transform().Find(rig + "/" + point + "/" + PartIdName(id));
        return t ? &t->gameObject() : nullptr;
    }

    // "Rig/Point/part" of every model shown, sorted.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (Part* p : root->GetComponentsInChildren<Part>(true)) {
            // Tests the whole chain of parents, so a part that is switched on under a hidden rig
            // is not listed. Sorting then makes the result independent of the order of the search.
            if (!p->gameObject().activeInHierarchy()) continue;
            engine::Transform* point = p->transform().parent();
            out.push_back(point->parent()->gameObject().name + "/" + point->gameObject().name +
                          "/" + p->gameObject().name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Looks at each rig's own switch only, so a rig still counts when the player object above it
    // is off. Names come in child order, unsorted.
    std::vector<std::string> ShownRigs() const {
        std::vector<std::string> out;
        for (engine::Transform* c : root->transform().children())
            if (c->gameObject().activeSelf()) out.push_back(c->gameObject().name);
        return out;
    }
    // The thrown-off copies in the scene.
    std::vector<engine::GameObject*> Thrown() const {
        std::vector<engine::GameObject*> out;
        world_.ForEachObject([&](engine::GameObject& go) {
            if (go.name == "ThrownPart") out.push_back(&go);
        });
        return out;
    }

    // Plain pointers to what the world created; this class never deletes them.
    engine::GameObject* root = nullptr;
    PlayerParts* parts = nullptr;
    engine::GameObject* prefab = nullptr;

  private:
    void BuildRig(const std::string& name, BodyType type, const std::vector<PartId>& torsos,
                  int legs, const CreatureOptions& o) {
        auto* rig = world_.CreateGameObject(name, &root->transform());
        rig->AddComponent<Body>()->bodyType = type;
        const bool biped = type == BodyType::biped;
        // Makes one attachment point with a model per id beneath it, all at the same place. It
        // sets none of them inactive; which one shows is not decided here.
        auto point = [&](const std::string& n, engine::Vector3 at, const std::vector<PartId>& ids) {
            auto* p = world_.CreateGameObject(n, &rig->transform());
            p->transform().SetLocalPosition(at);
            for (PartId id : ids) {
                // Skips the id on the biped rig only. A head or leg listed here keeps its
                // four-legged model, so the two rigs then differ.
                if (biped && Has(o.noBipedModel, id)) continue;
                auto* m = world_.CreateGameObject(PartIdName(id), &p->transform());
                m->transform().SetLocalScale({0.5f, 0.75f, 0.5f});
                Part* part = m->AddComponent<Part>();
                part->partId = id;
                part->bodyType = type;
                // Applies to both rigs. The model still gets its Part with id and build, and lacks
                // only the renderer and its mesh.
                if (!Has(o.noSkinnedMesh, id))
                    m->AddComponent<engine::SkinnedMeshRenderer>()->sharedMesh = mesh_.get();
            }
            return &p->transform();
        };
        // The biped's head sits straight above its torso, at 3.0 over 1.9; the four-legged one is
        // lower and 1.1 forward.
        engine::Transform* head =
            point("Head", {0, biped ? 3.0f : 1.7f, biped ? 0 : 1.1f}, Heads());
        engine::Transform* torso = point("Torso", {0, biped ? 1.9f : 1.2f, 0}, torsos);
        (biped ? parts->headBipedParent : parts->headQuadrupedParent) = head;
        (biped ? parts->torsoBipedParent : parts->torsoQuadrupedParent) = torso;
        // A reference, so the loop fills the list inside PlayerParts and not a copy.
        auto& legParents = biped ? parts->legBipedParents : parts->legQuadrupedParents;
        // Even indices go to x -0.5 and odd ones to 0.5; the first two stand at z 0.6 and the rest
        // at -0.6. Four legs thus fill four corners, while a fifth, i = 4, gets x -0.5 and z -0.6,
        // the same spot as Leg2.
        for (int i = 0; i < legs; ++i)
            legParents.emplace_back(point("Leg" + std::to_string(i),
                                          {i % 2 ? 0.5f : -0.5f, 0.55f, i < 2 ? 0.6f : -0.6f},
                                          LegIds()));
    }
    static bool Has(const std::vector<PartId>& v, PartId id) {
        return std::find(v.begin(), v.end(), id) != v.end();
    }

    // Held by reference for Thrown() and BuildRig, so the world must outlive this object.
    engine::World& world_;
    std::unique_ptr<engine::Mesh> mesh_;
};

}  // namespace game::testing

// Placing an object at a distance along a spline, and the pass that keeps positioners there.
#include "engine/spline/SplinePositioner.h"

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

// Samples the spline at the stored distance and copies the sample's position and rotation to the
// transform. The placed fields record which spline, version and distance that pose came from, so
// Update samples again only when one of them differs.
void SplinePositioner::SetSpline(SplineComputer* s) {
    spline = s;
    Place();
}

void SplinePositioner::SetDistance(double d) {
    distance = d;
    Place();
}

void SplinePositioner::Place() {
    SplineComputer* s = spline.get();
    placedSpline_ = s ? s->GetInstanceID() : ObjectId{};
    placedDistance_ = distance;
    if (!s || s->pointCount() == 0) {
        placedVersion_ = 0;
    } else {
        placedVersion_ = s->version();
        result_ = s->EvaluateAtDistance(distance);
        transform().SetPositionAndRotation(result_.position, result_.rotation());
    }
    if (system_) system_->Placed(*this);
}

bool SplinePositioner::Stale() const {
    SplineComputer* s = spline.get();
    const ObjectId id = s ? s->GetInstanceID() : ObjectId{};
    return id != placedSpline_ || distance != placedDistance_ ||
           (s && s->version() != placedVersion_);
}

void SplinePositioner::OnEnable() {
    SplinePositionerSystem::Of(gameObject().world()).Add(*this);
}

void SplinePositioner::OnDisable() {
    if (auto* s = gameObject().world().FindSystem<SplinePositionerSystem>()) s->Remove(*this);
}

void SplinePositionerSystem::Add(SplinePositioner& p) {
    if (p.slot_) return;
    list_.push_back(&p);
    p.slot_ = static_cast<std::uint32_t>(list_.size());
    p.system_ = this;
    rescan_ = true;  // what changed while it was off is taken at the next pass
}

void SplinePositionerSystem::Remove(SplinePositioner& p) {
    if (!p.slot_) return;
    ENGINE_ASSERT(p.slot_ <= list_.size() && list_[p.slot_ - 1] == &p,
                  "a positioner's slot holds another positioner");
    list_[p.slot_ - 1] = nullptr;
    p.slot_ = 0;
    p.system_ = nullptr;
    ++removed_;
}

void SplinePositionerSystem::Placed(const SplinePositioner& p) {
    if (!p.placedSpline_) return;
    for (const Watched& w : splines_)
        if (w.spline == p.placedSpline_) return;  // a newer version there is seen next frame
    splines_.push_back({p.placedSpline_, p.placedVersion_});
}

void SplinePositionerSystem::Update() {
    visited_ = 0;
    bool stale = rescan_;
    for (std::size_t i = 0; i < splines_.size() && !stale; ++i) {
        auto* s = static_cast<SplineComputer*>(ObjectTable::Get(splines_[i].spline));
        stale = !s || s->version() != splines_[i].version;
    }
    if (stale) Rescan();
}

void SplinePositionerSystem::Rescan() {
    rescan_ = false;
    if (removed_) {
        // Kept in enabling order: a positioner may stand below another one.
        std::erase(list_, nullptr);
        for (std::size_t i = 0; i < list_.size(); ++i)
            list_[i]->slot_ = static_cast<std::uint32_t>(i + 1);
        removed_ = 0;
    }
    splines_.clear();
    for (std::size_t i = 0; i < list_.size(); ++i) {
        SplinePositioner* p = list_[i];
        if (!p) continue;  // switched off by a placement above
        ++visited_;
        if (p->Stale()) {
            p->Place();  // watches its spline again
        } else {
            Placed(*p);
        }
    }
}

}  // namespace engine

// Hierarchy bookkeeping and lazily recomputed world poses.
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

// Stores the local pose as the source of truth and derives the world matrix, position and rotation
// from it on demand. A local write first applies held work, then compares bits, then calls
// MarkDirty, which stamps this transform and marks its subtree stale. A world read settles the
// chain up to the root and computes only the stale value it needs, from its parent's. Every change
// of pose or parent must therefore end in MarkDirty, or readers below keep old values.
Transform::Transform() : version_(NextStamp()) {}

// The comma expression settles the source before the base class and the fields are copied, so the
// copy gets the current pose. Parent, children, watcher and held mark are not copied: the copy
// starts as a root with stale world values.
Transform::Transform(const Transform& o)
    : Component((o.Settle(), o)),
      localPosition_(o.localPosition_),
      localRotation_(o.localRotation_),
      localScale_(o.localScale_),
      version_(NextStamp()) {}

Transform::~Transform() {
    if (held_) --heldCount_;
}

void Transform::SetHeldWork(std::uint32_t head) {
    // The shared count moves only between zero and nonzero: 0 to 5 adds one, 5 to 7 changes
    // nothing, 7 to 0 takes one off.
    if ((held_ != 0) != (head != 0)) head ? ++heldCount_ : --heldCount_;
    const bool newlyHeld = held_ == 0 && head != 0;
    held_ = head;
    // From now on this subtree's pose changes without a write: watchers hear of it here and
    // bring it up to date when they next read it.
    if (newlyHeld) MarkSubtreeDirty();
}

void Transform::SettleNow() const {
    // A transform not yet attached to an object has no world to ask.
    if (!gameObject_) return;
    if (Settler* s = gameObject_->world().poseSettler()) s->Settle(const_cast<Transform&>(*this));
}

std::uint64_t Transform::NextStamp() {
    // One counter for all transforms: a new stamp is above every stamp before it, so the
    // newest stamp on a chain changes with any move along it. Never 0, which caches use
    // for "nothing seen yet".
    static std::uint64_t stamps = 0;
    return ++stamps;
}

void Transform::MarkDirty() {
    version_ = NextStamp();
    MarkSubtreeDirty();
}

void Transform::MarkSubtreeDirty() {
    // All three flags must be set to stop here. After position() alone, positionStale_ is false
    // while dirty_ is still true, so the next move has to go on and tell the watcher and the
    // children again.
    if (dirty_ && positionStale_ && rotationStale_) return;  // its subtree is stale already
    dirty_ = positionStale_ = rotationStale_ = true;
    if (watcher_) watcher_->PoseChanged(*this);
    for (Transform* c : children_) c->MarkSubtreeDirty();
}

void Transform::Recompute() const {
    // Settling comes before the test, since it may write a local value and set dirty_ again.
    SettleChain();
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
    } else {
        world_ = local;
    }
    // The matrix is indexed column first, so m[3] is the translation. rotationStale_ stays as it
    // is, because rotation() does not read the matrix.
    worldPosition_ = {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
    positionStale_ = false;
    dirty_ = false;
}

namespace {
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void Transform::ComputePosition() const {
    // The local matrix's last column is (position + 0, 1): rotation and scale reach it only
    // through products with zero, so with finite values the world position needs neither
    // this matrix nor its rotation. The sums run in the order of the matrix product, so the
    // bits are those of the matrix's column.
    if (!dirty_ || !Finite(localPosition_) || !Finite(localRotation_)) {
        Recompute();
        return;
    }
    // Adding +0 turns -0 into +0, as the matrix product does.
    const Vector3 p{localPosition_.x + 0.0f, localPosition_.y + 0.0f, localPosition_.z + 0.0f};
    if (parent_) {
        const Matrix4x4& m = parent_->localToWorldMatrix();
        worldPosition_ = {((m.m[0][0] * p.x + m.m[1][0] * p.y) + m.m[2][0] * p.z) + m.m[3][0],
                          ((m.m[0][1] * p.x + m.m[1][1] * p.y) + m.m[2][1] * p.z) + m.m[3][1],
                          ((m.m[0][2] * p.x + m.m[1][2] * p.y) + m.m[2][2] * p.z) + m.m[3][2]};
    } else {
        worldPosition_ = p;
    }
    positionStale_ = false;
}

namespace {
// Bit for bit: a write of the value already held changes nothing and marks nothing stale.
template <class T>
bool Same(const T& a, const T& b) {
    // So 0 and -0 count as different, while a NaN with the same bits counts as equal and is not
    // marked again.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void Transform::SetLocalPosition(Vector3 p) {
    // Held work is applied first, so the comparison sees the current value and the new one lands
    // on top.
    Settle();
    if (Same(localPosition_, p)) return;
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    Settle();
    // Normalized before the comparison, because the stored value is normalized too: writing (0, 0,
    // 0, 2) over (0, 0, 0, 1) changes nothing.
    q = q.normalized();
    if (Same(localRotation_, q)) return;
    localRotation_ = q;
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    Settle();
    if (Same(localScale_, s)) return;
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    Settle();
    q = q.normalized();
    if (Same(localPosition_, p) && Same(localRotation_, q)) return;
    localPosition_ = p;
    localRotation_ = q;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    Recompute();
    // A reference to the cached matrix: a later recompute changes what it shows, so copy it to
    // keep a value.
    return world_;
}

Vector3 Transform::position() const {
    SettleChain();
    if (positionStale_) ComputePosition();
    return worldPosition_;
}

Quaternion Transform::rotation() const {
    SettleChain();
    if (rotationStale_) {
        // Composed from rotations alone, so scale on the chain cannot skew it, and normalized so
        // rounding does not build up along a deep chain.
        worldRotation_ =
            parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
        rotationStale_ = false;
    }
    return worldRotation_;
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_) {
        SetLocalPositionAndRotation(parent_->InverseTransformPoint(p),
                                    Quaternion::Inverse(parent_->rotation()) * q);
    } else {
        SetLocalPositionAndRotation(p, q);
    }
}

Vector3 Transform::lossyScale() const {
    SettleChain();
    Vector3 s = localScale_;
    // A product per axis that ignores rotation. The parents' fields are read directly because
    // SettleChain has settled them all.
    for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    return localToWorldMatrix().inverse().MultiplyPoint3x4(p);
}

void Transform::Translate(Vector3 d, Space space) {
    // The direction is rotated but not scaled: 1 along an own axis moves 1 world unit even at
    // scale 2.
    if (space == Space::Self) d = TransformDirection(d);
    SetPosition(position() + d);
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    if (space == Space::Self) {
        // On the right, the turn is about the transform's own axes; the world case below
        // multiplies on the left.
        SetLocalRotation(localRotation() * r);
    } else {
        SetRotation(r * rotation());
    }
}

void Transform::Rotate(Vector3 axis, float angleDeg, Space space) {
    if (space == Space::Self) {
        SetLocalRotation(localRotation() * Quaternion::AngleAxis(angleDeg, axis));
    } else {
        SetRotation(Quaternion::AngleAxis(angleDeg, axis) * rotation());
    }
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // Closer than about 1e-6 there is no usable direction, and the rotation stays.
    if (d.sqrMagnitude() > 1e-12f) SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // Neither marks the pose stale nor tells the object; SetParent does both afterwards.
    const std::size_t removed = std::erase(parent_->children_, this);
    ENGINE_ASSERT(removed == 1, "a child was not once in its parent's child list");
    parent_ = nullptr;
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && (p == this || p->IsChildOf(this))) return;  // would make a cycle
    // Both chains are settled while the old link stands, so the world pose kept below is current.
    SettleChain();
    if (p) p->SettleChain();
    Vector3 wp;
    Quaternion wr;
    Vector3 ws;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    bool wasActive = gameObject_ ? gameObject().activeInHierarchy() : true;
    DetachFromParent();
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        Vector3 ps = p ? p->lossyScale() : Vector3::one();
        // A parent scale of 6 / 2 gives 3, while 6 / 0 keeps 6.
        auto safe = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localPosition_ = p ? p->InverseTransformPoint(wp) : wp;
        localRotation_ = p ? (Quaternion::Inverse(p->rotation()) * wr).normalized() : wr;
        localScale_ = {safe(ws.x, ps.x), safe(ws.y, ps.y), safe(ws.z, ps.z)};
    }
    // Needed even when the local values did not change, since the parent did.
    MarkDirty();
    if (gameObject_) gameObject().OnParentChanged(wasActive);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

Transform* Transform::GetChild(int i) const {
    return i >= 0 && i < childCount() ? children_[static_cast<std::size_t>(i)] : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return gameObject_ ? gameObject().RootIndex() : 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int i) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    const std::size_t removed = std::erase(sib, this);
    ENGINE_ASSERT(removed == 1, "a child was not once in its parent's child list");
    // The size no longer counts this transform: as one of 4 siblings, SetAsLastSibling clamps to
    // 3, the end.
    i = std::clamp(i, 0, static_cast<int>(sib.size()));
    sib.insert(sib.begin() + i, this);
}

// A transform counts as a child of itself, and descendants at any depth count too.
bool Transform::IsChildOf(const Transform* t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == t) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        // For "a/b" the parts are "a", then "b". The first child of that name is taken without
        // going back, so a second "a" that does hold "b" is not tried. An empty path returns this
        // transform.
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_) {
            if (c->gameObject().name == part) {
                next = c;
                break;
            }
        }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

}  // namespace engine

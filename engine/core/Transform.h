// Transform: a scene object's place in the hierarchy and its local and world pose.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
  public:
    Transform();
    Transform(const Transform& o);
    ~Transform() override;

    Vector3 localPosition() const {
        Settle();
        return localPosition_;
    }
    void SetLocalPosition(Vector3 p);
    Quaternion localRotation() const {
        Settle();
        return localRotation_;
    }
    void SetLocalRotation(Quaternion q);
    Vector3 localScale() const {
        Settle();
        return localScale_;
    }
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation().eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 lossyScale() const;

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const {
        return Quaternion::Inverse(rotation()) * d;
    }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void Rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
    void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());

    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, like re-parenting in an editor.
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    bool IsChildOf(const Transform* t) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;

    // Changes whenever this transform's world pose may have changed; caches compare it.
    // The newest change stamp on the way to the root, so a move of a parent reaches its
    // whole subtree without visiting it.
    std::uint64_t version() const {
        std::uint64_t v = 0;
        const bool held = heldCount_ != 0;  // held work on the way is brought up to date first
        for (const Transform* p = this; p; p = p->parent_) {
            if (held) p->Settle();
            v = p->version_ > v ? p->version_ : v;
        }
        return v;
    }

    // Work on this pose held back until someone needs it (the tween facility's endless loops
    // on objects nothing looks at), and the world's source that brings it up to date when
    // it is read or written (World::SetPoseSettler).
    class Settler {
      public:
        virtual void Settle(Transform& t) = 0;
        // The transform is being destroyed: its held work goes with it.
        virtual void Forget(Transform& t) = 0;

      protected:
        ~Settler() = default;
    };
    // The settler's own mark: a record index + 1 of the work held back on this transform.
    std::uint32_t heldWork() const { return held_; }
    void SetHeldWork(std::uint32_t head);

    // Told when this world pose may have changed, once until the pose is next computed (the
    // physics step's watch over its colliders, so it need not poll them).
    class Watcher {
      public:
        virtual void PoseChanged(Transform& t) = 0;

      protected:
        ~Watcher() = default;
    };
    // The watcher keeps its own mark on the transform (not copied with it).
    void SetWatcher(Watcher* w, std::uint32_t mark) {
        watcher_ = w;
        watchMark_ = mark;
    }
    Watcher* watcher() const { return watcher_; }
    std::uint32_t watchMark() const { return watchMark_; }

  private:
    friend class GameObject;
    // Brings this pose (and, for world values, those above it) up to date first.
    void Settle() const {
        if (held_) SettleNow();
    }
    void SettleChain() const {
        if (heldCount_ == 0) return;
        for (const Transform* t = this; t; t = t->parent_) t->Settle();
    }
    void SettleNow() const;
    friend class World;
    // Stamps this transform as changed and marks its world pose (and its subtree's) stale.
    void MarkDirty();
    void MarkSubtreeDirty();
    static std::uint64_t NextStamp();
    void Recompute() const;
    void ComputePosition() const;
    void DetachFromParent();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // Stale world values, each computed when first asked: the matrix, the position (which
    // needs only the parent's matrix) and the rotation (which needs no matrix). A transform
    // with all three stale has its whole subtree stale too, since a value is computed only
    // after its parent's.
    mutable bool dirty_ = true;
    mutable bool positionStale_ = true;
    mutable bool rotationStale_ = true;
    mutable Matrix4x4 world_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldPosition_;
    std::uint64_t version_ = 0;                // this transform's own last change, from one counter
    std::uint32_t held_ = 0;                   // see heldWork()
    static inline std::size_t heldCount_ = 0;  // transforms with held work, all worlds

    Watcher* watcher_ = nullptr;  // see SetWatcher()
    std::uint32_t watchMark_ = 0;
};

}  // namespace engine

// A mesh extruded along a spline: each channel repeats a piece of mesh a number of times
// from the spline's start to its end, bending it along the path (the road).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"
#include "engine/spline/SplineComputer.h"

namespace engine {

class SplineMesh final : public Behaviour {
  public:
    struct Channel {
        // The piece to repeat. Its +Z runs along the path, +X to the right, +Y up; its depth
        // is stretched to fill one repetition.
        Ref<Mesh> mesh;
        int count = 1;                   // repetitions from start to end
        Vector2 scale = Vector2::one();  // sideways (x) and upwards (y), times the point size

        template <class T>
        static void Reflect(TypeBuilder<T>& t) {
            t.Field("mesh", &T::mesh).Field("count", &T::count).Field("scale", &T::scale);
        }
    };

    // The spline to follow; empty means the spline on this object.
    Ref<SplineComputer> spline;
    std::vector<Channel> channels = std::vector<Channel>(1);

    SplineMesh();
    SplineMesh(const SplineMesh& o);
    ~SplineMesh() override;

    // The channel at `index`, growing the list when it is shorter.
    Channel& GetChannel(int index);
    int GetChannelCount() const { return static_cast<int>(channels.size()); }

    // The extruded mesh in this object's local space, rebuilt first if the spline, the
    // channels or this object moved on since the last build. A mesh filter on this object
    // shows it.
    const Mesh& mesh();
    void Rebuild();

    void Awake() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
    void OnValidate() override { forced_ = true; }

    template <class T>
    static void Reflect(TypeBuilder<T>& t) {
        t.Field("spline", &T::spline)
            .Field("channels", &T::channels)
            .Method("Rebuild", &T::Rebuild);
    }

  private:
    struct Built {
        ObjectId mesh;
        std::uint64_t meshVersion = 0;
        int count = 0;
        Vector2 scale;
    };
    SplineComputer* Source() const;
    bool Stale() const;
    void Refresh();

    std::unique_ptr<Mesh> out_;
    bool forced_ = true;
    ObjectId builtSpline_;
    std::uint64_t builtSplineVersion_ = 0;
    std::uint64_t builtTransform_ = 0;
    std::vector<Built> built_;
    // Kept between builds so a rebuild reuses their storage.
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector2> uv_;
    std::vector<std::uint32_t> triangles_;
    std::vector<double> along_;
    std::vector<Vector2> across_;
};

}  // namespace engine

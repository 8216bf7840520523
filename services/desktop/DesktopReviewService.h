// The desktop back end of the in-app review service, its settings check, and the system
// that completes its operations on a later frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "services/sdk/ReviewService.h"

namespace services::sdk {

// Desktop back end: records each call and completes each operation on a later frame with
// the result named in settings.json, "reviewService": {"requestResult", "launchResult"}
// (absent means NoError).
class DesktopReviewService final : public ReviewService {
  public:
    static constexpr const char* kService = "review";
    std::unique_ptr<ReviewClient> CreateClient() override;
};

// The start-up check of settings.json "reviewService": an object whose members, if any,
// are "requestResult" and "launchResult", each a result name. Declares the key; throws
// std::runtime_error naming the file, the JSON path and the problem.
void CheckReviewServiceSettings();

// Completes operations on the first frame after the one they were started in.
class DeferredCompletions final : public engine::WorldSystem {
  public:
    // After the engine's animators, just before routines resume: a routine waiting on an
    // operation goes on in the frame the operation completes.
    static constexpr engine::SystemPhase kPhase = engine::SystemPhase::Update;
    static constexpr int kOrder = 100;

    explicit DeferredCompletions(engine::World& world) : world_(world) {}
    void Add(std::shared_ptr<ReviewOperation> op, ReviewErrorCode result);
    void Update() override;
    std::size_t pending() const { return pending_.size(); }

  private:
    struct Pending {
        std::shared_ptr<ReviewOperation> op;
        ReviewErrorCode result;
        std::uint64_t startFrame;
    };
    engine::World& world_;
    std::vector<Pending> pending_;
};

}  // namespace services::sdk

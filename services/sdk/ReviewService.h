// The in-app review service: a request for the review flow, then its launch. Both are
// operations that complete later and carry an error code (NoError = 0).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/routine/Routine.h"

namespace services::sdk {

enum class ReviewErrorCode {
    NoError = 0,
    ServiceUnavailable,
    StoreUnavailable,
    InvalidRequest,
    InternalError,
};
const char* ReviewErrorCodeName(ReviewErrorCode e);
// False when `name` is none of the codes' names.
bool ReviewErrorCodeFromName(const std::string& name, ReviewErrorCode& out);

// What a successful request hands to the launch.
struct ReviewInfo {
    std::string token;
};

class ReviewOperation {
  public:
    virtual ~ReviewOperation() = default;
    bool isDone() const { return operation_.isDone(); }
    ReviewErrorCode error() const { return error_; }
    // For `co_await engine::WaitUntil(op.operation())`.
    const engine::AsyncOperation& operation() const { return operation_; }
    void Complete(ReviewErrorCode error) {
        error_ = error;
        operation_.Complete();
    }

  private:
    engine::AsyncOperation operation_;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
};

class ReviewFlowRequest : public ReviewOperation {
  public:
    ReviewInfo info;  // meaningful once done without error
};

class ReviewClient {
  public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<ReviewFlowRequest> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewService {
  public:
    virtual ~ReviewService() = default;
    virtual std::unique_ptr<ReviewClient> CreateClient() = 0;
};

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

// The in-app review service: a request for the review flow, then its launch. Both are
// operations that complete later and carry an error code (NoError = 0).
#pragma once

#include <memory>
#include <string>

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

}  // namespace services::sdk

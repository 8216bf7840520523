// The desktop review back end and its deferred completions.
#include "services/sdk/ReviewService.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "services/sdk/ServiceRecorder.h"

namespace services::sdk {

namespace {

// Simulates the review flow: a client call reads its result from the settings, records it and
// returns an operation that the current world's DeferredCompletions finishes on a later frame. The
// result is fixed at the time of the call, so a later settings change does not affect a pending
// operation. This table must follow the order of ReviewErrorCode, because the lookups in both
// directions use the enum value as its index.
constexpr const char* kNames[] = {"NoError", "ServiceUnavailable", "StoreUnavailable",
                                  "InvalidRequest", "InternalError"};

// The configured result of one operation. A value that names no code is a settings error:
// it is logged and the operation fails, so a typo cannot pass for success.
ReviewErrorCode ConfiguredResult(const char* key) {
    try {
        const auto& settings = engine::Settings::Get();
        auto section = settings.find("reviewService");
        if (section == settings.end() || !section->is_object()) return ReviewErrorCode::NoError;
        auto value = section->find(key);
        if (value == section->end()) return ReviewErrorCode::NoError;
        // Left unset here; it is read only after the name lookup has succeeded and filled it.
        ReviewErrorCode code;
        if (value->is_string() && ReviewErrorCodeFromName(value->get<std::string>(), code))
            return code;
        engine::Debug::LogError(std::string("settings.json: reviewService.") + key +
                                ": not a review result name: " + value->dump());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Review service settings: ") + e.what());
    }
    return ReviewErrorCode::InternalError;
}

// The queue shares ownership, so the operation still completes if the caller drops it. Without a
// world it is already done when the caller receives it.
void Defer(std::shared_ptr<ReviewOperation> op, ReviewErrorCode result) {
    if (engine::World* w = engine::World::CurrentOrNull()) {
        w->GetSystem<DeferredCompletions>().Add(std::move(op), result);
    } else {
        op->Complete(result);  // no running frame loop to wait for
    }
}

class DesktopReviewClient final : public ReviewClient {
  public:
    std::shared_ptr<ReviewFlowRequest> RequestReviewFlow() override {
        ReviewErrorCode result = ConfiguredResult("requestResult");
        ServiceRecorder::Record(DesktopReviewService::kService, "RequestReviewFlow",
                                RecordJson{{"result", ReviewErrorCodeName(result)}});
        auto op = std::make_shared<ReviewFlowRequest>();
        // Set before Defer, which may complete the request at once. Numbering starts at 1 for each
        // client, and the token is filled in even when the result is an error.
        op->info.token = "desktop-review-" + std::to_string(++requests_);
        Defer(op, result);
        return op;
    }

    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        ReviewErrorCode result = ConfiguredResult("launchResult");
        // The token is only recorded; it is not checked against earlier requests.
        ServiceRecorder::Record(
            DesktopReviewService::kService, "LaunchReviewFlow",
            RecordJson{{"info", info.token}, {"result", ReviewErrorCodeName(result)}});
        auto op = std::make_shared<ReviewOperation>();
        Defer(op, result);
        return op;
    }

  private:
    int requests_ = 0;
};

}  // namespace

const char* ReviewErrorCodeName(ReviewErrorCode e) {
    // A negative value becomes a huge unsigned one, so the single bound check below covers both
    // ends.
    auto i = static_cast<std::size_t>(e);
    return i < std::size(kNames) ? kNames[i] : "Unknown";
}

// The match is exact and case-sensitive, and `out` is left untouched on failure.
// "StoreUnavailable" is found at index 2.
bool ReviewErrorCodeFromName(const std::string& name, ReviewErrorCode& out) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (name == kNames[i]) {
            out = static_cast<ReviewErrorCode>(i);
            return true;
        }
    }
    return false;
}

std::unique_ptr<ReviewClient> DesktopReviewService::CreateClient() {
    ServiceRecorder::Record(kService, "CreateClient", {});
    return std::make_unique<DesktopReviewClient>();
}

void DeferredCompletions::Add(std::shared_ptr<ReviewOperation> op, ReviewErrorCode result) {
    pending_.push_back({std::move(op), result, world_.frameCount()});
}

void DeferredCompletions::Update() {
    const std::uint64_t now = world_.frameCount();
    std::erase_if(pending_, [now](Pending& p) {
        // An operation added in frame 10 stays while the count is 10 and completes at 11.
        // Completing must not add to pending_, since erase_if is walking it.
        if (p.startFrame >= now) return false;
        p.op->Complete(p.result);
        return true;
    });
}

}  // namespace services::sdk

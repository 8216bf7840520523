// The desktop review back end and its deferred completions.
#include "services/desktop/DesktopReviewService.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "services/desktop/ServiceRecorder.h"

namespace services::sdk {

namespace {

constexpr const char* kReviewSection = "reviewService";
constexpr const char* kResultKeys[] = {"requestResult", "launchResult"};

std::string KnownNames() {
    std::string out;
    for (int i = 0; i <= static_cast<int>(ReviewErrorCode::InternalError); ++i)
        out += (out.empty() ? "" : ", ") +
               std::string(ReviewErrorCodeName(static_cast<ReviewErrorCode>(i)));
    return out;
}

// The configured result of `key`, or why the setting is wrong (with its JSON path).
bool ReadResult(const nlohmann::json& settings, const char* key, ReviewErrorCode& code,
                std::string& error) {
    code = ReviewErrorCode::NoError;
    auto section = settings.find(kReviewSection);
    if (section == settings.end()) return true;
    if (!section->is_object()) {
        error = std::string("$.") + kReviewSection +
                ": expected an object with \"requestResult\" and "
                "\"launchResult\"";
        return false;
    }
    auto value = section->find(key);
    if (value == section->end()) return true;
    if (value->is_string() && ReviewErrorCodeFromName(value->get<std::string>(), code)) return true;
    error = std::string("$.") + kReviewSection + "." + key +
            ": not a review result name: " + value->dump() + " (one of " + KnownNames() + ")";
    return false;
}

// The configured result of one operation. A value that names no code is a settings error:
// it is logged and the operation fails, so a typo cannot pass for success.
ReviewErrorCode ConfiguredResult(const char* key) {
    try {
        ReviewErrorCode code;
        std::string error;
        if (ReadResult(engine::Settings::Get(), key, code, error)) return code;
        engine::Debug::LogError("settings.json: " + error.substr(2));
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Review service settings: ") + e.what());
    }
    return ReviewErrorCode::InternalError;
}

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
        op->info.token = "desktop-review-" + std::to_string(++requests_);
        Defer(op, result);
        return op;
    }

    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
        ReviewErrorCode result = ConfiguredResult("launchResult");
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

void CheckReviewServiceSettings() {
    engine::Settings::DeclareKey(kReviewSection);
    const auto& settings = engine::Settings::Get();
    const std::string file = engine::Settings::FilePath();
    auto section = settings.find(kReviewSection);
    if (section != settings.end() && section->is_object())
        for (auto it = section->begin(); it != section->end(); ++it)
            if (std::find(std::begin(kResultKeys), std::end(kResultKeys), it.key()) ==
                std::end(kResultKeys))
                throw std::runtime_error(file + ": $." + kReviewSection + "." + it.key() +
                                         ": unknown key of the review service settings");
    for (const char* key : kResultKeys) {
        ReviewErrorCode code;
        std::string error;
        if (!ReadResult(settings, key, code, error)) throw std::runtime_error(file + ": " + error);
    }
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
        if (p.startFrame >= now) return false;
        p.op->Complete(p.result);
        return true;
    });
}

}  // namespace services::sdk

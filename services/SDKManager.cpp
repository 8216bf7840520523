// Level event reports and the review request.
#include "services/SDKManager.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"

namespace services {

using sdk::ProgressionStatus;

void SDKManager::Awake() {
    if (instance && instance.get() != this) {
        // A duplicate (the scene was reloaded) leaves; switching it off keeps it from
        // running anything before the deferred destruction.
        engine::Object::Destroy(&gameObject());
        SetEnabled(false);
        return;
    }
    instance = this;
    engine::Object::DontDestroyOnLoad(&gameObject());
}

sdk::ServiceSet& SDKManager::Services() {
    // Made on first use, so a report works even before (or without) Awake.
    if (!services_.review) services_ = sdk::CreateDesktopServices();
    return services_;
}

void SDKManager::LevelStarted(int currentLevel, int tries) {
    engine::Debug::Log("LevelStarted Event!");
    auto& s = Services();
    s.progressionAnalytics->ProgressionEvent(ProgressionStatus::Started, "Level_Started",
                                             "Level_" + std::to_string(currentLevel));
    s.publisherAnalytics->LevelStart(currentLevel, tries);
}

void SDKManager::LevelComplete(int currentLevel, int tries) {
    engine::Debug::Log("LevelComplete Event!");
    auto& s = Services();
    s.progressionAnalytics->ProgressionEvent(ProgressionStatus::Completed, "Level_Complete",
                                             "Level_" + std::to_string(currentLevel));
    s.publisherAnalytics->LevelComplete(currentLevel, tries);
    // Levels count from 0: this is the third completed level.
    if (currentLevel == 2) StartCoroutine(RequestReviewAndroid());
}

void SDKManager::LevelFailed(int currentLevel, int tries) {
    engine::Debug::Log("LevelFailed Event!");
    auto& s = Services();
    s.progressionAnalytics->ProgressionEvent(ProgressionStatus::Failed, "Level_Failed",
                                             "Level_" + std::to_string(currentLevel));
    s.publisherAnalytics->LevelFail(currentLevel, tries);
}

void SDKManager::LevelRestarted(int currentLevel, int tries) {
    engine::Debug::Log("LevelRestarted Event!");
    auto& s = Services();
    s.progressionAnalytics->CustomEvent("Level Restarted: " + std::to_string(currentLevel),
                                        static_cast<float>(tries));
    s.publisherAnalytics->LevelRestart(currentLevel, tries);
}

void SDKManager::CustomEvent(const std::string& eventName, const sdk::EventParameters& parameters) {
    engine::Debug::Log(eventName);
    auto& s = Services();
    s.progressionAnalytics->CustomEvent(eventName);
    s.designAnalytics->DesignEvent("tolvi_" + eventName, parameters);
    s.publisherAnalytics->LogEvent(eventName, parameters, false, std::nullopt, {});
}

void SDKManager::RequestStoreRating() {
    StartCoroutine(RequestReviewAndroid());
}

engine::Routine SDKManager::RequestReviewAndroid() {
    // The service may be swapped meanwhile; this request keeps the one it started with.
    std::shared_ptr<sdk::ReviewService> service = Services().review;
    std::unique_ptr<sdk::ReviewClient> client = service->CreateClient();

    std::shared_ptr<sdk::ReviewFlowRequest> request = client->RequestReviewFlow();
    co_await engine::WaitUntil(request->operation());
    if (request->error() != sdk::ReviewErrorCode::NoError) {
        engine::Debug::LogError(sdk::ReviewErrorCodeName(request->error()));
        co_return;
    }

    std::shared_ptr<sdk::ReviewOperation> launch = client->LaunchReviewFlow(request->info);
    co_await engine::WaitUntil(launch->operation());
    if (launch->error() != sdk::ReviewErrorCode::NoError)
        engine::Debug::LogError(sdk::ReviewErrorCodeName(launch->error()));
}

}  // namespace services

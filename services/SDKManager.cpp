// Service start-up, the ad front, level event reports and the review request.
#include "services/SDKManager.h"

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"

namespace services {

using sdk::ProgressionStatus;

SDKManager::~SDKManager() {
    Unhook();
}

void SDKManager::Awake() {
    if (instance && instance.get() != this) {
        // A duplicate (the scene was reloaded) leaves; switching it off keeps it from
        // running anything before the deferred destruction.
        duplicate_ = true;
        engine::Object::Destroy(&gameObject());
        SetEnabled(false);
        return;
    }
    instance = this;
    engine::Application::targetFrameRate = 90;
    engine::Object::DontDestroyOnLoad(&gameObject());
    auto& s = Services();
    s.designAnalytics->Initialize();
    s.progressionAnalytics->Initialize();
    InitializeMAX();
}

void SDKManager::Start() {
    if (duplicate_) return;
    Services().publisherAnalytics->GameStart();
}

void SDKManager::OnDestroy() {
    Unhook();
}

void SDKManager::Unhook() {
    alive_.reset();
    for (auto& ad : ads) ad.Shutdown();
    if (readySubscription_ && services_.ads) services_.ads->Unsubscribe(readySubscription_);
    readySubscription_ = 0;
}

sdk::ServiceSet& SDKManager::Services() {
    // Made on first use, so a report works even before (or without) Awake; a back end a
    // test left empty is filled with the desktop one.
    if (!services_.review || !services_.ads) {
        sdk::ServiceSet d = sdk::CreateDesktopServices();
        if (!services_.designAnalytics) services_.designAnalytics = d.designAnalytics;
        if (!services_.progressionAnalytics)
            services_.progressionAnalytics = d.progressionAnalytics;
        if (!services_.publisherAnalytics) services_.publisherAnalytics = d.publisherAnalytics;
        if (!services_.review) services_.review = d.review;
        if (!services_.ads) services_.ads = d.ads;
        if (!services_.social) services_.social = d.social;
        if (!services_.attribution) services_.attribution = d.attribution;
        if (!services_.purchaseVerification)
            services_.purchaseVerification = d.purchaseVerification;
    }
    return services_;
}

void SDKManager::InitializeMAX() {
    auto& adsService = *Services().ads;
    // Subscribed first, so the event cannot be missed.
    std::weak_ptr<int> alive = alive_;
    readySubscription_ = adsService.SubscribeReady([this, alive] {
        if (!alive.expired()) OnSdkReady();
    });
    adsService.SetSdkKey(maxKey);
    adsService.SetUserId(maxUserId);
    adsService.Initialize();
    engine::Debug::Log("Called MAX Initialize");
}

void SDKManager::OnSdkReady() {
    // A ready event delivered twice must not start everything twice.
    if (ready_) return;
    ready_ = true;
    engine::Debug::Log("Max SDK Initialized!");
    Initialize();
    for (auto& ad : ads) ad.Initialize(services_.ads, alive_);
    if (autoLoadBanner) {
        services_.ads->CreateBanner(banner_ID_Android, "BottomCenter");
        services_.ads->SetBannerBackgroundColor(banner_ID_Android, engine::Color(0, 0, 0, 1));
        ShowBannerAd();
    }
}

void SDKManager::Initialize() {
    FacebookInitialize();
    // A configured text is always present here, an empty one included.
    AdjustInitialize();
    AdjustPurchaseInitialize();
}

void SDKManager::FacebookInitialize() {
    auto& social = *Services().social;
    if (social.IsInitialized()) {
        social.ActivateApp();
        return;
    }
    engine::Debug::Log("Initializing Facebook");
    std::weak_ptr<int> alive = alive_;
    social.Init(
        [this, alive] {
            if (!alive.expired()) InitCallbackFacebook();
        },
        [this, alive](bool shown) {
            if (!alive.expired()) OnVisibility(shown);
        });
}

void SDKManager::InitCallbackFacebook() {
    auto& social = *Services().social;
    if (social.IsInitialized()) {
        social.ActivateApp();
        engine::Debug::Log("Facebook Activated");
    } else {
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
    }
}

void SDKManager::OnVisibility(bool isGameShown) {
    engine::Time::timeScale = isGameShown ? 1.0f : 0.0f;
}

void SDKManager::AdjustInitialize() {
    engine::Debug::Log("Initializing adjust");
    sdk::AttributionConfig config;
    config.appToken = AdjustTokenAndroid;
    config.environment = sdk::ServiceEnvironment::Production;
    config.allowSuppressLogLevel = true;
    config.logLevel = sdk::ServiceLogLevel::Info;
    config.sendInBackground = true;
    gameObject().world().CreateGameObject("Adjust");
    Services().attribution->Start(config);
    engine::Debug::Log("Adjust Initialized");
}

void SDKManager::AdjustPurchaseInitialize() {
    sdk::PurchaseVerificationConfig config;
    config.appToken = AdjustPurchaseTokenAndroid;
    config.environment = sdk::ServiceEnvironment::Production;
    if (isDebug) {
        config.environment = sdk::ServiceEnvironment::Sandbox;
        engine::Debug::Log("Sandbox Receipt Validation");
    }
    config.logLevel = sdk::ServiceLogLevel::Info;
    gameObject().world().CreateGameObject("AdjustPurchase");
    Services().purchaseVerification->Initialize(config);
    engine::Debug::Log("Adjust Purchase Initialized!");
}

SDKManagerAd* SDKManager::FindAd(const std::string& adName) {
    for (auto& ad : ads)
        if (ad.name == adName) return &ad;
    return nullptr;
}

void SDKManager::ShowAd(const std::string& adName, SDKManagerAd::Callback Hidden,
                        SDKManagerAd::Callback Clicked, SDKManagerAd::Callback ReceiveReward) {
    SDKManagerAd* ad = FindAd(adName);
    if (!ad) {
        engine::Debug::LogError("AD not found: " + adName);
        return;
    }
    if (isDebug) return;
    ad->Show(std::move(Hidden), std::move(Clicked), std::move(ReceiveReward));
}

bool SDKManager::IsAdReady(const std::string& adName) {
    SDKManagerAd* ad = FindAd(adName);
    if (!ad) {
        engine::Debug::LogError("AD not found: " + adName);
        return false;
    }
    return ad->IsReady();
}

void SDKManager::ShowBannerAd() {
    if (!isDebug) Services().ads->ShowBanner(banner_ID_Android);
}

void SDKManager::HideBannerAd() {
    Services().ads->HideBanner(banner_ID_Android);
}

void SDKManager::Vibrate() {
    engine::Haptics::Vibrate();
}

void SDKManager::DeletePlayerPrefs() {
    engine::PlayerPrefs::DeleteAll();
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

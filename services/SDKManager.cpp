// Service start-up, the ad front, level event reports and the review request.
//
// In this file, in order: the life cycle (Awake, Start); reminder dates and the reminders
// scheduled; tear-down and the service set; the start-up chain (ads, then the social,
// attribution and purchase-verification SDKs); the ad front and the banner; vibration and
// clearing the stored settings; level events; the review request.
#include "services/SDKManager.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Singleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/haptics/Haptics.h"
#include "services/desktop/DesktopServices.h"
#include "services/sdk/Analytics.h"
#include "services/sdk/Notifications.h"
#include "services/sdk/ReviewService.h"
#include "services/sdk/SdkComponents.h"
#include "services/sdk/StartupServices.h"

namespace services {

using sdk::ProgressionStatus;

// Brings the outside services up in stages and then passes ad, banner, level and review calls on
// to them. Awake claims the single instance, starts two analytics services and subscribes to the
// ad service's ready event; that event starts the remaining SDKs, the ad units and the optional
// banner. Start separately reports the game start and schedules reminders. Every back end is
// reached through one service set that is filled on first use. Service callbacks hold a weak copy
// of alive_, and Unhook ends that token before it unsubscribes, so a late callback finds it
// expired and does nothing.
SDKManager::~SDKManager() {
    Unhook();
}

void SDKManager::Awake() {
    // A duplicate (the scene was reloaded) leaves, running nothing before it goes.
    if (!engine::ClaimSingleton(instance, *this)) {
        // Start tests this flag, so the losing copy neither reports a game start nor touches the
        // reminders.
        duplicate_ = true;
        return;
    }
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
    ScheduleReminders();
}

// The format follows the C locale in force, and ParseDateText reads with the same one, so text
// stored under one locale may not parse under another. If the result did not fit the buffer,
// strftime would return 0 and the text would come back empty.
std::string SDKManager::DateText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[128];
    const std::size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
    return std::string(buf, n);
}

// Reads the text back as local time. The whole text must match, so trailing characters make it
// fail. On a parse failure out is left untouched.
bool SDKManager::ParseDateText(const std::string& text, std::time_t& out) {
    std::tm tm{};
    const char* end = strptime(text.c_str(), "%x %X", &tm);
    if (!end || *end != '\0') return false;
    // The text carries no daylight-saving mark, so mktime is told to work out from the date
    // whether it applies.
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    // mktime reports failure as -1, which makes the second before the epoch count as unreadable
    // too.
    return out != static_cast<std::time_t>(-1);
}

// Adds to the day of the month and lets mktime carry the excess: 30 January plus 3 becomes day 33,
// which is normalised to 2 February.
std::time_t SDKManager::PlusDays(std::time_t t, int days) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_mday += days;
    // localtime_r set this flag for the starting day. Left in place, it would shift the clock time
    // by an hour when a daylight-saving change lies between the two days.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Works like PlusDays but on the hour field: 20:00 plus 12 gives hour 32, which mktime turns into
// 08:00 on the next day.
std::time_t SDKManager::PlusHours(std::time_t t, int hours) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour += hours;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

sdk::Notification SDKManager::DayReminder(int day) const {
    sdk::Notification n;
    const std::string* titles[] = {&notificationTitleDay1, &notificationTitleDay3,
                                   &notificationTitleDay5, &notificationTitleDay7};
    const std::string* texts[] = {&notificationTextDay1, &notificationTextDay3,
                                  &notificationTextDay5, &notificationTextDay7};
    // Halving with integer division turns days 1, 3, 5 and 7 into indexes 0, 1, 2 and 3. A day of
    // 8 or more would read past both arrays, so a longer series needs new entries in each.
    n.title = *titles[day / 2];
    n.text = *texts[day / 2];
    n.smallIcon = "icon_s";
    n.largeIcon = "icon_l";
    // Counted from the present moment, so rebuilding a reminder always pushes it further out.
    n.fireTime = PlusDays(sdk::WallClockNow(), day);
    n.color = notificationColor;
    return n;
}

// Registers the channel before anything is sent on it, then handles the test reminder and the
// daily series independently. The daily part either leaves a recent series alone, moves an
// existing one or creates a new one.
void SDKManager::ScheduleReminders() {
    auto& service = *Services().notifications;
    service.RegisterChannel(
        {notifChannelId(), "Reminders", "For reminders about the game", "Default"});
    // Sent a minute ahead on every start while the flag is on. Its id is not kept, so it is never
    // moved later.
    if (testNotification) {
        sdk::Notification n;
        n.title = "Test Notification!";
        n.text = "This is a test notification...";
        n.smallIcon = "icon_s";
        n.largeIcon = "icon_l";
        n.fireTime = sdk::WallClockNow() + 60;
        n.color = notificationColor;
        service.SendNotification(n, notifChannelId());
    }
    if (!dailyNotification) return;
    constexpr int kDays[] = {1, 3, 5, 7};
    using engine::PlayerPrefs;
    // The day 1 entries stand for the whole series: their presence says it was scheduled before,
    // and their date decides whether it must move.
    if (PlayerPrefs::HasKey("ID_NOTIFICATION_DAY_1")) {
        std::time_t stored = 0;
        const bool readable =
            PlayerPrefs::HasKey("DATE_NOTIFICATION_DAY_1") &&
            ParseDateText(PlayerPrefs::GetString("DATE_NOTIFICATION_DAY_1"), stored);
        if (readable) {
            // A series made at 10:00 on Monday stores 10:00 on Tuesday for day 1. A start at 21:00
            // on Monday compares that with 09:00 on Tuesday and returns; a start at 23:00 compares
            // it with 11:00 on Tuesday and moves all four reminders.
            const std::time_t now = sdk::WallClockNow();
            // In the local calendar, like the day offsets the stored date was made with.
            if (stored >= PlusHours(now, 12)) return;  // scheduled recently: nothing to move
        } else {
            // Without a readable date the series could never be moved again.
            engine::Debug::LogWarning(
                "The reminder date could not be read; rescheduling the reminders");
        }
        for (int n : kDays) {
            const std::string suffix = std::to_string(n);
            sdk::Notification r = DayReminder(n);
            // Ids are checked day by day, so a day without a stored id is sent as new while the
            // others are updated in place. An update reuses the stored id, and only the date entry
            // is rewritten.
            if (PlayerPrefs::HasKey("ID_NOTIFICATION_DAY_" + suffix)) {
                service.UpdateScheduledNotification(
                    PlayerPrefs::GetInt("ID_NOTIFICATION_DAY_" + suffix), r, notifChannelId());
            } else {
                PlayerPrefs::SetInt("ID_NOTIFICATION_DAY_" + suffix,
                                    service.SendNotification(r, notifChannelId()));
            }
            PlayerPrefs::SetString("DATE_NOTIFICATION_DAY_" + suffix, DateText(r.fireTime));
        }
    } else {
        for (int n : kDays) {
            const std::string suffix = std::to_string(n);
            sdk::Notification r = DayReminder(n);
            PlayerPrefs::SetInt("ID_NOTIFICATION_DAY_" + suffix,
                                service.SendNotification(r, notifChannelId()));
            PlayerPrefs::SetString("DATE_NOTIFICATION_DAY_" + suffix, DateText(r.fireTime));
        }
    }
    // Reached only after the series was created or moved. The early returns above have written no
    // settings, so they have nothing to save.
    PlayerPrefs::Save();
}

void SDKManager::OnDestroy() {
    Unhook();
}

// Runs from both OnDestroy and the destructor. A second run finds the token gone, the ad
// subscriptions cleared and the ready subscription at zero, so it changes nothing.
void SDKManager::Unhook() {
    // Ended before the unsubscribing because an ad retry already queued cannot be unsubscribed; it
    // can only notice that the token has expired.
    alive_.reset();
    for (auto& ad : ads) ad.Shutdown();
    // Uses services_ directly, since going through Services() could build a whole desktop set
    // during tear-down.
    if (readySubscription_ && services_.ads) services_.ads->Unsubscribe(readySubscription_);
    readySubscription_ = 0;
}

sdk::ServiceSet& SDKManager::Services() {
    // Made on first use, so a report works even before (or without) Awake; a back end a
    // test left empty is filled with the desktop one.
    if (!services_.review || !services_.ads || !services_.notifications) {
        // Only empty slots are taken from this set, so a back end given through SetServices stays
        // in use.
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
        if (!services_.notifications) services_.notifications = d.notifications;
    }
    return services_;
}

void SDKManager::InitializeMAX() {
    auto& adsService = *Services().ads;
    // Subscribed first, so the event cannot be missed.
    std::weak_ptr<int> alive = alive_;
    // The token is captured weakly because a shared copy inside the callback would itself keep it
    // from expiring.
    readySubscription_ = adsService.SubscribeReady([this, alive] {
        if (!alive.expired()) OnSdkReady();
    });
    // The key and the user id are handed over before Initialize, so they are in place when the
    // service starts.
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
    // Each unit subscribes with its own address, so from here on the ads vector must not grow,
    // shrink or be reordered while those subscriptions exist.
    for (auto& ad : ads) ad.Initialize(services_.ads, alive_);
    if (autoLoadBanner) {
        services_.ads->CreateBanner(banner_ID_Android, "BottomCenter");
        services_.ads->SetBannerBackgroundColor(banner_ID_Android, engine::Color(0, 0, 0, 1));
        // Goes through the debug check in ShowBannerAd: with isDebug set the banner is created but
        // this call does not show it.
        ShowBannerAd();
    }
}

void SDKManager::Initialize() {
    FacebookInitialize();
    // A configured text is always present here, an empty one included.
    AdjustInitialize();
    AdjustPurchaseInitialize();
}

// An SDK that is already running is only activated again. Otherwise Init is called and the
// activation waits for InitCallbackFacebook, which checks whether the start really succeeded.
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
    // Game time stops while the SDK reports the game as not shown. Coming back sets the scale to
    // exactly 1, whatever it was before.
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
    engine::GameObject* sdkObject = gameObject().world().CreateGameObject("Adjust");
    sdkObject->AddComponent<sdk::AttributionSdk>()->service = Services().attribution;
    Services().attribution->Start(config);
    engine::Debug::Log("Adjust Initialized");
}

void SDKManager::AdjustPurchaseInitialize() {
    sdk::PurchaseVerificationConfig config;
    config.appToken = AdjustPurchaseTokenAndroid;
    config.environment = sdk::ServiceEnvironment::Production;
    // isDebug moves only the purchase checks to the sandbox; AdjustInitialize uses the production
    // environment either way.
    if (isDebug) {
        config.environment = sdk::ServiceEnvironment::Sandbox;
        engine::Debug::Log("Sandbox Receipt Validation");
    }
    config.logLevel = sdk::ServiceLogLevel::Info;
    engine::GameObject* sdkObject = gameObject().world().CreateGameObject("AdjustPurchase");
    sdkObject->AddComponent<sdk::PurchaseVerificationSdk>()->service =
        Services().purchaseVerification;
    Services().purchaseVerification->Initialize(config);
    engine::Debug::Log("Adjust Purchase Initialized!");
}

// Compares names exactly and returns the first match, so a second unit with the same name is never
// reached. The pointer leads into the ads vector and is valid only while that vector is unchanged.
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
    // Placed after the lookup, so an unknown name is still logged in debug mode. The callbacks are
    // dropped here without being stored or called, so a caller must not depend on hearing from
    // them.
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
    // The reminder ids and dates live in the same store, so the next start takes the first-time
    // branch of ScheduleReminders.
    engine::PlayerPrefs::DeleteAll();
}

// The level number goes out as it is passed in, so level 0 is reported as "Level_0".
void SDKManager::LevelStarted(int currentLevel, int tries) {
    engine::Debug::Log("LevelStarted Event!");
    auto& s = Services();
    s.progressionAnalytics->ProgressionEvent(ProgressionStatus::Started, "Level_Started",
                                             "Level_" + std::to_string(currentLevel));
    s.publisherAnalytics->LevelStart(currentLevel, tries);
}

// The review request runs as a coroutine, so this returns without waiting for its outcome. No
// record is kept that it was made, so completing level 2 again asks again.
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
    // Sent as a custom event with the level in its name and the tries as its value, unlike the
    // other level events, which carry a progression status.
    s.progressionAnalytics->CustomEvent("Level Restarted: " + std::to_string(currentLevel),
                                        static_cast<float>(tries));
    s.publisherAnalytics->LevelRestart(currentLevel, tries);
}

// The three analytics services get different forms of one event. For "revive", the design service
// receives "tolvi_revive" with the parameters, the publisher service "revive" with the parameters,
// and the progression service the bare name alone.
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

// Asks in two steps, first for the review information and then for the dialogue that uses it. Each
// run has its own client, held in the coroutine across both waits.
engine::Routine SDKManager::RequestReviewAndroid() {
    // The service may be swapped meanwhile; this request keeps the one it started with.
    std::shared_ptr<sdk::ReviewService> service = Services().review;
    std::unique_ptr<sdk::ReviewClient> client = service->CreateClient();

    std::shared_ptr<sdk::ReviewFlowRequest> request = client->RequestReviewFlow();
    co_await engine::WaitUntil(request->operation());
    // The error is read only once the operation has finished. A failed request ends here, because
    // the launch below needs the information that a successful one delivers.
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

// The services started once the ads are ready: the social SDK, the attribution SDK and its
// purchase-verification module. All fire-and-forget; only the social SDK calls back.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace services::sdk {

class SocialService {
  public:
    virtual ~SocialService() = default;
    virtual bool IsInitialized() = 0;
    // `onInitComplete` runs after initialisation, successful or not; `onVisibility` with
    // whether the game is shown.
    virtual void Init(std::function<void()> onInitComplete,
                      std::function<void(bool isGameShown)> onVisibility) = 0;
    virtual void ActivateApp() = 0;
};

enum class ServiceEnvironment { Production, Sandbox };
const char* ServiceEnvironmentName(ServiceEnvironment e);
enum class ServiceLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
const char* ServiceLogLevelName(ServiceLogLevel l);

struct AttributionConfig {
    std::string appToken;
    ServiceEnvironment environment = ServiceEnvironment::Production;
    bool allowSuppressLogLevel = false;
    ServiceLogLevel logLevel = ServiceLogLevel::Info;
    bool sendInBackground = false;
};

class AttributionService {
  public:
    virtual ~AttributionService() = default;
    // Needs the "Adjust" object with the SDK's component (AttributionSdk) in place.
    virtual void Start(const AttributionConfig& config) = 0;
    // The app went to the background and came back, reported by the SDK's component.
    virtual void OnPause() = 0;
    virtual void OnResume() = 0;
};

struct PurchaseVerificationConfig {
    std::string appToken;
    ServiceEnvironment environment = ServiceEnvironment::Production;
    ServiceLogLevel logLevel = ServiceLogLevel::Info;
};

class PurchaseVerificationService {
  public:
    virtual ~PurchaseVerificationService() = default;
    // Needs the "AdjustPurchase" object with the module's component (PurchaseVerificationSdk).
    virtual void Initialize(const PurchaseVerificationConfig& config) = 0;
};

// Desktop knobs of the social SDK, settings.json "socialService".
struct DesktopSocialSettings {
    bool alreadyInitialized = false;  // the SDK reports initialised before Init
    bool initFails = false;           // Init completes without initialising
    double hideAfter =
        -1;              // seconds of unscaled time after Init until it hides the game (< 0: never)
    double hideFor = 0;  // seconds until it shows the game again
};
DesktopSocialSettings ReadDesktopSocialSettings();
void CheckSocialServiceSettings();

// Desktop social SDK: records every call and callback; results on a later frame.
class DesktopSocialService final : public SocialService,
                                   public std::enable_shared_from_this<DesktopSocialService> {
  public:
    static constexpr const char* kService = "social";
    DesktopSocialService();
    explicit DesktopSocialService(DesktopSocialSettings s) : settings_(s) { Begin(); }
    bool IsInitialized() override;
    void Init(std::function<void()> onInitComplete,
              std::function<void(bool)> onVisibility) override;
    void ActivateApp() override;

  private:
    void Begin() { initialized_ = settings_.alreadyInitialized; }
    DesktopSocialSettings settings_;
    bool initialized_ = false;
};

// Desktop attribution and purchase verification: record the configuration and the start.
// An empty app token, or a missing SDK object, is refused with an error and recorded as
// not started.
class DesktopAttributionService final : public AttributionService {
  public:
    static constexpr const char* kService = "attribution";
    void Start(const AttributionConfig& config) override;
    void OnPause() override;
    void OnResume() override;
};

class DesktopPurchaseVerificationService final : public PurchaseVerificationService {
  public:
    static constexpr const char* kService = "purchaseVerification";
    void Initialize(const PurchaseVerificationConfig& config) override;
};

}  // namespace services::sdk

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

}  // namespace services::sdk

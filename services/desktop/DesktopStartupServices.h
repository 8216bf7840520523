// The desktop back ends of the services started once the ads are ready: the social SDK
// (with its knobs in settings.json), the attribution SDK and its purchase verification.
#pragma once

#include <functional>
#include <memory>

#include "services/sdk/StartupServices.h"

namespace services::sdk {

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

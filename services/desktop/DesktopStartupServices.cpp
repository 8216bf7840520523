// Desktop social, attribution and purchase-verification back ends.
#include "services/desktop/DesktopStartupServices.h"

#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/core/Settings.h"
#include "services/desktop/ServiceRecorder.h"
#include "services/sdk/MainThreadQueue.h"
#include "services/sdk/SdkComponents.h"

namespace services::sdk {

namespace {
constexpr const char* kSocialSection = "socialService";
}

DesktopSocialSettings ReadDesktopSocialSettings() {
    DesktopSocialSettings s;
    const auto& settings = engine::Settings::Get();
    auto section = settings.find(kSocialSection);
    if (section == settings.end()) return s;
    const std::string file = engine::Settings::FilePath();
    auto fail = [&](const std::string& path, const std::string& what) {
        throw std::runtime_error(file + ": $." + kSocialSection + path + ": " + what);
    };
    if (!section->is_object()) fail("", "expected an object");
    for (auto it = section->begin(); it != section->end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        if (k == "alreadyInitialized" || k == "initFails") {
            if (!v.is_boolean()) fail("." + k, "expected true or false");
            (k == "initFails" ? s.initFails : s.alreadyInitialized) = v.get<bool>();
        } else if (k == "hideAfter" || k == "hideFor") {
            if (!v.is_number()) fail("." + k, "expected seconds");
            (k == "hideAfter" ? s.hideAfter : s.hideFor) = v.get<double>();
            if (k == "hideFor" && s.hideFor < 0) fail("." + k, "expected seconds >= 0");
        } else {
            fail("." + k, "unknown key of the social service settings");
        }
    }
    return s;
}

void CheckSocialServiceSettings() {
    engine::Settings::DeclareKey(kSocialSection);
    ReadDesktopSocialSettings();
}

DesktopSocialService::DesktopSocialService() {
    try {
        settings_ = ReadDesktopSocialSettings();
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("Social service settings: ") + e.what());
    }
    Begin();
}

bool DesktopSocialService::IsInitialized() {
    ServiceRecorder::Record(kService, "IsInitialized", RecordJson{{"result", initialized_}});
    return initialized_;
}

void DesktopSocialService::Init(std::function<void()> onInitComplete,
                                std::function<void(bool)> onVisibility) {
    ServiceRecorder::Record(kService, "Init", {});
    std::weak_ptr<DesktopSocialService> self = weak_from_this();
    const bool fails = settings_.initFails;
    PostToMainThread(0, [self, fails, onInitComplete] {
        auto s = self.lock();
        if (!s) return;
        s->initialized_ = !fails;
        ServiceRecorder::Record(kService, "InitComplete", RecordJson{{"initialized", !fails}});
        if (onInitComplete) onInitComplete();
    });
    if (settings_.hideAfter < 0 || !onVisibility) return;
    auto visibility = [self, onVisibility](bool shown) {
        if (self.expired()) return;
        ServiceRecorder::Record(kService, "Visibility", RecordJson{{"isGameShown", shown}});
        onVisibility(shown);
    };
    PostToMainThread(settings_.hideAfter, [visibility] { visibility(false); });
    PostToMainThread(settings_.hideAfter + settings_.hideFor, [visibility] { visibility(true); });
}

void DesktopSocialService::ActivateApp() {
    ServiceRecorder::Record(kService, "ActivateApp", {});
}

void DesktopAttributionService::Start(const AttributionConfig& c) {
    const bool hasObject = HasAttributionObject();
    const bool started = !c.appToken.empty() && hasObject;
    ServiceRecorder::Record(kService, "Start",
                            RecordJson{{"appToken", c.appToken},
                                       {"environment", ServiceEnvironmentName(c.environment)},
                                       {"allowSuppressLogLevel", c.allowSuppressLogLevel},
                                       {"logLevel", ServiceLogLevelName(c.logLevel)},
                                       {"sendInBackground", c.sendInBackground},
                                       {"started", started}});
    if (c.appToken.empty()) engine::Debug::LogError("Attribution: an empty app token was refused");
    if (!hasObject)
        engine::Debug::LogError(std::string(AttributionSdk::kObjectName) + " was not found!");
}

void DesktopAttributionService::OnPause() {
    ServiceRecorder::Record(kService, "OnPause", {});
}

void DesktopAttributionService::OnResume() {
    ServiceRecorder::Record(kService, "OnResume", {});
}

void DesktopPurchaseVerificationService::Initialize(const PurchaseVerificationConfig& c) {
    const bool hasObject = HasPurchaseVerificationObject();
    const bool started = !c.appToken.empty() && hasObject;
    ServiceRecorder::Record(kService, "Initialize",
                            RecordJson{{"appToken", c.appToken},
                                       {"environment", ServiceEnvironmentName(c.environment)},
                                       {"logLevel", ServiceLogLevelName(c.logLevel)},
                                       {"started", started}});
    if (c.appToken.empty())
        engine::Debug::LogError("Purchase verification: an empty app token was refused");
    if (!hasObject)
        engine::Debug::LogError(std::string(PurchaseVerificationSdk::kObjectName) +
                                " was not found!");
}

}  // namespace services::sdk

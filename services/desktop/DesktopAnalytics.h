// The desktop back ends of the analytics services: each call is appended to analytics.jsonl.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "services/sdk/Analytics.h"

namespace services::sdk {

// Declares the desktop implementations of three analytics interfaces, none of which holds any
// instance state. Each class tags its records with its own kService, which keeps the services
// apart in the file they share.
class DesktopDesignAnalytics final : public DesignAnalytics {
  public:
    static constexpr const char* kService = "designAnalytics";
    void Initialize() override;
    void DesignEvent(const std::string& eventName, const EventParameters& customFields) override;
};

class DesktopProgressionAnalytics final : public ProgressionAnalytics {
  public:
    static constexpr const char* kService = "progressionAnalytics";
    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, const std::string& environment,
                          const std::string& stage) override;
    void CustomEvent(const std::string& eventName) override;
    // A separate overload, not a default value, so a missing value isn't recorded as 0.
    void CustomEvent(const std::string& eventName, float value) override;
};

class DesktopPublisherAnalytics final : public PublisherAnalytics {
  public:
    static constexpr const char* kService = "publisherAnalytics";
    void GameStart() override;
    // Default arguments follow the static type of the object: this one applies to calls made
    // through this class, while calls through the base use the base's declaration. Keep the two in
    // step.
    void LevelStart(int level, int attempt, const LevelEventExtras& extras = {}) override;
    void LevelComplete(int level, int attempt, const LevelEventExtras& extras = {}) override;
    void LevelFail(int level, int attempt, const LevelEventExtras& extras = {}) override;
    void LevelRestart(int level, int attempt, const LevelEventExtras& extras = {}) override;
    void LogEvent(const std::string& eventName, const EventParameters& parameters,
                  bool isUserAcquisitionEvent, const std::optional<EventParameters>& additionalData,
                  const std::vector<std::string>& services) override;
};

}  // namespace services::sdk

// The analytics services the game reports level events to, one interface per role:
// the design-event analytics, the progression analytics and the publisher's analytics kit.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/sdk/EventParameters.h"

namespace services::sdk {

// The first analytics service: design events with custom fields.
class DesignAnalytics {
  public:
    virtual ~DesignAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void DesignEvent(const std::string& eventName, const EventParameters& customFields) = 0;
};

enum class ProgressionStatus { Started, Completed, Failed };
const char* ProgressionStatusName(ProgressionStatus s);

// The second analytics service: progression events and custom events.
class ProgressionAnalytics {
  public:
    virtual ~ProgressionAnalytics() = default;
    virtual void Initialize() = 0;
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& environment,
                                  const std::string& stage) = 0;
    virtual void CustomEvent(const std::string& eventName) = 0;
    virtual void CustomEvent(const std::string& eventName, float value) = 0;
};

// The optional arguments of the publisher kit's level events; absent unless set.
struct LevelEventExtras {
    std::optional<int> score;
    std::optional<std::string> reward;
    std::optional<std::string> levelCollection1;
    std::optional<std::string> levelCollection2;
    std::optional<std::string> mission;
    // Held by pointer, so this header needs only the JSON declarations.
    std::shared_ptr<const EventParameters> additionalData;
    std::optional<bool> isTutorial;
};

// The publisher's analytics kit.
class PublisherAnalytics {
  public:
    virtual ~PublisherAnalytics() = default;
    virtual void GameStart() = 0;
    virtual void LevelStart(int level, int attempt, const LevelEventExtras& extras = {}) = 0;
    virtual void LevelComplete(int level, int attempt, const LevelEventExtras& extras = {}) = 0;
    virtual void LevelFail(int level, int attempt, const LevelEventExtras& extras = {}) = 0;
    virtual void LevelRestart(int level, int attempt, const LevelEventExtras& extras = {}) = 0;
    // `services` restricts the event to some of the kit's services; empty sends it to all.
    virtual void LogEvent(const std::string& eventName, const EventParameters& parameters,
                          bool isUserAcquisitionEvent,
                          const std::optional<EventParameters>& additionalData,
                          const std::vector<std::string>& services) = 0;
};

}  // namespace services::sdk

// Desktop analytics back ends: they record what would have been sent.
#include "services/desktop/DesktopAnalytics.h"

#include <nlohmann/json.hpp>

#include "services/desktop/ServiceRecorder.h"

namespace services::sdk {

namespace {

// Turns analytics calls into JSON records of their arguments and hands them to ServiceRecorder
// under the name of the service called. Small helpers settle how missing data looks: an absent
// optional becomes null, while a null parameter set becomes an empty object. The level events
// share one argument builder, so their records have the same keys. The classes keep no state and
// enforce no order of calls, so a record shows just what the caller passed.
template <class T>
RecordJson Optional(const std::optional<T>& v) {
    return v ? RecordJson(*v) : RecordJson(nullptr);
}
// The template above can't deduce its type from a shared pointer, so this overload covers extras
// held that way. A null pointer is recorded as null, otherwise the content is written, not the
// pointer.
RecordJson Optional(const std::shared_ptr<const EventParameters>& v) {
    return v ? RecordJson(*v) : RecordJson(nullptr);
}

// Level events name every optional argument, absent ones as null, so the record shows
// exactly what was left out.
RecordJson LevelArguments(int level, int attempt, const LevelEventExtras& e) {
    RecordJson a;
    a["level"] = level;
    a["attempt"] = attempt;
    a["score"] = Optional(e.score);
    a["reward"] = Optional(e.reward);
    a["levelCollection1"] = Optional(e.levelCollection1);
    a["levelCollection2"] = Optional(e.levelCollection2);
    a["mission"] = Optional(e.mission);
    a["additionalData"] = Optional(e.additionalData);
    a["isTutorial"] = Optional(e.isTutorial);
    return a;
}

// A null value means an event without parameters; it is written as {} so that readers find an
// object in that place. Other values pass through unchanged.
RecordJson Parameters(const EventParameters& p) {
    return p.is_null() ? RecordJson::object() : p;
}

}  // namespace

void DesktopDesignAnalytics::Initialize() {
    ServiceRecorder::Record(kService, "Initialize", {});
}

void DesktopDesignAnalytics::DesignEvent(const std::string& eventName,
                                         const EventParameters& customFields) {
    RecordJson a;
    a["eventName"] = eventName;
    a["customFields"] = Parameters(customFields);
    ServiceRecorder::Record(kService, "DesignEvent", std::move(a));
}

void DesktopProgressionAnalytics::Initialize() {
    ServiceRecorder::Record(kService, "Initialize", {});
}

void DesktopProgressionAnalytics::ProgressionEvent(ProgressionStatus status,
                                                   const std::string& environment,
                                                   const std::string& stage) {
    RecordJson a;
    // Stored by name, so the record stays readable without the enum's numbers.
    a["status"] = ProgressionStatusName(status);
    a["environment"] = environment;
    a["stage"] = stage;
    ServiceRecorder::Record(kService, "ProgressionEvent", std::move(a));
}

void DesktopProgressionAnalytics::CustomEvent(const std::string& eventName) {
    RecordJson a;
    a["eventName"] = eventName;
    ServiceRecorder::Record(kService, "CustomEvent", std::move(a));
}

void DesktopProgressionAnalytics::CustomEvent(const std::string& eventName, float value) {
    RecordJson a;
    a["eventName"] = eventName;
    // Only this overload writes "value", so an event sent with 0 can be told from one sent without
    // a value.
    a["value"] = value;
    ServiceRecorder::Record(kService, "CustomEvent", std::move(a));
}

void DesktopPublisherAnalytics::GameStart() {
    ServiceRecorder::Record(kService, "GameStart", {});
}

void DesktopPublisherAnalytics::LevelStart(int level, int attempt, const LevelEventExtras& e) {
    // With a level of 4, an attempt of 2 and only the score set, the record holds those three
    // values and null for the six other extras.
    ServiceRecorder::Record(kService, "LevelStart", LevelArguments(level, attempt, e));
}

void DesktopPublisherAnalytics::LevelComplete(int level, int attempt, const LevelEventExtras& e) {
    ServiceRecorder::Record(kService, "LevelComplete", LevelArguments(level, attempt, e));
}

void DesktopPublisherAnalytics::LevelFail(int level, int attempt, const LevelEventExtras& e) {
    ServiceRecorder::Record(kService, "LevelFail", LevelArguments(level, attempt, e));
}

void DesktopPublisherAnalytics::LevelRestart(int level, int attempt, const LevelEventExtras& e) {
    ServiceRecorder::Record(kService, "LevelRestart", LevelArguments(level, attempt, e));
}

void DesktopPublisherAnalytics::LogEvent(const std::string& eventName,
                                         const EventParameters& parameters,
                                         bool isUserAcquisitionEvent,
                                         const std::optional<EventParameters>& additionalData,
                                         const std::vector<std::string>& services) {
    RecordJson a;
    a["eventName"] = eventName;
    a["parameters"] = Parameters(parameters);
    a["isUserAcquisitionEvent"] = isUserAcquisitionEvent;
    // Absence is kept visible here, unlike for the parameters: a call with null parameters and no
    // additional data records {} for the first and null for the second.
    a["additionalData"] = Optional(additionalData);
    a["services"] = services;  // empty: every service of the kit
    ServiceRecorder::Record(kService, "LogEvent", std::move(a));
}

}  // namespace services::sdk

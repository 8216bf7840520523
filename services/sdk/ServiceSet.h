// The outside services the game talks to, gathered so one component can own them; the
// platform decides which back ends fill it (services/desktop/DesktopServices.h on desktop).
#pragma once

#include <memory>

namespace services::sdk {

// Declared only: code that calls a service includes that service's header.
class DesignAnalytics;
class ProgressionAnalytics;
class PublisherAnalytics;
class ReviewService;
class AdService;
class SocialService;
class AttributionService;
class PurchaseVerificationService;
class NotificationService;

struct ServiceSet {
    std::shared_ptr<DesignAnalytics> designAnalytics;
    std::shared_ptr<ProgressionAnalytics> progressionAnalytics;
    std::shared_ptr<PublisherAnalytics> publisherAnalytics;
    std::shared_ptr<ReviewService> review;
    std::shared_ptr<AdService> ads;
    std::shared_ptr<SocialService> social;
    std::shared_ptr<AttributionService> attribution;
    std::shared_ptr<PurchaseVerificationService> purchaseVerification;
    std::shared_ptr<NotificationService> notifications;
};

}  // namespace services::sdk

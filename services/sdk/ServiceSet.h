// The outside services the game talks to, gathered so one component can own them; the
// platform decides which back ends fill it (services/desktop/DesktopServices.h on desktop).
#pragma once

#include <memory>

#include "services/sdk/Ads.h"
#include "services/sdk/Analytics.h"
#include "services/sdk/Notifications.h"
#include "services/sdk/ReviewService.h"
#include "services/sdk/StartupServices.h"

namespace services::sdk {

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

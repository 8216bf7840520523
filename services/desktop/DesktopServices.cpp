// The desktop service set.
#include "services/desktop/DesktopServices.h"

#include <memory>

#include "services/desktop/DesktopAds.h"
#include "services/desktop/DesktopAnalytics.h"
#include "services/desktop/DesktopNotifications.h"
#include "services/desktop/DesktopReviewService.h"
#include "services/desktop/DesktopStartupServices.h"

namespace services::sdk {

ServiceSet CreateDesktopServices() {
    ServiceSet s;
    s.designAnalytics = std::make_shared<DesktopDesignAnalytics>();
    s.progressionAnalytics = std::make_shared<DesktopProgressionAnalytics>();
    s.publisherAnalytics = std::make_shared<DesktopPublisherAnalytics>();
    s.review = std::make_shared<DesktopReviewService>();
    s.ads = std::make_shared<DesktopAdService>();
    s.social = std::make_shared<DesktopSocialService>();
    s.attribution = std::make_shared<DesktopAttributionService>();
    s.purchaseVerification = std::make_shared<DesktopPurchaseVerificationService>();
    s.notifications = std::make_shared<DesktopNotificationService>();
    return s;
}

}  // namespace services::sdk

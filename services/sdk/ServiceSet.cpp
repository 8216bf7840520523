// Desktop service set.
#include "services/sdk/ServiceSet.h"

namespace services::sdk {

// Fills four of the pointers; ads, social, attribution, purchaseVerification and notifications
// stay null, so test or fill those before calling through them.
ServiceSet CreateDesktopServices() {
    ServiceSet s;
    s.designAnalytics = std::make_shared<DesktopDesignAnalytics>();
    s.progressionAnalytics = std::make_shared<DesktopProgressionAnalytics>();
    s.publisherAnalytics = std::make_shared<DesktopPublisherAnalytics>();
    s.review = std::make_shared<DesktopReviewService>();
    return s;
}

}  // namespace services::sdk

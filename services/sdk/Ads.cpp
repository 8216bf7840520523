// The names of the ad formats and events, as records and logs show them.
#include "services/sdk/Ads.h"

namespace services::sdk {

const char* AdFormatName(AdFormat f) {
    return f == AdFormat::Rewarded ? "Rewarded" : "Interstitial";
}

const char* AdEventName(AdEvent e) {
    switch (e) {
        case AdEvent::Loaded:
            return "Loaded";
        case AdEvent::LoadFailed:
            return "LoadFailed";
        case AdEvent::Clicked:
            return "Clicked";
        case AdEvent::Hidden:
            return "Hidden";
        case AdEvent::DisplayFailed:
            return "DisplayFailed";
        case AdEvent::ReceivedReward:
            return "ReceivedReward";
    }
    return "Unknown";
}

}  // namespace services::sdk

#pragma once
#include <string>

namespace Client {

// The ad placements of one platform, as issued by the ad mediation service.
struct AdUnitId {
  std::string rewardedAd;
  std::string banner;  // configured, but the game shows no banners
  std::string interstitial;
};

// The ad settings (a configuration asset, assets/config/AdConfig.json). The account key and
// the unit ids live only here: no code holds them and nothing logs them.
struct AdConfig {
  bool isActiveOnAndroid = false;
  bool isActiveOnIOS = false;
  std::string sdkKey;
  AdUnitId androidAdUnitId;
  AdUnitId iosAdUnitId;

  // The unit ids of the platform the game runs on. Desktop builds use the Android set:
  // their stand-in ads behave like the phone build the settings were made for.
  const AdUnitId& GetAdUnitId() const {
#if defined(__APPLE__)
    return iosAdUnitId;
#else
    return androidAdUnitId;
#endif
  }
  // Whether ads may be shown on this platform.
  bool GetCanShow() const {
#if defined(__APPLE__)
    return isActiveOnIOS;
#else
    return isActiveOnAndroid;
#endif
  }
};

}  // namespace Client

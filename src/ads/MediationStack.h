#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xol::AdMediator {

// Raised when a configuration value is not the JSON object its record expects.
class MediationJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One ad unit of a slot. Only the provider "AdMob" is served; type is for whoever keeps the
// configuration and is not read.
struct AdUnit {
  std::string provider;
  std::string type;
  std::string adUnitId;

  bool operator==(const AdUnit&) const = default;
};

// The configuration of one ad slot: its units in priority order and a minimum interval.
struct MediationStack {
  float intervalSeconds = 0;
  std::vector<AdUnit> adUnits;

  // Keys by field name; unknown keys ignored, absent ones left at their default. Throws
  // MediationJsonError for text that is not a JSON object or a value of the wrong type.
  static MediationStack fromJson(std::string_view json);
  // The same format, indented.
  std::string ToJson() const;
};

// The global ad settings. Only adMobAppId is used, and only for the log.
struct AdMediatorSettings {
  std::string adMobAppId;
  std::string secondNetworkAppId;
  std::string thirdNetworkAppId;

  // The reading rules of MediationStack::fromJson.
  static AdMediatorSettings fromJson(std::string_view json);
};

}  // namespace xol::AdMediator

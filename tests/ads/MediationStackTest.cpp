/*
 * Pins the JSON format of the mediation records: reading a stack, writing it back, and reading the
 * app settings. Reading forgives missing and unknown keys but is strict about shape and value
 * types, where it throws MediationJsonError. A written stack must compare equal once it is read
 * again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/MediationStack.h"

using xol::AdMediator::AdMediatorSettings;
using xol::AdMediator::AdUnit;
using xol::AdMediator::MediationJsonError;
using xol::AdMediator::MediationStack;

TEST(MediationStack, ReadsKeysByExactNameIgnoresUnknownOnesAndLeavesAbsentOnesAtDefault) {
  struct Case {
    const char* json;
    float interval;
    std::vector<AdUnit> units;
  };
  // Keys match by case: "IntervalSeconds" and "adunits" count as unknown, so that record keeps
  // interval 0 and no units. An empty unit object still yields a unit with three empty fields, and
  // a provider other than AdMob is kept.
  const Case cases[] = {
      {R"({"intervalSeconds": 120, "adUnits": [{"provider": "AdMob", "type": "interstitial", "adUnitId": "u-1"},
                                               {"provider": "Other", "adUnitId": "u-2"}]})",
       120, {{"AdMob", "interstitial", "u-1"}, {"Other", "", "u-2"}}},
      {R"({})", 0, {}},
      {R"({"intervalSeconds": 2.5})", 2.5f, {}},
      {R"({"IntervalSeconds": 9, "adunits": [{"provider": "AdMob"}], "extra": {"deep": [1, 2]}})", 0, {}},
      {R"({"adUnits": [{}, {"Provider": "AdMob", "adUnitId": "x", "more": true}]})", 0, {{"", "", ""}, {"", "", "x"}}},
      {R"({"adUnits": []})", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const MediationStack stack = MediationStack::fromJson(c.json);
    EXPECT_EQ(stack.intervalSeconds, c.interval);
    EXPECT_EQ(stack.adUnits, c.units);
  }
}

TEST(MediationStack, TextThatIsNotTheRecordIsAReadingErrorNotACrash) {
  // The bad inputs are broken or blank text, valid JSON that is not an object, and known keys
  // holding the wrong type. Null is not taken as an absent key, and 1e300 fails because it does
  // not fit a float.
  for (const char* json : {"", "   ", "{", "{\"adUnits\": [}", "[]", "42", "\"text\"", "null",
                           R"({"intervalSeconds": "30"})", R"({"intervalSeconds": null})", R"({"intervalSeconds": 1e300})",
                           R"({"adUnits": {}})", R"({"adUnits": ["AdMob"]})", R"({"adUnits": [{"adUnitId": 7}]})",
                           R"({"adUnits": [{"provider": ["AdMob"]}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW(MediationStack::fromJson(json), MediationJsonError);
  }
}

TEST(MediationStack, ToJsonWritesTheSameFormatIndentedAndReadsBack) {
  MediationStack stack;
  stack.intervalSeconds = 0.1f;
  stack.adUnits = {{"AdMob", "banner", "ca-unit/1"}, {"Else", "", "\"quoted\""}};
  const std::string text = stack.ToJson();
  EXPECT_EQ(text.substr(0, 6), "{\n    ");
  // 0.1f widened to a double would print as 0.10000000149011612; the comma in the searched text
  // rules such digits out.
  EXPECT_NE(text.find("\"intervalSeconds\": 0.1,"), std::string::npos) << text;

  const MediationStack back = MediationStack::fromJson(text);
  EXPECT_EQ(back.intervalSeconds, stack.intervalSeconds);
  EXPECT_EQ(back.adUnits, stack.adUnits);
  // A default stack still writes both keys. Comparing parsed values keeps spacing, and 0 against
  // 0.0, out of the check.
  EXPECT_EQ(nlohmann::json::parse(MediationStack{}.ToJson()), nlohmann::json::parse(R"({"intervalSeconds": 0, "adUnits": []})"));
}

TEST(AdMediatorSettings, ReadsTheAppIdAndFollowsTheSameRules) {
  EXPECT_EQ(AdMediatorSettings::fromJson(R"({"adMobAppId": "app~1", "other": 3})").adMobAppId, "app~1");
  EXPECT_EQ(AdMediatorSettings::fromJson("{}").adMobAppId, "");
  EXPECT_THROW(AdMediatorSettings::fromJson(R"({"adMobAppId": 5})"), MediationJsonError);
  EXPECT_THROW(AdMediatorSettings::fromJson("no json"), MediationJsonError);
  EXPECT_THROW(AdMediatorSettings::fromJson(R"(["adMobAppId"])"), MediationJsonError);
}

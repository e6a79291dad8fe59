/*
 * Turns the JSON of the ad configuration into records, and a stack back into JSON. Both fromJson
 * functions parse the text to an object first, then read it key by key through helpers that leave
 * a field at its default when the key is absent and throw MediationJsonError when its type is
 * wrong. The record name passed along only serves the error text.
 */
#include "ads/MediationStack.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace xol::AdMediator {

using Json = nlohmann::json;

namespace {

Json ParseObject(std::string_view text, std::string_view record) {
  Json value;
  try {
    value = Json::parse(text);
  } catch (const Json::parse_error& e) {
    throw MediationJsonError(std::string(record) + " is not valid JSON: " + e.what());
  }
  if (!value.is_object()) throw MediationJsonError(std::string(record) + " is not a JSON object");
  return value;
}

[[noreturn]] void WrongType(std::string_view record, std::string_view key, std::string_view expected) {
  throw MediationJsonError(std::string(record) + ": \"" + std::string(key) + "\" is not " + std::string(expected));
}

void ReadText(const Json& object, std::string_view record, const char* key, std::string& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_string()) WrongType(record, key, "a string");
  field = it->get<std::string>();
}

void ReadFloat(const Json& object, std::string_view record, const char* key, float& field) {
  const auto it = object.find(key);
  if (it == object.end()) return;
  if (!it->is_number()) WrongType(record, key, "a number");
  const double value = it->get<double>();
  // 1e39 is a valid double but exceeds the float maximum of about 3.4e38, and casting it would be
  // undefined; the negated test also catches a NaN.
  if (!(std::fabs(value) <= double{std::numeric_limits<float>::max()})) WrongType(record, key, "a 32-bit number");
  field = static_cast<float>(value);
}

// The float's shortest text read back as a double, so that 0.1f is written as 0.1.
double AsWritten(float value) {
  // Room enough for the shortest text of a float; widening 0.1f directly would give about
  // 0.100000001 and write those digits out.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  double back = 0;
  std::from_chars(buffer, end, back);
  return back;
}

}  // namespace

MediationStack MediationStack::fromJson(std::string_view json) {
  constexpr std::string_view RECORD = "Mediation stack";
  const Json object = ParseObject(json, RECORD);
  MediationStack stack;
  ReadFloat(object, RECORD, "intervalSeconds", stack.intervalSeconds);
  const auto units = object.find("adUnits");
  if (units == object.end()) return stack;
  if (!units->is_array()) WrongType(RECORD, "adUnits", "an array");
  for (const Json& entry : *units) {
    if (!entry.is_object()) WrongType(RECORD, "adUnits", "an array of objects");
    // The unit joins the list before its keys are read, so an entry {} yields a unit with three
    // empty texts. A later error discards the whole stack with it.
    AdUnit& unit = stack.adUnits.emplace_back();
    ReadText(entry, RECORD, "provider", unit.provider);
    ReadText(entry, RECORD, "type", unit.type);
    ReadText(entry, RECORD, "adUnitId", unit.adUnitId);
  }
  return stack;
}

std::string MediationStack::ToJson() const {
  // The ordered variant keeps keys in the order written here; the plain one would sort them.
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  for (const AdUnit& unit : adUnits)
    units.push_back({{"provider", unit.provider}, {"type", unit.type}, {"adUnitId", unit.adUnitId}});
  const nlohmann::ordered_json object = {{"intervalSeconds", AsWritten(intervalSeconds)}, {"adUnits", std::move(units)}};
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
  return object.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

AdMediatorSettings AdMediatorSettings::fromJson(std::string_view json) {
  constexpr std::string_view RECORD = "Ad mediator settings";
  const Json object = ParseObject(json, RECORD);
  AdMediatorSettings settings;
  ReadText(object, RECORD, "adMobAppId", settings.adMobAppId);
  ReadText(object, RECORD, "secondNetworkAppId", settings.secondNetworkAppId);
  ReadText(object, RECORD, "thirdNetworkAppId", settings.thirdNetworkAppId);
  return settings;
}

}  // namespace xol::AdMediator

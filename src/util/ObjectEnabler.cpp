/*
 * Reads a counter from the preference store when the component starts; while it is zero or less,
 * activates the object and stores the counter raised by one.
 */
#include "util/ObjectEnabler.h"

#include <exception>
#include <random>
#include <string_view>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

namespace xol::core {

namespace {
constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t RANDOM_NAME_LENGTH = 16;

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\n\r\f\v") == std::string_view::npos; }

std::string RandomName() {
  std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, LETTERS.size() - 1);
  std::string name;
  for (size_t i = 0; i < RANDOM_NAME_LENGTH; ++i) name += LETTERS[pick(generator)];
  return name;
}
}  // namespace

void ObjectEnabler::Start() {
  // A random key has no earlier count to find, so the object shows at each such start.
  if (IsBlank(propertyName)) propertyName = RandomName();
  try {
    runtime::PreferenceStore& prefs = _preferences;
    const int32_t visits = prefs.GetInt(propertyName, 0);
    if (visits <= 0 && objectToEnable) {
      // Activated before the write, so a store that throws in SetInt or Flush still leaves the
      // object shown.
      objectToEnable->SetActive(true);
      prefs.SetInt(propertyName, visits + 1);
      prefs.Flush();
    }
  } catch (const std::exception& e) {
    runtime::Log::Warning(std::string("First visit of ") + propertyName + " not counted: " + e.what());
  }
}

}  // namespace xol::core

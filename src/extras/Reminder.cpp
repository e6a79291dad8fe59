/*
 * Decides from a stored local time whether a reminder is due, and records showings. Awake asks
 * ShouldShow and then calls Show, and both write through StoreNow. FormatShowTime and
 * ParseShowTime must therefore change together, or stored times become unreadable.
 */
#include "extras/Reminder.h"

#include <cstdio>
#include <exception>

#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"

using namespace xol::core;

namespace xol::tolbar {

namespace {
constexpr std::string_view WHITE_SPACE = " \t\n\r\f\v";

// The result is a view into text, so the caller's string must outlive it.
std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(WHITE_SPACE);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(WHITE_SPACE) - first + 1);
}

// Digits at [at, at + count) as a number; -1 when any is not a digit.
int Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}
}  // namespace

std::string Reminder::FormatShowTime(const CivilTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.month, t.day, t.year, t.hour, t.minute, t.second);
  return text;
}

std::optional<CivilTime> Reminder::ParseShowTime(std::string_view text) {
  constexpr std::string_view FORM = "MM/dd/yyyy HH:mm:ss";
  // Checked first, because the fixed positions read below go up to index 18.
  if (text.size() != FORM.size()) return std::nullopt;
  for (size_t i : {2u, 5u})
    if (text[i] != '/') return std::nullopt;
  if (text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
  // The fields go in year first although the text starts with the month: "12/23/2026 10:06:17"
  // gives 2026, 12, 23, 10, 6, 17.
  const CivilTime t{Digits(text, 6, 4), Digits(text, 0, 2), Digits(text, 3, 2),
                    Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2)};
  if (!TicksFromCivil(t)) return std::nullopt;  // also any field that was not digits (-1)
  return t;
}

void Reminder::Awake() {
  if (showAtStart && ShouldShow()) Show();
}

bool Reminder::ShouldShow() {
  try {
    const std::string stored = _preferences.GetString(LAST_SHOW_TIME_KEY, "");
    const std::string_view text = Trimmed(stored);
    // Nothing stored means no showing yet, so the reminder is due at once.
    if (text.empty()) return true;
    const std::optional<CivilTime> last = ParseShowTime(text);
    if (!last) {
      runtime::Log::Error("The reminder's last showing \"" + std::string(text.substr(0, 40)) +
                          "\" is not a date and time of the form MM/dd/yyyy HH:mm:ss");
      // Counted as a showing now, so the schedule goes on readably instead of stopping for good.
      StoreNow();
      return false;
    }
    // ParseShowTime only returns times that TicksFromCivil accepts, so this dereference has a
    // value.
    const int64_t elapsed = WholeDaysBetween(*TicksFromCivil(*last), LocalNow().ticks);
    // With a period of 1, one whole day is not enough and two are.
    return elapsed > reminderPeriodDays;
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("The reminder's last showing could not be read: ") + e.what());
    return false;
  }
}

// Does not check the period itself; that is left to the caller. A failed write is logged and the
// object is still enabled.
void Reminder::Show() {
  try {
    StoreNow();
  } catch (const std::exception& e) {
    runtime::Log::Error(std::string("The reminder's showing could not be stored: ") + e.what());
  }
  if (objectToEnable) objectToEnable->SetActive(true);
}

void Reminder::StoreNow() {
  runtime::PreferenceStore& prefs = _preferences;
  prefs.SetString(LAST_SHOW_TIME_KEY, FormatShowTime(LocalNow().civil));
  prefs.Flush();
}

}  // namespace xol::tolbar

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Component.h"
#include "util/WallClock.h"

namespace runtime {
class GameObject;
class PreferenceStore;
}

namespace xol::tolbar {

// Shows objectToEnable at most once per reminderPeriodDays: due again once more than that many
// whole days have passed since the last showing.
//
// The last showing is stored as local date and time in one fixed form, "MM/dd/yyyy HH:mm:ss" with a
// 24-hour clock (e.g. "12/23/2026 10:06:17"), not in the device's culture: a culture that changes
// later would leave the stored text unreadable.
class Reminder : public runtime::Component {
 public:
  explicit Reminder(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  static constexpr std::string_view LAST_SHOW_TIME_KEY = "xol.tolbar.Reminder.lastShowTime";

  bool showAtStart = false;
  int32_t reminderPeriodDays = 1;
  runtime::GameObject* objectToEnable = nullptr;

  bool ShouldShow();
  // Records this showing and shows objectToEnable.
  void Show();

  static std::string FormatShowTime(const xol::core::CivilTime& time);
  // None for text that is not in the stored form or names no real date and time.
  static std::optional<xol::core::CivilTime> ParseShowTime(std::string_view text);

 protected:
  void Awake() override;

 private:
  void StoreNow();

  runtime::PreferenceStore& _preferences;
};

}  // namespace xol::tolbar

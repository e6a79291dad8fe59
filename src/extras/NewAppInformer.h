#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "extras/DataEntry.h"
#include "runtime/Component.h"
#include "runtime/Routine.h"

// Whether the notice server was asked in this run of the program. The program owns it, so that all
// the menus of one run share it.
struct NoticeCheck {
  bool alreadyChecked = false;
};

// Announces a newer version of the game published as another app. On one creation in ten it
// fetches <serverUrl>/<package identifier>.json from the notice server (at most once per run) and,
// when the notice names an app for this platform, shows the dialog: this component's own object,
// hidden (scaled to nothing) until then.
class NewAppInformer : public runtime::Component {
 public:
  static constexpr double CHECK_CHANCE = 0.1;
  static constexpr std::string_view DEBUG_NOTICE = "debug";

  // Set when a check starts: no second check in the same run.
  explicit NewAppInformer(NoticeCheck& check) : _check(check) {}

  // Base address of the notice server (a trailing "/" is dropped on creation); empty: no check.
  std::string serverUrl;
  std::optional<DataEntry> dataFromServer;
  // Fetches the test notice and allows the dialog on any platform.
  bool debugMode = false;
  // A uniform draw from [0, 1], both ends included; a check starts below CHECK_CHANCE.
  std::function<double()> random = UniformDraw;

  void ShowNewVersionDialog(const std::optional<DataEntry>& data);
  void InstallButtonClicked();
  void OpenLink();

  static double UniformDraw();

 protected:
  void Awake() override;

 private:
  runtime::Routine CheckForNewVersion();
  void Hide();

  NoticeCheck& _check;
};

#include "ads/ConsentDialogController.h"

#include <cstdlib>

#include "util/DialogDim.h"
#include "util/TransformScaler.h"
#include "runtime/GameObject.h"
#include "runtime/Log.h"
#include "runtime/PreferenceStore.h"
#include "runtime/World.h"

namespace xol {

using runtime::Log;

namespace {

// The receiver may be called on another thread, after the dialog has gone: it touches no dialog.
void LogTrackingStatus(int status) { Log::Info("Tracking status received: " + std::to_string(status)); }

}  // namespace

bool ConsentDialogController::Accepted() const { return _preferences.GetInt(CONSENT_KEY, 0) != 0; }

std::string ConsentDialogController::PrivacyPolicyUrlFrom(std::string_view given) {
  if (!given.empty()) return std::string(given);
  const char* fromEnvironment = std::getenv(PRIVACY_POLICY_URL_VARIABLE);
  return fromEnvironment ? fromEnvironment : "";
}

void ConsentDialogController::Start() {
  // An accepted key reads 1; anything not 0 counts as accepted.
  if (debugMode || (showOnStart && !Accepted())) StartRoutine("ShowDialogAfterAFrame", ShowDialogAfterAFrame());
}

runtime::Routine ConsentDialogController::ShowDialogAfterAFrame() {
  // A start's first frame would spend its time painting a notice that is still a dot: it grows in
  // from the next one.
  co_await runtime::NextFrame();
  ShowDialog();
}

void ConsentDialogController::ShowDialog() {
  if (auto* scaler = Object().GetComponent<TransformScaler>())
    scaler->Maximize();
  else
    Log::Warning("The consent dialog has no scaler to show it");
  if (auto* dim = Object().GetComponent<DialogDim>()) dim->Raise();
}

void ConsentDialogController::OnAccept() {
  _preferences.SetInt(CONSENT_KEY, 1);
  _preferences.Flush();
  if (auto* scaler = Object().GetComponent<TransformScaler>()) scaler->Minimize();

  if (GetWorld().GetPlatform().kind != runtime::PlatformKind::IOS) {
    Log::Info("Tracking status not checked: the platform is not iOS");
  } else if (trackingAuthorizationRequest) {
    trackingAuthorizationRequest(&LogTrackingStatus);
  } else {
    Log::Info("Tracking status not checked: no tracking authorization on this device");
  }
}

void ConsentDialogController::ShowDetails() {
  if (detailsLink.empty()) {
    Log::Warning("No privacy policy address is set");
    return;
  }
  GetWorld().GetPlatform().OpenURL(detailsLink);
}

void ConsentDialogController::AuthorizationTrackingReceived(int status) { LogTrackingStatus(status); }

}  // namespace xol

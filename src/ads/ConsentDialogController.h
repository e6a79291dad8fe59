#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/Component.h"
#include "runtime/Routine.h"

namespace runtime {
class PreferenceStore;
}

namespace xol {

// The consent notice, shown when its screen starts until the player accepts it. It sits on the
// dialog's panel, next to the TransformScaler that grows and shrinks it. Accepting only records
// that the notice was seen: what the ad networks are told does not depend on it.
class ConsentDialogController : public runtime::Component {
 public:
  explicit ConsentDialogController(runtime::PreferenceStore& preferences) : _preferences(preferences) {}

  static constexpr std::string_view CONSENT_KEY = "xol.user_consent_1";
  // Read when no privacy-policy address was set.
  static constexpr const char* PRIVACY_POLICY_URL_VARIABLE = "CARDGAME_PRIVACY_POLICY_URL";

  // The deployment's privacy-policy page; empty: none.
  std::string detailsLink;
  // Shown at every start, accepted or not.
  bool debugMode = false;
  bool showOnStart = true;

  // The deployment's privacy-policy page: given when not empty, else the environment's.
  static std::string PrivacyPolicyUrlFrom(std::string_view given);
  // On iOS: asks the platform's app-tracking authorisation and hands its status to the receiver.
  // Given by the screen's set-up where the platform has one; none: nothing is asked.
  using TrackingAuthorizationRequest = std::function<void(std::function<void(int)> receiver)>;
  TrackingAuthorizationRequest trackingAuthorizationRequest;

  void ShowDialog();
  void OnAccept();
  void ShowDetails();
  void AuthorizationTrackingReceived(int status);

 protected:
  void Start() override;

 private:
  runtime::Routine ShowDialogAfterAFrame();
  bool Accepted() const;

  runtime::PreferenceStore& _preferences;
};

}  // namespace xol

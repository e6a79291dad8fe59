/*
 * Awake sets its object active from the running platform's flag; with both flags at their default
 * of false it is hidden everywhere.
 */
#include "util/PlatformDependendEnabler.h"

#include "runtime/GameObject.h"
#include "runtime/World.h"

namespace xol::core {

void PlatformDependendEnabler::Awake() {
  switch (GetWorld().GetPlatform().kind) {
    case runtime::PlatformKind::Android:
      Object().SetActive(enableAndroid);
      break;
    case runtime::PlatformKind::IOS:
      Object().SetActive(enableIOS);
      break;
    default:
      Object().SetActive(false);
      break;
  }
}

}  // namespace xol::core

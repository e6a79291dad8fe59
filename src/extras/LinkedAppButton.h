#pragma once

#include <string>

#include "runtime/Component.h"

// A promotion button for another game of ours. Without a package it switches itself off when
// created, so it is never picked.
class LinkedAppButton : public runtime::Component {
 public:
  // The promoted game's Android package, as the screen's set-up names it.
  std::string androidPackage;
  // Its App Store id; kept with the button, not used to open anything.
  std::string iOSAppId;

  // Opens the Android store page of androidPackage.
  void OpenLink();

 protected:
  void Awake() override;
};

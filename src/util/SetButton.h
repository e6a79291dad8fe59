#pragma once

#include "runtime/Component.h"

namespace xol::core {

// Gives the button on its element the hover and pressed pictures named after the element:
// "menu_play_button" takes "Sprites/Buttons/@1x/menu_play_Hover" and ".../menu_play_Pressed".
class SetButton : public runtime::Component {
 protected:
  void Start() override;
};

}  // namespace xol::core

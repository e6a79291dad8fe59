#pragma once

#include <array>
#include <cstdint>

#include "runtime/Math.h"

// Five named colours of 8-bit components.
struct ColorSettings {
  struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
  };
  Color32 colorBackside;
  Color32 colorGreen;
  Color32 colorBlue;
  Color32 colorRed;
  Color32 colorYellow;

  // The five as float colours, in declaration order.
  std::array<runtime::Color, 5> Colors() const {
    auto f = [](Color32 c) {
      return runtime::Color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    };
    return {f(colorBackside), f(colorGreen), f(colorBlue), f(colorRed), f(colorYellow)};
  }
};

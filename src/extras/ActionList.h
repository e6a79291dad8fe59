#pragma once

#include <functional>
#include <vector>

// Calls set up with a screen (show an element, open a dialog); run in order.
using ActionList = std::vector<std::function<void()>>;

inline void RunActions(const ActionList& actions) {
  for (const auto& action : actions)
    if (action) action();
}

#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace runtime {

// Short spoken lines about what happens on the screen, for players who follow it with a screen
// reader. The platform decides where they go (a page's live region in a browser); without a sink
// they go nowhere.
class Announcer {
 public:
  static void Announce(std::string_view text);
  // Replaces the sink; an empty one drops the lines.
  static void SetSink(std::function<void(std::string_view)> sink);
  // Whether anything listens: without a sink there is nothing to tell.
  static bool Listening() { return static_cast<bool>(Sink()); }

 private:
  static std::function<void(std::string_view)>& Sink();
};

}  // namespace runtime

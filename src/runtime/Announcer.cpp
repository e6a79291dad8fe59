/*
 * Passes lines to one shared sink, a function-local static made on first use, and drops them while
 * it is empty.
 */
#include "runtime/Announcer.h"

namespace runtime {

std::function<void(std::string_view)>& Announcer::Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

void Announcer::Announce(std::string_view text) {
  if (Sink()) Sink()(text);
}

void Announcer::SetSink(std::function<void(std::string_view)> sink) { Sink() = std::move(sink); }

}  // namespace runtime

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/Routine.h"

namespace runtime {

class World;

struct HttpOptions {
  // Off for requests that must see a redirect answer themselves instead of its target.
  bool followRedirects = true;
  // A larger answer fails the request rather than filling the memory.
  size_t maxResponseBytes = 8 * 1024 * 1024;
};

// The state of one request. The HTTP layer fills it on the main thread, inside a frame, and sets
// done last; until then nothing else in it is meaningful.
struct HttpResponse {
  bool done = false;
  // The HTTP status of the final answer; 0 when no answer came.
  long status = 0;
  std::string body;
  // Empty on success. Otherwise what went wrong: the transport's message, or the answer's status
  // line ("HTTP/1.1 404 Not Found") for a status of 400 or higher.
  std::string error;

  bool Failed() const { return !error.empty(); }
};

// Starts a request that the world's frame loop drives. No request header of our own and no time
// limit are set.
std::shared_ptr<const HttpResponse> HttpGet(World& world, std::string url, HttpOptions options = {});
// The body goes out as it is, meant as UTF-8 text, with no content type of our own.
std::shared_ptr<const HttpResponse> HttpPut(World& world, std::string url, std::string body, HttpOptions options = {});

// co_await WaitForResponse(response): until the response is done.
WaitAwaiter WaitForResponse(std::shared_ptr<const HttpResponse> response);

// A query value percent-encoded: every byte but letters, digits and "-._~".
std::string EscapeQueryValue(std::string_view value);

}  // namespace runtime

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One request as the server's handler sees it, read whole and checked against the limits.
struct HttpRequest {
  std::string method;
  std::string path;  // the target before '?', as sent
  std::vector<std::pair<std::string, std::string>> query;  // decoded names and values, in order
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remoteAddress;

  // The value of a header (names compare without case), none when absent.
  std::optional<std::string_view> Header(std::string_view name) const;
  size_t ParamCount(std::string_view name) const;
  // The first value of a query parameter; empty when absent.
  std::string Param(std::string_view name) const;
};

// The handler's answer. refused, when set, is the reason for a refusal: it goes into the request's
// log line, so it names fields, never their values.
struct HttpAnswer {
  int status = 200;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string refused;

  static HttpAnswer Refusal(int status, std::string why);
  static HttpAnswer Json(std::string body);
};

// Splits "a=1&b=%20x" into decoded pairs; '+' stands for a space, as forms send it. A malformed
// escape is kept as it was written.
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query);

/*
 * Turns raw query text into decoded name-value pairs, looks up headers and parameters in a
 * request, and builds refusals and JSON answers. ParseQuery splits first and decodes each piece
 * afterwards; the lookups scan the lists in order, so with repeated names the first match wins.
 * Nothing here keeps state between calls.
 */
#include "HttpExchange.h"

#include <algorithm>
#include <cctype>

namespace {

// The size check comes first because std::equal reads b for the whole length of a; the casts keep
// tolower from undefined behaviour on negative chars.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pass, so decoded text is not decoded again: "%2541" gives "%41", not "A".
std::string Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// The view points into this request's headers, so it must not outlive them.
std::optional<std::string_view> HttpRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return std::string_view(v);
  return std::nullopt;
}

size_t HttpRequest::ParamCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(query.begin(), query.end(), [&](const auto& p) { return p.first == name; }));
}

std::string HttpRequest::Param(std::string_view name) const {
  for (const auto& [n, v] : query)
    if (n == name) return v;
  return {};
}

HttpAnswer HttpAnswer::Refusal(int status, std::string why) {
  HttpAnswer a;
  a.status = status;
  a.body = why + "\n";
  a.contentType = "text/plain";
  a.refused = std::move(why);
  return a;
}

HttpAnswer HttpAnswer::Json(std::string body) {
  HttpAnswer a;
  a.body = std::move(body);
  a.contentType = "application/json";
  return a;
}

// Separators are found before decoding, so "a=1%262" stays one pair, a with "1&2".
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> out;
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos)
      out.emplace_back(Decode(part), "");
    else
      out.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
  }
  return out;
}

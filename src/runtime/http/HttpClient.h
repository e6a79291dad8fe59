#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/http/Http.h"

namespace runtime {

struct HttpRequest {
  std::string method = "GET";  // GET or PUT
  std::string url;
  std::string body;  // sent with PUT
  HttpOptions options;
};

// Transfers run by libcurl's multi interface without blocking: Poll drives them a step and
// completes those that have ended. Whoever owns it decides on which thread; the World's frame loop
// polls its own one once per frame (see HttpGet).
class HttpClient {
 public:
  HttpClient();
  // Ends the transfers still running, as failed ones.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The request starts at the next Poll.
  std::shared_ptr<const HttpResponse> Start(HttpRequest request);
  void Poll();
  size_t Running() const { return transfers_.size() + pending_.size(); }
  // Ends every running transfer, each failed with this text.
  void CancelAll(std::string_view reason);

 private:
  struct Transfer;
  void StartPending();
  bool Begin(Transfer& transfer);
  void Finish(Transfer& transfer, int result);

  const struct CurlLibrary* curl_ = nullptr;
  void* multi_ = nullptr;
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::unique_ptr<Transfer>> pending_;
};

}  // namespace runtime

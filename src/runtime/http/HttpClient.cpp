#include "runtime/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace runtime {

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Redirect loops would otherwise run for ever, as there is no time limit.
constexpr long MAX_REDIRECTS = 30;

}  // namespace

struct HttpClient::Transfer {
  CURL* easy = nullptr;
  std::shared_ptr<HttpResponse> response = std::make_shared<HttpResponse>();
  std::string url;
  std::string upload;
  size_t uploaded = 0;
  std::string received;
  size_t maxBytes = 0;
  bool tooLarge = false;
  std::string statusLine;
  curl_slist* headers = nullptr;
  char errorText[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->received.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // curl ends the transfer with a write error
    }
    t->received.append(data, n);
    return n;
  }

  static size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = std::min(size * count, t->upload.size() - t->uploaded);
    std::memcpy(buffer, t->upload.data() + t->uploaded, n);
    t->uploaded += n;
    return n;
  }

  // A redirected upload starts its body again from the beginning.
  static int Seek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > t->upload.size()) return CURL_SEEKFUNC_FAIL;
    t->uploaded = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
  }

  // Keeps the last status line: redirects and interim answers come before the final one.
  static size_t Header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
      t->statusLine = line;
    }
    return n;
  }
};

HttpClient::HttpClient() {
  InitCurlOnce();
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  CancelAll("The HTTP client was shut down");
  if (multi_) curl_multi_cleanup(multi_);
}

std::shared_ptr<const HttpResponse> HttpClient::Start(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  Transfer& t = *transfer;
  t.url = std::move(request.url);
  t.maxBytes = request.options.maxResponseBytes;
  t.easy = multi_ ? curl_easy_init() : nullptr;
  if (!t.easy) {
    t.response->error = "Cannot start an HTTP request";
    t.response->done = true;
    return t.response;
  }
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::Header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  if (request.options.followRedirects) {
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  }
  if (request.method == "PUT") {
    // An upload rather than a custom method with post fields: that would add a form content type.
    t.upload = std::move(request.body);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::Read);
    curl_easy_setopt(e, CURLOPT_READDATA, &t);
    curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::Seek);
    curl_easy_setopt(e, CURLOPT_SEEKDATA, &t);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.upload.size()));
    // curl would ask for a go-ahead before the body, costing a round trip (or a second's wait with a
    // server that gives none) for a few hundred bytes.
    t.headers = curl_slist_append(nullptr, "Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  } else if (request.method != "GET") {
    t.response->error = "Unsupported HTTP method " + request.method;
    t.response->done = true;
    return t.response;
  }
  if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
    t.response->error = "Cannot start an HTTP request";
    t.response->done = true;
    return t.response;
  }
  std::shared_ptr<const HttpResponse> response = t.response;
  transfers_.emplace(e, std::move(transfer));
  return response;
}

void HttpClient::Poll() {
  if (transfers_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto it = transfers_.find(message->easy_handle);
    if (it == transfers_.end()) continue;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    curl_multi_remove_handle(multi_, transfer->easy);
    Finish(*transfer, static_cast<int>(message->data.result));
  }
}

void HttpClient::Finish(Transfer& t, int result) {
  HttpResponse& r = *t.response;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  r.body = std::move(t.received);
  const auto code = static_cast<CURLcode>(result);
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "The answer is larger than " + std::to_string(t.maxBytes) + " bytes";
  } else if (code != CURLE_OK) {
    r.error = t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(code));
  } else if (status >= 400) {
    r.error = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
  }
  r.done = true;
}

void HttpClient::CancelAll(std::string_view reason) {
  std::map<void*, std::unique_ptr<Transfer>> ending;
  ending.swap(transfers_);
  for (auto& [easy, transfer] : ending) {
    curl_multi_remove_handle(multi_, easy);
    transfer->response->error = std::string(reason);
    transfer->response->done = true;
  }
}

}  // namespace runtime

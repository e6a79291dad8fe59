/*
 * Runs GET and PUT requests side by side on libcurl's multi interface without blocking the caller.
 * Start only queues a Transfer in pending_; Poll hands queued ones to curl, moves them to
 * transfers_, lets them all advance and passes ended ones to Finish. Curl's callbacks run inside
 * Poll, and there are no locks, so all calls must come from one thread. The caller shares nothing
 * but the response, whose done flag is set last.
 */
#include "runtime/http/HttpClient.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "runtime/Log.h"
#include "runtime/http/CurlLibrary.h"

namespace runtime {

namespace {

// Redirect loops would otherwise run for ever, as there is no time limit.
constexpr long MAX_REDIRECTS = 30;

}  // namespace

// One request with all the memory curl points into: the callbacks' user pointer, the error buffer,
// the upload. It must not change its address once Begin has run, so it is held by unique_ptr and
// only the pointer moves between containers.
struct HttpClient::Transfer {
  const CurlLibrary* curl = nullptr;
  HttpRequest request;  // until it is started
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
    // The handle goes before the header list, since it refers to the list. A handle that was added
    // to multi_ must have been removed from it by now.
    if (easy) curl->easy_cleanup(easy);
    if (headers) curl->slist_free_all(headers);
  }

  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Counts what has really arrived, whatever length the server announced. With a limit of 100
    // and 90 received, a piece of 20 is refused, while one of 10 still fits.
    if (t->received.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // curl ends the transfer with a write error
    }
    t->received.append(data, n);
    return n;
  }

  static size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // Once everything is sent this gives 0, which tells curl that the body is over.
    const size_t n = std::min(size * count, t->upload.size() - t->uploaded);
    std::memcpy(buffer, t->upload.data() + t->uploaded, n);
    t->uploaded += n;
    return n;
  }

  // A redirected upload starts its body again from the beginning.
  static int Seek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    // Only positions counted from the start are supported. An offset equal to the size is allowed
    // and means nothing is left to send.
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
    // Curl ends the transfer if a callback reports fewer bytes than it was given, so lines of no
    // interest count as handled too.
    return n;
  }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
  // Cancelling comes first: it takes the running handles out of multi_, which must happen before
  // multi_ itself is cleaned up.
  CancelAll("The HTTP client was shut down");
  if (multi_) curl_->multi_cleanup(multi_);
}

// A request is only noted here; the next Poll starts it (and loads libcurl for the first one).
std::shared_ptr<const HttpResponse> HttpClient::Start(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  if (request.method != "GET" && request.method != "PUT") {
    // An unsupported method gives a response that is already done; nothing is queued.
    transfer->response->error = "Unsupported HTTP method " + request.method;
    transfer->response->done = true;
    return transfer->response;
  }
  transfer->request = std::move(request);
  // Taken before the transfer moves into the queue. Caller and transfer share this object, so the
  // answer reaches the caller even though the transfer is destroyed after finishing.
  std::shared_ptr<const HttpResponse> response = transfer->response;
  pending_.push_back(std::move(transfer));
  return response;
}

bool HttpClient::Begin(Transfer& t) {
  HttpRequest& request = t.request;
  // Set before the handle is made, because the destructor needs it to clean the handle up when a
  // later step fails.
  t.curl = curl_;
  t.url = std::move(request.url);
  t.maxBytes = request.options.maxResponseBytes;
  t.easy = curl_->easy_init();
  if (!t.easy) return false;
  CURL* e = t.easy;
  const CurlLibrary& c = *curl_;
  c.easy_setopt(e, CURLOPT_URL, t.url.c_str());
  // Keeps curl from using signals, which do not mix with a program that has several threads.
  c.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  c.easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
  c.easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
  c.easy_setopt(e, CURLOPT_WRITEDATA, &t);
  c.easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::Header);
  c.easy_setopt(e, CURLOPT_HEADERDATA, &t);
  // Lets curl refuse an answer that announces too large a size before its body is read; Write
  // covers those that announce none.
  c.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes));
  if (request.options.followRedirects) {
    c.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    c.easy_setopt(e, CURLOPT_MAXREDIRS, MAX_REDIRECTS);
  }
  if (request.method == "PUT") {
    // An upload rather than a custom method with post fields: that would add a form content type.
    t.upload = std::move(request.body);
    c.easy_setopt(e, CURLOPT_UPLOAD, 1L);
    c.easy_setopt(e, CURLOPT_READFUNCTION, &Transfer::Read);
    c.easy_setopt(e, CURLOPT_READDATA, &t);
    c.easy_setopt(e, CURLOPT_SEEKFUNCTION, &Transfer::Seek);
    c.easy_setopt(e, CURLOPT_SEEKDATA, &t);
    // With the size known, curl can send a Content-Length instead of a chunked body.
    c.easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(t.upload.size()));
    // curl would ask for a go-ahead before the body, costing a round trip (or a second's wait with a
    // server that gives none) for a few hundred bytes.
    t.headers = c.slist_append(nullptr, "Expect:");
    c.easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  }
  // This only registers the transfer; its network work begins with multi_perform, later in the
  // same Poll.
  return c.multi_add_handle(multi_, e) == CURLM_OK;
}

void HttpClient::StartPending() {
  if (pending_.empty()) return;
  std::vector<std::unique_ptr<Transfer>> starting;
  starting.swap(pending_);
  std::string error;
  if (!curl_) {
    curl_ = CurlLibrary::Get(error);
    if (curl_) multi_ = curl_->multi_init();
    if (!curl_) Log::Error(error);
  }
  for (auto& transfer : starting) {
    if (!curl_ || !multi_ || !Begin(*transfer)) {
      // Without the library the error is the loading message. The failed transfer is freed with
      // the local list, while its response lives on with the caller.
      transfer->response->error = curl_ ? "Cannot start an HTTP request" : error;
      transfer->response->done = true;
      continue;
    }
    CURL* easy = transfer->easy;
    // Keyed by the curl handle, which is what a message in Poll names.
    transfers_.emplace(easy, std::move(transfer));
  }
}

void HttpClient::Poll() {
  StartPending();
  // Also guards the calls below: a running transfer exists only once curl_ and multi_ are set.
  if (transfers_.empty()) return;
  int running = 0;
  // Does whatever can be done now and returns without waiting, so Poll has to be called again and
  // again for transfers to advance.
  curl_->multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* message = curl_->multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto it = transfers_.find(message->easy_handle);
    if (it == transfers_.end()) continue;
    // Out of the map, the transfer belongs to this pass of the loop and is destroyed, handle
    // included, at its end.
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    curl_->multi_remove_handle(multi_, transfer->easy);
    Finish(*transfer, static_cast<int>(message->data.result));
  }
}

void HttpClient::Finish(Transfer& t, int result) {
  HttpResponse& r = *t.response;
  long status = 0;
  // Stays 0 when no answer came, for instance when the connection failed.
  curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.status = status;
  r.body = std::move(t.received);
  const auto code = static_cast<CURLcode>(result);
  // Tested first, because a refusal by Write reaches curl as a mere write error, which would hide
  // the real reason.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    r.error = "The answer is larger than " + std::to_string(t.maxBytes) + " bytes";
  } else if (code != CURLE_OK) {
    // Curl's own text has the details but may be empty; the general text for the code then stands
    // in.
    r.error = t.errorText[0] ? std::string(t.errorText) : std::string(curl_->easy_strerror(code));
  } else if (status >= 400) {
    // To curl a 404 is a transfer that went well, so it is turned into an error here; the body
    // stays readable beside it.
    r.error = t.statusLine.empty() ? "HTTP status " + std::to_string(status) : t.statusLine;
  }
  r.done = true;
}

void HttpClient::CancelAll(std::string_view reason) {
  std::map<void*, std::unique_ptr<Transfer>> ending;
  ending.swap(transfers_);
  for (auto& [easy, transfer] : ending) {
    // Each handle leaves multi_ before its transfer is destroyed, which happens when the local map
    // goes at the end.
    curl_->multi_remove_handle(multi_, easy);
    transfer->response->error = std::string(reason);
    transfer->response->done = true;
  }
  std::vector<std::unique_ptr<Transfer>> waiting;
  // Queued requests have no curl handle yet, so marking their responses is enough.
  waiting.swap(pending_);
  for (auto& transfer : waiting) {
    transfer->response->error = std::string(reason);
    transfer->response->done = true;
  }
}

}  // namespace runtime

// The HTTP client of the browser build: the same interface as the desktop's, on the browser's
// fetch. Requests run in the page's own event loop; Poll collects those that have ended.
#include <emscripten.h>

#include <cstdlib>
#include <vector>

#include "runtime/Log.h"
#include "runtime/http/HttpClient.h"

namespace runtime {

namespace {

// Starts a fetch and gives its number; its outcome waits in the page until it is taken.
EM_JS(int, cardgame_fetch_start, (const char* method, const char* url, const char* body, int bodyLength, int follow),
      {
        const page = Module.cardgameFetches || (Module.cardgameFetches = {next: 1, all: new Map()});
        const id = page.next++;
        const entry = {done: false, status: 0, statusText: "", body: null, error: "", abort: new AbortController()};
        page.all.set(id, entry);
        const init = {method: UTF8ToString(method), redirect: follow ? "follow" : "manual", signal: entry.abort.signal,
                      cache: "no-store"};
        // The body as bytes: no content type of our own is added.
        if (bodyLength >= 0) init.body = HEAPU8.slice(body, body + bodyLength);
        fetch(UTF8ToString(url), init)
            .then(function(response) {
              // Kept before the body is read, so a body that fails to arrive still leaves the
              // status in the entry.
              entry.status = response.status;
              entry.statusText = response.statusText;
              // With redirect set to "manual" the browser hides the redirect behind a response of
              // status 0 with no readable body, so this error text is what marks the request as
              // failed.
              if (response.type === "opaqueredirect") {
                entry.error = "The answer is a redirect, which this request does not follow";
                return null;
              }
              return response.arrayBuffer();
            })
            .then(function(bytes) {
              // Null comes from the redirect branch above; the body then stays null and its length
              // is reported as 0.
              if (bytes) entry.body = new Uint8Array(bytes);
              entry.done = true;
            })
            .catch(function(e) {
              // A network failure, an abort and a body that breaks off all end here. done is set
              // here as well, otherwise Poll would never collect the request.
              entry.error = "The request failed: " + (e && e.message ? e.message : String(e));
              entry.done = true;
            });
        return id;
      });

// 1 once the fetch has ended.
EM_JS(int, cardgame_fetch_done, (int id), {
  const entry = Module.cardgameFetches.all.get(id);
  return entry && entry.done ? 1 : 0;
});

// Unlike the done check, this and the body functions expect the entry to exist, so they must run
// before cardgame_fetch_forget.
EM_JS(int, cardgame_fetch_status, (int id), { return Module.cardgameFetches.all.get(id).status; });

EM_JS(int, cardgame_fetch_body_length, (int id), {
  const entry = Module.cardgameFetches.all.get(id);
  return entry.body ? entry.body.length : 0;
});

// The buffer at out must already hold as many bytes as cardgame_fetch_body_length gives.
EM_JS(void, cardgame_fetch_copy_body, (int id, char* out), {
  const entry = Module.cardgameFetches.all.get(id);
  if (entry.body) HEAPU8.set(entry.body, out);
});

// A text of the page's: the error, else the status text. Freed by the caller.
EM_JS(char*, cardgame_fetch_text, (int id, int which), {
  const entry = Module.cardgameFetches.all.get(id);
  const text = which == 0 ? entry.error : entry.statusText;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});

// An aborted fetch may still reach its handlers after the entry has left the map; they hold the
// entry themselves, so they need no lookup. An unknown number is ignored.
EM_JS(void, cardgame_fetch_forget, (int id, int abort), {
  const entry = Module.cardgameFetches.all.get(id);
  if (!entry) return;
  if (abort && !entry.done) entry.abort.abort();
  Module.cardgameFetches.all.delete(id);
});

// Copies the page's text into a string and frees the buffer that the page allocated with _malloc.
std::string TakeText(int id, int which) {
  char* text = cardgame_fetch_text(id, which);
  std::string out = text ? text : "";
  std::free(text);
  return out;
}

// The page's numbers serve as keys of transfers_, whose key type is a pointer. They are only
// converted back by Id and never dereferenced.
void* Key(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int Id(void* key) { return static_cast<int>(reinterpret_cast<intptr_t>(key)); }

}  // namespace

// The response is shared with the caller, so it outlives the transfer that fills it.
struct HttpClient::Transfer {
  HttpRequest request;
  int id = 0;  // the page's number of its fetch
  std::shared_ptr<HttpResponse> response = std::make_shared<HttpResponse>();
};

HttpClient::HttpClient() = default;

// Without this, callers still holding a response would wait for a done that never comes.
HttpClient::~HttpClient() { CancelAll("The HTTP client was shut down"); }

std::shared_ptr<const HttpResponse> HttpClient::Start(HttpRequest request) {
  auto transfer = std::make_unique<Transfer>();
  // A refused method gives back a response that is already done, and nothing is queued for it.
  if (request.method != "GET" && request.method != "PUT") {
    transfer->response->error = "Unsupported HTTP method " + request.method;
    transfer->response->done = true;
    return transfer->response;
  }
  transfer->request = std::move(request);
  // Copied out first, because the next line moves the transfer away.
  std::shared_ptr<const HttpResponse> response = transfer->response;
  pending_.push_back(std::move(transfer));
  return response;
}

// A GET passes the length -1, which leaves the fetch without a body, while an empty PUT passes 0
// and still sends one. The strings need to live only for this call, as the page copies them before
// it returns.
bool HttpClient::Begin(Transfer& t) {
  const HttpRequest& r = t.request;
  const bool put = r.method == "PUT";
  t.id = cardgame_fetch_start(r.method.c_str(), r.url.c_str(), r.body.data(), put ? static_cast<int>(r.body.size()) : -1,
                              r.options.followRedirects ? 1 : 0);
  return t.id > 0;
}

void HttpClient::StartPending() {
  std::vector<std::unique_ptr<Transfer>> starting;
  starting.swap(pending_);
  for (auto& transfer : starting) {
    if (!Begin(*transfer)) {
      transfer->response->error = "Cannot start an HTTP request";
      transfer->response->done = true;
      continue;
    }
    void* key = Key(transfer->id);
    transfers_.emplace(key, std::move(transfer));
  }
}

void HttpClient::Poll() {
  StartPending();
  // The ended keys are gathered first, since erasing inside the loop over transfers_ would
  // invalidate its iterator.
  std::vector<void*> ended;
  for (auto& [key, transfer] : transfers_)
    if (cardgame_fetch_done(Id(key))) ended.push_back(key);
  for (void* key : ended) {
    auto it = transfers_.find(key);
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    transfers_.erase(it);
    Finish(*transfer, Id(key));
  }
}

// Reads all it needs from the page's entry before forgetting it, and sets done last, when the rest
// of the response is complete.
void HttpClient::Finish(Transfer& t, int id) {
  HttpResponse& r = *t.response;
  r.status = cardgame_fetch_status(id);
  const std::string error = TakeText(id, 0);
  const int length = cardgame_fetch_body_length(id);
  if (!error.empty()) {
    r.error = error;
  } else if (static_cast<size_t>(length) > t.request.options.maxResponseBytes) {
    // An answer of exactly the limit still passes. A larger one leaves the response's body empty.
    r.error = "The answer is larger than " + std::to_string(t.request.options.maxResponseBytes) + " bytes";
  } else {
    r.body.resize(static_cast<size_t>(length));
    if (length > 0) cardgame_fetch_copy_body(id, r.body.data());
    // The body is kept for such a status too. With the status text "Not Found", 404 becomes "HTTP
    // status 404 Not Found"; without one it is just "HTTP status 404".
    if (r.status >= 400) {
      const std::string text = TakeText(id, 1);
      r.error = "HTTP status " + std::to_string(r.status) + (text.empty() ? "" : " " + text);
    }
  }
  cardgame_fetch_forget(id, 0);
  r.done = true;
}

// Covers both running fetches, which are aborted in the page, and queued requests, which have no
// fetch yet. Setting done lets a routine in WaitForResponse go on and find the error.
void HttpClient::CancelAll(std::string_view reason) {
  std::map<void*, std::unique_ptr<Transfer>> ending;
  ending.swap(transfers_);
  for (auto& [key, transfer] : ending) {
    cardgame_fetch_forget(Id(key), 1);
    transfer->response->error = std::string(reason);
    transfer->response->done = true;
  }
  std::vector<std::unique_ptr<Transfer>> waiting;
  waiting.swap(pending_);
  for (auto& transfer : waiting) {
    transfer->response->error = std::string(reason);
    transfer->response->done = true;
  }
}

}  // namespace runtime

#include "runtime/http/Http.h"

#include <curl/curl.h>

#include <climits>

#include "runtime/World.h"
#include "runtime/http/HttpClient.h"

namespace runtime {

namespace {

// Drives the World's requests from the frame loop: polled in Update, so a routine waiting on an
// answer resumes in the same frame. It sits on a hidden object that survives screen changes.
class HttpPump : public Component {
 public:
  HttpPump() { current_ = this; }
  ~HttpPump() override {
    if (current_ == this) current_ = nullptr;
  }

  static HttpPump& ForCurrentWorld() {
    if (current_ && &current_->GetWorld() == &World::Current()) return *current_;
    GameObject& holder = World::Current().CreateObject("HttpRequests");
    holder.KeepAcrossScreens();
    return holder.AddComponent<HttpPump>();
  }

  HttpClient& Client() { return client_; }

 protected:
  void Update() override {
    client_.Poll();
    // A backend that sleeps while nothing moves would otherwise notice an answer late.
    if (client_.Running() > 0) GetWorld().RequestFrames();
  }
  void OnDestroy() override {
    client_.CancelAll("The request was cancelled: the game is ending");
    if (current_ == this) current_ = nullptr;
  }

 private:
  static inline HttpPump* current_ = nullptr;
  HttpClient client_;
};

std::shared_ptr<const HttpResponse> StartInWorld(HttpRequest request) {
  if (!World::Exists()) {
    auto failed = std::make_shared<HttpResponse>();
    failed->error = "No frame loop runs HTTP requests";
    failed->done = true;
    return failed;
  }
  return HttpPump::ForCurrentWorld().Client().Start(std::move(request));
}

}  // namespace

std::shared_ptr<const HttpResponse> HttpGet(std::string url, HttpOptions options) {
  HttpRequest request;
  request.url = std::move(url);
  request.options = options;
  return StartInWorld(std::move(request));
}

std::shared_ptr<const HttpResponse> HttpPut(std::string url, std::string body, HttpOptions options) {
  HttpRequest request;
  request.method = "PUT";
  request.url = std::move(url);
  request.body = std::move(body);
  request.options = options;
  return StartInWorld(std::move(request));
}

WaitAwaiter WaitForResponse(std::shared_ptr<const HttpResponse> response) {
  return WaitUntil([response = std::move(response)] { return !response || response->done; });
}

std::string EscapeQueryValue(std::string_view value) {
  if (value.empty()) return {};
  if (value.size() > static_cast<size_t>(INT_MAX)) return {};
  // Since libcurl 7.82 the handle argument is unused.
  char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
  if (!escaped) return {};
  std::string out(escaped);
  curl_free(escaped);
  return out;
}

}  // namespace runtime

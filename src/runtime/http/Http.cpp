#include "runtime/http/Http.h"


#include "runtime/World.h"
#include "runtime/http/HttpClient.h"

namespace runtime {

namespace {

// Drives the World's requests from the frame loop: polled in Update, so a routine waiting on an
// answer resumes in the same frame. It sits on a hidden object that survives screen changes.
class HttpPump : public Component {
 public:
  static constexpr const char* OBJECT_NAME = "HttpRequests";

  static HttpPump& For(World& world) {
    if (GameObject* holder = world.Find(OBJECT_NAME))
      if (auto* pump = holder->GetComponent<HttpPump>(); pump && !holder->IsDestroyed()) return *pump;
    GameObject& holder = world.CreateObject(OBJECT_NAME);
    holder.KeepAcrossScreens();
    return holder.AddComponent<HttpPump>();
  }

  HttpClient& Client() { return client_; }

 protected:
  void Update() override {
    // Requests of the first frame wait until it has been drawn: loading the network library and
    // connecting would otherwise delay the first picture.
    if (GetWorld().Time().frameCount < 2) {
      GetWorld().RequestFrames();
      return;
    }
    client_.Poll();
    // A backend that sleeps while nothing moves would otherwise notice an answer late.
    if (client_.Running() > 0) GetWorld().RequestFrames();
  }
  void OnDestroy() override { client_.CancelAll("The request was cancelled: the game is ending"); }

 private:
  HttpClient client_;
};

std::shared_ptr<const HttpResponse> StartInWorld(World& world, HttpRequest request) {
  return HttpPump::For(world).Client().Start(std::move(request));
}

}  // namespace

std::shared_ptr<const HttpResponse> HttpGet(World& world, std::string url, HttpOptions options) {
  HttpRequest request;
  request.url = std::move(url);
  request.options = options;
  return StartInWorld(world, std::move(request));
}

std::shared_ptr<const HttpResponse> HttpPut(World& world, std::string url, std::string body, HttpOptions options) {
  HttpRequest request;
  request.method = "PUT";
  request.url = std::move(url);
  request.body = std::move(body);
  request.options = options;
  return StartInWorld(world, std::move(request));
}

WaitAwaiter WaitForResponse(std::shared_ptr<const HttpResponse> response) {
  return WaitUntil([response = std::move(response)] { return !response || response->done; });
}

// By hand rather than libcurl's: the network library is loaded only when a request is made.
std::string EscapeQueryValue(std::string_view value) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (const char ch : value) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(HEX[c >> 4]);
      out.push_back(HEX[c & 15]);
    }
  }
  return out;
}

}  // namespace runtime

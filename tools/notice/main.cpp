// Serves new-version notices: GET /NAME.json answers the file NAME.json of a folder. For a maker
// who wants to try a notice before publishing it, and for the game's own scripted checks.
#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>

namespace {
httplib::Server* running = nullptr;

void Stop(int) {
  if (running) running->stop();
}
}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path folder;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      folder = argv[++i];
    } else if (a == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else {
      std::cerr << "usage: cardgame-notice-server --dir FOLDER [--port N]\n"
                   "Serves FOLDER/NAME.json at /NAME.json on 127.0.0.1; port 0 (the default) takes a free one.\n";
      return a == "--help" ? 0 : 2;
    }
  }
  if (folder.empty() || !std::filesystem::is_directory(folder)) {
    std::cerr << "cardgame-notice-server: --dir needs a folder\n";
    return 2;
  }
  httplib::Server server;
  // Names only: no path of the request reaches the file system beyond one file of the folder.
  const std::regex name("^/([A-Za-z0-9._-]+)\\.json$");
  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    std::smatch m;
    const std::string path = req.path;
    std::ifstream in;
    if (std::regex_match(path, m, name) && m[1].str().find("..") == std::string::npos)
      in.open(folder / (m[1].str() + ".json"), std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::ostringstream body;
    body << in.rdbuf();
    res.set_content(body.str(), "application/json");
  });
  const int bound = port > 0 ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
  if (bound <= 0) {
    std::cerr << "cardgame-notice-server: cannot listen on 127.0.0.1\n";
    return 1;
  }
  running = &server;
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  std::cout << "http://127.0.0.1:" << bound << std::endl;
  server.listen_after_bind();
  return 0;
}

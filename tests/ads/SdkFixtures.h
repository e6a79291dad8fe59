#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../runtime/RuntimeFixtures.h"
#include "ads/sdk/MobileAds.h"
#include "ads/sdk/TestAdNetwork.h"

// The local test network behind the SDK with no latency, and the log in memory. Pending events are
// dropped before the adapters of a test (its members, made after this) go.
class TestNetworkFixture : public ::testing::Test {
 protected:
  using Network = xol::AdMediator::sdk::TestAdNetwork;

  explicit TestNetworkFixture(Network::Settings settings = Instant()) {
    network = Network::Create(std::move(settings));
    xol::AdMediator::sdk::MobileAds::SetBackend(network);
  }
  ~TestNetworkFixture() override {
    network->Shutdown();
    xol::AdMediator::sdk::MobileAds::SetBackend(nullptr);
  }

  static Network::Settings Instant() {
    Network::Settings settings;
    settings.defaultLatencyMs = 0;
    return settings;
  }
  static Network::Settings WaitingForClose() {
    Network::Settings settings = Instant();
    settings.autoClose = false;
    return settings;
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const runtime::LogEntry& e : log.Entries()) lines.push_back(e.text);
    return lines;
  }

  LogCapture log;
  std::shared_ptr<Network> network;
};

// A unit id shows at most its last four characters: no stretch of five that holds a '/' (the
// part that makes it an id rather than a word) and never the whole id.
inline void ExpectUnitsMasked(const std::vector<std::string>& lines, const std::vector<std::string>& ids) {
  for (const std::string& line : lines) {
    for (const std::string& id : ids) {
      EXPECT_EQ(line.find(id), std::string::npos) << line;
      for (size_t i = 0; i + 5 <= id.size(); ++i) {
        const std::string stretch = id.substr(i, 5);
        if (stretch.find('/') == std::string::npos) continue;
        EXPECT_EQ(line.find(stretch), std::string::npos) << "'" << stretch << "' in: " << line;
      }
    }
  }
}

inline std::string MaskedId(const std::string& id) {
  return id.size() <= 4 ? id : std::string(id.size() - 4, '*') + id.substr(id.size() - 4);
}

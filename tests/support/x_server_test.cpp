// Test X servers started at the same moment, as the suite's window tests are when they run side
// by side: each gets a display of its own, never one another server answers on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_server.h"

namespace {

TEST(TestXServer, ServersStartedAtOnceEachHaveTheirOwnDisplay) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xdpyinfo", X_OK) != 0)
    GTEST_SKIP() << "Xvfb is not installed (scripts/setup-deps installs it)";
  // One process: every server begins its search at the same number.
  constexpr int kServers = 6;
  std::vector<std::unique_ptr<testing_support::XServer>> servers;
  for (int i = 0; i < kServers; ++i) servers.push_back(std::make_unique<testing_support::XServer>());
  std::vector<std::thread> starting;
  std::vector<char> started(kServers, 0);
  for (int i = 0; i < kServers; ++i)
    starting.emplace_back([&, i] { started[static_cast<std::size_t>(i)] = servers[static_cast<std::size_t>(i)]->Start(); });
  for (std::thread& t : starting) t.join();
  std::set<std::string> displays;
  for (int i = 0; i < kServers; ++i) {
    EXPECT_TRUE(started[static_cast<std::size_t>(i)]) << "server " << i;
    displays.insert(servers[static_cast<std::size_t>(i)]->Display());
  }
  EXPECT_EQ(displays.size(), static_cast<std::size_t>(kServers)) << "two servers on one display";
}

}  // namespace

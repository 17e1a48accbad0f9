/*
 * Checks server::loadConfigFile against real files written to the test's temp directory. A good
 * file must carry its values into the ServerConfig, while broken files and a missing one must be
 * refused with an error text that points at the trouble.
 */
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "server/ServerConfig.h"

namespace {

// The unnamed stream closes at the end of its statement, so the text is on disk before the path is
// returned. The process id keeps parallel runs apart; a repeated name overwrites the earlier file.
std::string writeTemp(const std::string& name, const std::string& text) {
  std::string path = ::testing::TempDir() + std::to_string(::getpid()) + "-" + name;
  std::ofstream(path) << text;
  return path;
}

}  // namespace

TEST(ServerConfig, FileSettingsApplyAndBadFilesAreRefusedClearly) {
  server::ServerConfig c;
  std::string error;
  ASSERT_TRUE(server::loadConfigFile(
      writeTemp("good.json", R"({"bind":"0.0.0.0","port":40000,"hosts":3,"usersPerHost":100})"), c, error))
      << error;
  EXPECT_EQ(c.bindAddress, "0.0.0.0");
  EXPECT_EQ(c.port, 40000);
  EXPECT_EQ(c.hostCount, 3);
  EXPECT_EQ(c.usersPerHost, 100);

  struct Case {
    const char* text;
    const char* mention;
  };
  for (const Case& k : {Case{R"({"prot":1})", "unknown key"}, Case{R"({"port":"x"})", "port"},
                        Case{R"([1,2])", "not a JSON object"}, Case{"{", "not a JSON object"},
                        Case{R"({"hosts":0})", "hosts"}, Case{R"({"peersPerHost":5000})", "peersPerHost"},
                        Case{R"({"port":65535,"hosts":2})", "65535"},
                        Case{R"({"pendingConnectTimeout":0})", "pendingConnectTimeout"},
                        Case{R"({"maxPendingPerAddress":0})", "maxPendingPerAddress"},
                        Case{R"({"peerQueueBytes":100})", "peerQueueBytes"}}) {
    // A fresh config and an emptied error for each case, so an earlier message cannot satisfy the
    // search.
    server::ServerConfig d;
    error.clear();
    EXPECT_FALSE(server::loadConfigFile(writeTemp("bad.json", k.text), d, error)) << k.text;
    EXPECT_NE(error.find(k.mention), std::string::npos) << error;
  }
  server::ServerConfig d;
  EXPECT_FALSE(server::loadConfigFile(::testing::TempDir() + "missing.json", d, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

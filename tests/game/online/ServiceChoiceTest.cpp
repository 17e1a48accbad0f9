// Which room service online play talks to: a HOST:PORT option or the stored setting, else
// the local one, started inside the game when nothing holds its port yet.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "platform/os/Log.h"

namespace {

using namespace onlinetest;
using platform::net::ServiceAddress;

TEST(ServiceChoice, AddressesAreHostColonPortOrTheLocalDefault) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
    bool localDefault;
  };
  const Case cases[] = {
      {"", true, "127.0.0.1", ServiceAddress::kDefaultPort, true},
      {"default", true, "127.0.0.1", ServiceAddress::kDefaultPort, true},
      {"192.0.2.7:5000", true, "192.0.2.7", 5000, false},
      {"game-host.lan:47777", true, "game-host.lan", 47777, false},
      {"localhost", false, "", 0, false},
      {":5000", false, "", 0, false},
      {"host:", false, "", 0, false},
      {"host:0", false, "", 0, false},
      {"host:65536", false, "", 0, false},
      {"host:50x", false, "", 0, false},
      {"host name:5000", false, "", 0, false},
      {"host;rm:5000", false, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ServiceAddress a;
    a.host = "unchanged";
    std::string error;
    ASSERT_EQ(ServiceAddress::parse(c.text, a, error), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(a.host, c.host);
    EXPECT_EQ(a.port, c.port);
    EXPECT_EQ(a.localDefault, c.localDefault);
  }
}

TEST(ServiceChoice, TheOptionWinsOverTheStoredSettingAndABadSettingFallsBackToTheLocalOne) {
  Phone p(1);
  namespace keys = league::keys;
  p.store().setString(keys::Server, "192.0.2.7:5000");
  EXPECT_EQ(app::chooseService(p.store(), "").text(), "192.0.2.7:5000");
  EXPECT_EQ(app::chooseService(p.store(), "192.0.2.8:6000").text(), "192.0.2.8:6000");
  p.store().setString(keys::Server, "no port here");
  platform::os::Log::clear();
  const auto fallback = app::chooseService(p.store(), "");
  EXPECT_TRUE(fallback.localDefault);
  EXPECT_TRUE(platform::os::Log::contains("using the local one"));
}

TEST(ServiceChoice, TwoGamesOnTheLocalDefaultMeetOnTheServiceTheFirstStarted) {
  std::uint16_t port = 0;
  {
    Service probe;  // a port that is free now
    port = probe.port();
  }
  Phone a(port), b(port);
  for (Phone* p : {&a, &b}) {
    ServiceAddress local;
    local.port = port;  // the local default, on a port of this test's own
    p->boot->network().setService(local);
  }
  a.openWindow("Japan", "4-4-2");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.client().inRoom(); }));
  b.openWindow("Italia", "4-4-2");
  ASSERT_TRUE(runUntil(
      {&a, &b}, [&] { return a.scene() == online::kFootballNet && b.scene() == online::kFootballNet; }));
  EXPECT_EQ(a.client().roomName(), b.client().roomName());
  // The first started the service inside its process; the second found the port held.
  EXPECT_TRUE(a.boot->network().runsLocalService());
  EXPECT_FALSE(b.boot->network().runsLocalService());
}

}  // namespace

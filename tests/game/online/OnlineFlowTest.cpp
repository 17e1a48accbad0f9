// Two phones in one process play the way into an online match over loopback, and each way
// out of the waiting window ends on the pre-match screen.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "platform/os/Log.h"

namespace {

using namespace onlinetest;
namespace keys = league::keys;

bool inRoomAlone(Phone& p) { return p.client().inRoom() && p.client().playerCount() == 1; }

std::string text(platform::core::GameObject* o) {
  auto* t = o ? o->getComponent<platform::ui::Text>() : nullptr;
  return t ? t->text : "";
}

TEST(OnlineFlow, TwoPlayersMeetExchangeLineupsAndSetUpTheMatch) {
  Service service;
  Phone a(service.port()), b(service.port());
  // b played offline before: its store holds that lineup at position 0.
  b.lineups().write({league::lineUp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2")});
  const std::vector<std::int32_t> aNums = {12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::vector<std::int32_t> bNums = {23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13};

  a.openWindow("Japan", "4-4-2", aNums);
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
  EXPECT_EQ(a.client().gameVersion(), "2.3");
  // The first user alone sees the waiting text.
  EXPECT_EQ(text(a.object("ChatBox")), online::OnlineManager::kWaitingText);
  EXPECT_EQ(text(a.object("Status")), "Waiting for a second player...");
  for (int i = 0; i < 20; ++i) a.frame();
  EXPECT_EQ(a.scene(), online::kSettingTeam);

  b.openWindow("Italia", "3-5-2", bNums);
  ASSERT_TRUE(runUntil({&a, &b}, [&] {
    return a.scene() == online::kFootballNet && b.scene() == online::kFootballNet &&
           a.networked().size() == 22 && b.networked().size() == 22 && a.lineups().read().size() == 2 &&
           b.lineups().read().size() == 2 && b.store().getString(keys::Local) == "Japan";
  }));
  // Let anything still travelling arrive: nothing may change the outcome afterwards.
  runUntil(
      {&a, &b}, [] { return false; }, 0.3);

  EXPECT_TRUE(a.client().isMaster());
  EXPECT_FALSE(b.client().isMaster());
  EXPECT_EQ(a.client().roomName(), b.client().roomName());
  const league::lineUp master(aNums, "Japan", "4-4-2"), other(bNums, "Italia", "3-5-2");
  for (Phone* p : {&a, &b}) {
    SCOPED_TRACE(p == &a ? "master" : "other");
    EXPECT_EQ(p->lineups().read(), (std::vector<league::lineUp>{master, other}));
    EXPECT_EQ(p->store().getString(keys::Local), "Japan");
    EXPECT_EQ(p->store().getString(keys::Visit), "Italia");
    // Each phone owns its own side; the copies belong to their creator.
    int mine = 0;
    for (auto* v : p->networked()) mine += v->isMine();
    // Eleven each: the ball is part of the scene on both phones (a room object of the master's).
    EXPECT_EQ(mine, 11);
    // The master's side in its 4-4-2 at negative z, the other's 3-5-2 mirrored.
    auto at = [&](const char* name) { return p->object(name)->transform().position(); };
    EXPECT_FLOAT_EQ(at("Player_Net_1").x, -26.0f);
    EXPECT_FLOAT_EQ(at("Player_Net_1").z, -40.5f);
    EXPECT_FLOAT_EQ(at("Oponent_Net_1").x, -15.0f);
    EXPECT_FLOAT_EQ(at("Oponent_Net_1").z, 40.5f);
    EXPECT_FLOAT_EQ(at("GoalKeeper_Net").z, -55.0f);
    EXPECT_FLOAT_EQ(at("GoalKeeper_Oponent_Net").z, 55.0f);
    EXPECT_NE(p->object("Ball"), nullptr);
  }
}

TEST(OnlineFlow, ThePlayControlStoresTheLineupAtPositionOneAndOpensTheWaitingWindow) {
  Service service;
  Phone a(service.port());
  const league::lineUp offline({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-5-1");
  a.lineups().write({offline});
  ASSERT_TRUE(a.engine().loadSceneNow(online::kSettingTeam));
  a.frame();
  // The screen opens on Brazil in 4-4-2, the board named after it.
  EXPECT_EQ(a.store().getString(keys::Local), "Brazil");
  EXPECT_EQ(a.store().getString(keys::Information), "4-4-2");
  ASSERT_NE(a.object("NationDropdown"), nullptr);
  ASSERT_NE(a.object("PlayOnline"), nullptr);
  EXPECT_FALSE(a.window()->gameObject().activeSelf());

  a.tap(*a.object("PlayOnline"));
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return a.window()->gameObject().activeSelf(); }, 2.0));
  auto list = a.lineups().read();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], offline);  // the offline lineup stays until the room decides
  EXPECT_EQ(list[1].name, "Brazil");
  EXPECT_EQ(list[1].tactic, "4-4-2");
  ASSERT_TRUE(list[1].playerNums.has_value());
  EXPECT_EQ(list[1].playerNums->size(), 11u);
  // The window connects at once and waits in a room of its own.
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
}

TEST(OnlineFlow, AnUnreachableServiceEndsOnThePreMatchScreenAfterTheTimeOut) {
  std::uint16_t unused = 0;
  {
    // A port that was free a moment ago: nothing answers there.
    Service probe;
    unused = probe.port();
  }
  Phone a(unused);
  a.boot->network().clientSettings().connectTimeout = 0.5;
  a.openWindow("Japan", "4-4-2");
  const int loads = a.loads;
  platform::os::Log::clear();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return a.loads > loads; }, 5.0));
  EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.45);
  EXPECT_EQ(a.scene(), online::kSettingTeam);
  EXPECT_TRUE(platform::os::Log::contains("failed to connect to 127.0.0.1:" + std::to_string(unused)));
}

TEST(OnlineFlow, CancelClosesTheWindowAndShowingItAgainConnectsAgain) {
  Service service;
  Phone a(service.port());
  a.openWindow("Japan", "4-4-2");
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
  a.tap(*a.windowControl("Cancel"));
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return !a.window()->gameObject().activeSelf(); }, 2.0));
  EXPECT_FALSE(a.client().isConnected());
  EXPECT_EQ(a.scene(), online::kSettingTeam);
  // The room is gone from the service once its only user left.
  runUntil(
      {&a}, [] { return false; }, 0.2);
  EXPECT_EQ(service.server->snapshot().rooms, 0u);

  a.window()->gameObject().setActive(true);
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
}

TEST(OnlineFlow, TheOtherLeavingWhileWaitingSendsTheFirstBackToThePreMatchScreen) {
  Service service;
  Phone a(service.port());
  a.openWindow("Japan", "4-4-2");
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
  const int loads = a.loads;

  // Another client comes into the room and goes again before a's next frame.
  platform::net::ClientSettings s;
  s.serverPort = service.port();
  platform::net::RoomClient other(s);
  other.setAutoJoinLobby(false);
  auto pumpOther = [&](platform::net::EventType until, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    platform::net::Event e;
    while (std::chrono::steady_clock::now() < end) {
      other.service();
      while (other.poll(e))
        if (e.type == until) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  ASSERT_TRUE(other.connect("2.3"));
  ASSERT_TRUE(pumpOther(platform::net::EventType::ConnectedToServer, 3));
  ASSERT_TRUE(other.joinRandomRoom());
  ASSERT_TRUE(pumpOther(platform::net::EventType::JoinedRoom, 3));
  ASSERT_EQ(other.roomName(), a.client().roomName());
  ASSERT_TRUE(other.leaveRoom());
  ASSERT_TRUE(pumpOther(platform::net::EventType::LeftRoom, 3));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  ASSERT_TRUE(runUntil(
      {&a}, [&] { return a.loads > loads; }, 3.0));
  EXPECT_EQ(a.scene(), online::kSettingTeam);
  // The own lineup stays at the master's position; nothing else was stored.
  for (const auto& l : a.lineups().read()) EXPECT_EQ(l.name, "Japan");
}

TEST(OnlineFlow, AThirdPlayerFindsARoomOfHisOwn) {
  Service service;
  Phone a(service.port()), b(service.port()), c(service.port());
  a.openWindow("Japan", "4-4-2");
  ASSERT_TRUE(runUntil({&a}, [&] { return inRoomAlone(a); }));
  b.openWindow("Italia", "4-4-2");
  ASSERT_TRUE(runUntil(
      {&a, &b}, [&] { return a.scene() == online::kFootballNet && b.scene() == online::kFootballNet; }));
  c.openWindow("Spain", "4-4-2");
  ASSERT_TRUE(runUntil({&a, &b, &c}, [&] { return inRoomAlone(c); }));
  EXPECT_NE(c.client().roomName(), a.client().roomName());
  EXPECT_EQ(a.client().playerCount(), 2);
  EXPECT_EQ(c.scene(), online::kSettingTeam);
}

}  // namespace

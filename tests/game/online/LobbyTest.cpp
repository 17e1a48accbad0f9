// The lobby and room creation screens, drawn through a scripted immediate-mode pass: a room
// created by name is listed, joining it follows the master into the match scene, a full
// room turns a third user away, and a taken name is refused.
#include <gtest/gtest.h>

#include "OnlineFixture.h"
#include "game/online/CreateRoom.h"
#include "game/online/Login.h"

namespace {

using namespace onlinetest;

bool sawLabelStarting(const ScriptedGui& g, const std::string& prefix) {
  for (const auto& l : g.labels)
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(Lobby, RoomsByNameFullRoomsAndTakenNames) {
  Service service;
  Phone a(service.port()), b(service.port()), c(service.port());
  ScriptedGui ga, gb, gc;
  a.gui = &ga;
  b.gui = &gb;
  c.gui = &gc;
  // The lineups the pre-match screen stored before the lobby was opened.
  const league::lineUp japan({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Japan", "4-4-2");
  const league::lineUp italia({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, "Italia", "3-5-2");
  a.lineups().addLineUp(japan, 1);
  b.lineups().addLineUp(league::lineUp({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Oman", "4-4-2"), 0);
  b.lineups().addLineUp(italia, 1);
  a.store().setString(league::keys::Information, "4-4-2");
  b.store().setString(league::keys::Information, "3-5-2");
  a.store().setString(league::keys::Local, "Japan");
  b.store().setString(league::keys::Local, "Italia");
  for (Phone* p : {&a, &b, &c}) p->engine().loadSceneNow(online::kLobbyScene);
  ASSERT_TRUE(runUntil({&a, &b, &c},
                       [&] { return a.client().inLobby() && b.client().inLobby() && c.client().inLobby(); }));
  EXPECT_EQ(a.client().gameVersion(), online::Login::kGameVersion);
  EXPECT_TRUE(ga.sawLabel(a.engine().scene()->findObjectOfType<online::Login>()->Label1));

  // a creates "final" on the room creation screen and goes into the match scene as master.
  ga.click("CreateRoom");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.scene() == online::kCreateRoomScene; }));
  a.frame();
  EXPECT_TRUE(sawLabelStarting(ga, "Room name: "));
  ga.type("Name room", "final");
  a.frame();
  ga.click("Join Room");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.scene() == online::kFootballNet; }));
  EXPECT_TRUE(a.client().isMaster());
  EXPECT_EQ(a.client().roomName(), "final");

  // b sees it in the list with its player count and follows the master's scene.
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return gb.sawLabel("final(1)"); }));
  EXPECT_TRUE(gb.sawLabel("1 rooms available:"));
  gb.click("Join");
  ASSERT_TRUE(runUntil({&a, &b}, [&] { return b.scene() == online::kFootballNet; }));
  EXPECT_EQ(b.client().roomName(), "final");
  EXPECT_FALSE(b.client().isMaster());
  // b gets the master's side and ball, made before he came; the lineups are exchanged from
  // the match scene.
  ASSERT_TRUE(runUntil({&a, &b}, [&] {
    return a.networked().size() == 22 && b.networked().size() == 22 && a.lineups().read().size() == 2 &&
           a.lineups().read()[1] == italia && b.lineups().read()[0] == japan;
  }));
  for (Phone* p : {&a, &b}) {
    SCOPED_TRACE(p == &a ? "master" : "other");
    EXPECT_EQ(p->lineups().read(), (std::vector<league::lineUp>{japan, italia}));
    EXPECT_EQ(p->store().getString(league::keys::Local), "Japan");
    EXPECT_EQ(p->store().getString(league::keys::Visit), "Italia");
    int mine = 0;
    for (auto* v : p->networked()) mine += v->isMine();
    // Eleven each: the ball is part of the scene on both phones (a room object of the master's).
    EXPECT_EQ(mine, 11);
  }

  // c is turned away: from the list when it still shows the room, by the service otherwise.
  runUntil(
      {&a, &b, &c}, [] { return false; }, 0.3);
  if (gc.sawLabel("final(2)")) {
    gc.click("Join");
    runUntil(
        {&a, &b, &c},
        [&] { return gc.sawLabel("Notification: Room was enough players. Please chose another room"); }, 1);
    EXPECT_TRUE(gc.sawLabel("Notification: Room was enough players. Please chose another room"));
  }
  ASSERT_TRUE(c.client().joinRoom("final"));
  ASSERT_TRUE(
      runUntil({&a, &b, &c}, [&] { return gc.sawLabel("Can't join room (full or unknown room name)."); }));
  EXPECT_FALSE(c.client().inRoom());
  EXPECT_EQ(a.client().playerCount(), 2);
  // The notification goes after 4 seconds.
  for (int i = 0; i < 260; ++i) c.frame();
  EXPECT_FALSE(gc.sawLabel("Can't join room (full or unknown room name)."));

  // A name in use is refused on the room creation screen, which stays.
  gc.click("CreateRoom");
  ASSERT_TRUE(runUntil({&c}, [&] { return c.scene() == online::kCreateRoomScene; }));
  c.frame();
  gc.type("Name room", "final");
  c.frame();
  gc.click("Join Room");
  ASSERT_TRUE(runUntil({&a, &b, &c}, [&] {
    return gc.sawLabel("Notification: Can't create room (room name already used).");
  }));
  EXPECT_EQ(c.scene(), online::kCreateRoomScene);
  EXPECT_FALSE(c.client().inRoom());
}

TEST(Lobby, AFailedConnectOffersToTryAgain) {
  std::uint16_t port = 0;
  {
    Service probe;  // a port where nothing listens once the probe is gone
    port = probe.port();
  }
  Phone a(port);
  a.boot->network().clientSettings().connectTimeout = 0.3;
  ScriptedGui g;
  a.gui = &g;
  a.engine().loadSceneNow(online::kLobbyScene);
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return g.sawLabel("Connection failed"); }, 3.0));
  EXPECT_TRUE(g.sawLabel("Not connected. Check internet connection"));
  // The service comes up; trying again connects and lists the rooms.
  auto service = server::startEmbeddedServer(port);
  ASSERT_NE(service, nullptr);
  g.click("Try Again");
  ASSERT_TRUE(runUntil(
      {&a}, [&] { return a.client().inLobby(); }, 3.0));
  a.frame();
  EXPECT_FALSE(g.sawLabel("Connection failed"));
  EXPECT_EQ(a.scene(), online::kLobbyScene);
}

TEST(Lobby, TheRoomCreationScreenWithoutAConnectionGoesBack) {
  Service service;
  Phone a(service.port());
  a.engine().loadSceneNow(online::kCreateRoomScene);
  a.frame();
  a.frame();
  EXPECT_EQ(a.scene(), online::kSettingTeam);
}

TEST(Lobby, TheDefaultRoomNameGetsANumberAndTheFieldHoldsTwentyCharacters) {
  Service service;
  Phone a(service.port());
  ScriptedGui g;
  a.gui = &g;
  a.engine().loadSceneNow(online::kLobbyScene);
  ASSERT_TRUE(runUntil({&a}, [&] { return a.client().isConnected(); }));
  g.click("CreateRoom");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.scene() == online::kCreateRoomScene; }));
  a.frame();
  auto* screen = a.engine().scene()->findObjectOfType<online::CreateRoom>();
  const std::string name = screen->roomName;
  ASSERT_EQ(name.rfind("myRoom", 0), 0u);
  const int n = std::stoi(name.substr(6));
  EXPECT_GE(n, 0);
  EXPECT_LT(n, 100);
  g.type("Name room", name + "abcdefghijklmnopqrstuvwxyz");
  a.frame();
  EXPECT_EQ(screen->roomName.size(), 20u);
  // Back leaves for the pre-match screen.
  g.click("Back");
  ASSERT_TRUE(runUntil({&a}, [&] { return a.scene() == online::kSettingTeam; }));
}

}  // namespace

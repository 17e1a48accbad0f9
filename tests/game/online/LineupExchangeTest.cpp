// The lineup exchange without a network: what each phone stores when it joins a room and
// when the other's record arrives, and what a malformed record leaves untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "TempFolder.h"
#include "game/league/SettingsKeys.h"
#include "game/league/lineUps.h"
#include "game/online/LineupExchange.h"
#include "platform/os/Log.h"
#include "platform/storage/KeyValueStore.h"

namespace {

using league::lineUp;
using league::lineUps;
using platform::net::Value;
namespace keys = league::keys;

// The stored lineups differ from the master's in nation and first number, so a stale entry left in
// the wrong place can't compare equal by chance.
const lineUp kOffline({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Viet Nam", "4-4-2");
const lineUp kStale({30, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Oman", "5-4-1");
const lineUp kMaster({12, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "Japan", "4-4-2");
const lineUp kOther({23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13}, "Italia", "3-5-2");

// One phone: its settings and lineup file, with the pre-match screen's play already pressed.
struct PhoneStore {
  // Declared first because the settings and the lineup file both live in this folder; members are
  // destroyed in reverse order, so the folder goes last.
  testutil::TempFolder dir;
  std::unique_ptr<platform::storage::KeyValueStore> settings =
      std::make_unique<platform::storage::KeyValueStore>(dir / "settings.db");
  lineUps store{dir / "lineUp.bin"};

  // Writes the older content first and then adds the phone's own lineup, as pressing play would on
  // a phone already used. With an empty list nothing is written beforehand, which covers a first
  // start. A lineup without a name is stored as an empty nation.
  PhoneStore(const std::vector<lineUp>& before, const lineUp& own) {
    if (!before.empty()) store.write(before);
    settings->setString(keys::Local, own.name.value_or(""));
    store.addLineUp(own, 1);
  }
};

// Calls the two halves of the exchange directly, with the arguments one phone would send handed to
// the other. Whatever each store held before, both must end with the master at index 0 and the
// other at index 1.
TEST(LineupExchange, BothPhonesEndWithTheMastersLineupFirstWhateverTheyHeldBefore) {
  platform::os::Log::setEcho(false);
  struct Case {
    const char* name;
    std::vector<lineUp> masterBefore, otherBefore;
    bool otherReceivesTwice;
  };
  const Case cases[] = {
      {"both stores empty", {}, {}, false},
      {"both played offline before", {kOffline}, {kOffline}, false},
      {"long stale lists", {kStale, kStale, kStale}, {kStale, kOffline, kStale}, false},
      {"empty and offline", {}, {kOffline}, false},
      {"the master's record reaches the other twice", {kOffline}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneStore m(c.masterBefore, kMaster), o(c.otherBefore, kOther);
    // Both join; each places its own lineup and sends that record.
    auto mine = online::placeOwnLineUp(m.store, true);
    // The flag tells whether this phone is the master, and so which side its own lineup takes. The
    // result may be empty, so both are asserted before they are dereferenced.
    auto theirs = online::placeOwnLineUp(o.store, false);
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(*mine, kMaster);
    EXPECT_EQ(*theirs, kOther);
    // Both records are built before either phone receives anything, so neither can be affected by
    // what arrives.
    const auto fromMaster = online::informationArgs(*mine), fromOther = online::informationArgs(*theirs);
    ASSERT_TRUE(online::receiveInformation(*o.settings, o.store, false, fromMaster));
    // A repeated record must leave the same result as a single one, without adding another entry.
    if (c.otherReceivesTwice) {
      ASSERT_TRUE(online::receiveInformation(*o.settings, o.store, false, fromMaster));
    }
    ASSERT_TRUE(online::receiveInformation(*m.settings, m.store, true, fromOther));

    for (PhoneStore* p : {&m, &o}) {
      SCOPED_TRACE(p == &m ? "master" : "other");
      // What the store held past the two sides stays.
      auto list = p->store.read();
      // The two sides fill at least two places and longer lists keep their length: nothing or one
      // entry before gives 2, three stale entries give 3.
      ASSERT_EQ(list.size(),
                std::max<std::size_t>(2, p == &m ? c.masterBefore.size() : c.otherBefore.size()));
      EXPECT_EQ(list[0], kMaster);
      EXPECT_EQ(list[1], kOther);
      // The master's nation plays at home on both phones.
      EXPECT_EQ(p->settings->getString(keys::Local), "Japan");
      EXPECT_EQ(p->settings->getString(keys::Visit), "Italia");
    }
  }
}

TEST(LineupExchange, AMalformedRecordIsRefusedAndChangesNothing) {
  platform::os::Log::setEcho(false);
  // One bad record and the label that names it when a check fails.
  struct Case {
    const char* name;
    std::vector<Value> args;
  };
  // The same numbers as kOther, which the exchange above accepts, so they are not what gets a row
  // refused.
  const std::string eleven = "23,22,21,20,19,18,17,16,15,14,13";
  // 11 + 22 = 33 numbers, each well formed, so this text can be refused only for its count.
  const std::string tooMany = eleven + ",1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22";
  const Case cases[] = {
      {"no arguments", {}},
      {"two arguments", {Value(std::string("Italia")), Value(std::string("3-5-2"))}},
      {"a number instead of a text",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(std::int32_t(7))}},
      {"a fourth argument",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(eleven), Value(eleven)}},
      {"an unknown formation", {Value(std::string("Italia")), Value(std::string("1-1-8")), Value(eleven)}},
      {"a nation with a path", {Value(std::string("../../etc")), Value(std::string("3-5-2")), Value(eleven)}},
      {"an empty nation", {Value(std::string()), Value(std::string("3-5-2")), Value(eleven)}},
      {"a control character", {Value(std::string("Ita\nlia")), Value(std::string("3-5-2")), Value(eleven)}},
      {"letters among the numbers",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(std::string("23,x,21"))}},
      {"an empty number",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(std::string("23,,21"))}},
      {"a trailing separator",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(eleven + ",")}},
      {"a number past 32 bits",
       {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(std::string("99999999999"))}},
      {"too many numbers", {Value(std::string("Italia")), Value(std::string("3-5-2")), Value(tooMany)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhoneStore m({kOffline}, kMaster);
    // The master's own lineup is placed first, so the store holds real content that a half-applied
    // record could damage. The snapshot is taken after it.
    online::placeOwnLineUp(m.store, true);
    const auto before = m.store.read();
    // Brazil appears in none of the records, so an overwritten visitor would be noticed; the home
    // nation is still Japan from the constructor.
    m.settings->setString(keys::Visit, "Brazil");
    EXPECT_FALSE(online::receiveInformation(*m.settings, m.store, true, c.args));
    EXPECT_EQ(m.store.read(), before);
    EXPECT_EQ(m.settings->getString(keys::Local), "Japan");
    EXPECT_EQ(m.settings->getString(keys::Visit), "Brazil");
  }
}

// Writing and parsing must agree, negative numbers included, while a space after the comma is
// refused.
TEST(LineupExchange, NumbersTravelAsCommaSeparatedText) {
  std::vector<std::int32_t> back;
  EXPECT_EQ(online::numbersText({1, -5, 40}), "1,-5,40");
  ASSERT_TRUE(online::parseNumbers("1,-5,40", back));
  EXPECT_EQ(back, (std::vector<std::int32_t>{1, -5, 40}));
  // Starts from a value the text doesn't contain: a parser that stored the leading 1 before
  // failing on the space, or cleared the list, would be caught.
  back = {9};
  EXPECT_FALSE(online::parseNumbers("1, 5", back));
  EXPECT_EQ(back, (std::vector<std::int32_t>{9}));  // untouched on failure
}

}  // namespace

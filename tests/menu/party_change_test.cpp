// Heroes joining and leaving the party: the order, the records that go with
// each hero, the walkers that gather on the old player character; and the
// lists of items and magic the menus show.
#include <gtest/gtest.h>

#include "game/events/PartyChange.h"
#include "game/menu/SaveGame.h"
#include "game/state/PartyLists.h"
#include "tests/menu/PartyWorld.h"

using namespace fieldtest;
using menutest::PartyWorld;

TEST(ChangeParty, OrderAndRecordsFollowTheHeroes) {
  struct Case {
    std::vector<uint8_t> party;
    uint32_t mask;
    int mode;
    std::vector<int> after;
  };
  const Case cases[] = {
      {{0, 1, 2}, 1u << 3, events::kPartyAdd, {0, 1, 2, 3}},
      {{2, 0, 1}, 0b1u, events::kPartyRemove, {2, 1}},
      {{2, 0}, 0b1011u, events::kPartyExactly, {0, 1, 3}},
      {{5}, 0b10100001u, events::kPartyAdd, {5, 0, 7}},
      {{3, 1}, 1u << 1, events::kPartyAdd, {3, 1}},              // already there
      {{4, 6}, 1u << 2, events::kPartyRemove, {4, 6}},           // not there
      {{0, 1}, 0x300u | 1u << 4, events::kPartyAdd, {0, 1, 4}},  // bits above 7 mean nobody
  };
  for (const Case& c : cases) {
    PartyWorld w(c.party);
    EXPECT_TRUE(events::ChangeParty(w.state, w.data, *w.field, c.mask, c.mode));
    EXPECT_EQ(w.Order(), c.after);
    EXPECT_TRUE(w.state.pagesDirty);
    EXPECT_EQ(w.field->WalkersListed(), static_cast<int>(c.after.size()));
    EXPECT_EQ(w.field->WalkersShown(), static_cast<int>(c.after.size()));
    EXPECT_EQ(w.state.party.BattleMemberCount(),
              std::min<int>(4, static_cast<int>(c.after.size())));
    // Members first in the new order, the others in hero order; each keeps
    // its own record.
    int lastOther = -1;
    for (size_t i = 0; i < 8; ++i) {
      const data::Battler& m = w.members[i];
      EXPECT_EQ(m.hp, 100 + m.heroNumber);
      if (i < c.after.size()) {
        EXPECT_EQ(m.heroNumber, c.after[i]);
      } else {
        EXPECT_GT(m.heroNumber, lastOther);
        lastOther = m.heroNumber;
      }
    }
  }
}

TEST(ChangeParty, NobodyLeftChangesNothing) {
  for (const auto& [mask, mode] : {std::pair{0b111u, events::kPartyRemove},
                                   std::pair{0u, events::kPartyExactly}, std::pair{0b111u, 9}}) {
    PartyWorld w({1, 0, 2});
    const auto members = w.members;
    EXPECT_FALSE(events::ChangeParty(w.state, w.data, *w.field, mask, mode));
    EXPECT_EQ(w.Order(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(w.members, members);
    EXPECT_FALSE(w.state.pagesDirty);
  }
}

TEST(ChangeParty, WalkersGatherOnTheOldPlayerCharacter) {
  PartyWorld w({0, 1});
  w.Step(1);
  w.Step(1);  // the leader at (7, 5) facing right, the follower behind
  field::MapCharacter& old = w.Leader();
  ASSERT_EQ(old.x, 7);
  old.speed = 4;
  // Mid-step: the newest move in the followers' trail is kept.
  w.field->StartStep(old, 2);
  w.field->FollowerQueue() = {2, 1, 1, -1, -1, -1, -1, -1};
  const field::MapCharacter before = old;
  ASSERT_TRUE(events::ChangeParty(w.state, w.data, *w.field, 0b1110u, events::kPartyExactly));
  EXPECT_EQ(w.Order(), (std::vector<int>{1, 2, 3}));
  const field::MapCharacter& first = w.Leader();
  EXPECT_EQ(&first, &w.field->HeroWalker(1));
  EXPECT_EQ(first.x, before.x);
  EXPECT_EQ(first.targetY, before.targetY);
  EXPECT_EQ(first.command, before.command);
  EXPECT_EQ(first.speed, 4);
  EXPECT_EQ(first.graphic, w.field->HeroWalker(1).graphic);
  for (int h : {2, 3}) {
    const field::MapCharacter& f = w.field->HeroWalker(h);
    EXPECT_EQ(f.x, 7);
    EXPECT_EQ(f.y, 5);
    EXPECT_EQ(f.targetX, 7);
    EXPECT_EQ(f.phase, 0);
    EXPECT_EQ(f.command, field::kNoCommand);
    EXPECT_EQ(f.facing, before.facing);
  }
  EXPECT_EQ(w.field->FollowerQueue(), (std::array<int, 8>{2, -1, -1, -1, -1, -1, -1, -1}));
  w.Passes(10);  // and walks on
}

TEST(ChangeParty, AJoiningHeroWalksWithItsOwnFigure) {
  struct Case {
    std::vector<uint8_t> party;
    uint32_t mask;
    int mode;
  };
  // Heroes joining behind the party, and a party made wholly of newcomers,
  // whose first member takes over the old player character's walker.
  for (const Case& c :
       {Case{{0, 1}, 0b11000u, events::kPartyAdd}, Case{{0, 1}, 0b1100u, events::kPartyExactly},
        Case{{5}, 0b10000001u, events::kPartyAdd}}) {
    PartyWorld w(c.party);
    ASSERT_TRUE(events::ChangeParty(w.state, w.data, *w.field, c.mask, c.mode));
    for (int i = 0; i < w.field->WalkersListed(); ++i) {
      const int hero = w.field->WalkerHero(i);
      EXPECT_EQ(w.field->Walker(i).graphic, 10 + hero) << "hero " << hero;
    }
    // and a save keeps the figures
    menu::SaveWorld link{w.state, w.data, *w.field};
    const data::SaveData save = menu::CaptureSave(link);
    for (int hero : w.Order())
      EXPECT_EQ(save.walkers[static_cast<size_t>(hero)].graphic, 10 + hero) << "hero " << hero;
  }
}

TEST(PartyLists, ItemsByFilter) {
  game::PartyRoster party;
  data::DatabaseTables tables;
  party.members[1].heroNumber = 3;
  struct Item {
    int number, kind, mask, count;
  };
  for (const Item i :
       {Item{2, 0, 1 << 3, 1}, Item{3, 0, 1 << 2, 4}, Item{5, 1, 1 << 3, 2}, Item{7, 6, 0, 3},
        Item{8, 5, 0, 1}, Item{9, 20, 0, 1}, Item{11, 0, 1 << 3, 0}}) {
    tables.items[static_cast<size_t>(i.number)].kind = static_cast<int16_t>(i.kind);
    tables.items[static_cast<size_t>(i.number)].equipMask = static_cast<int16_t>(i.mask);
    party.items[static_cast<size_t>(i.number)] = static_cast<int16_t>(i.count);
  }
  struct Case {
    int filter, member;
    std::vector<int> items;
  };
  for (const Case& c :
       {Case{game::kListAllItems, 0, {2, 3, 5, 7, 8, 9}}, Case{game::kListBattleItems, 0, {7, 9}},
        Case{0, 1, {2}}, Case{1, 1, {5}}, Case{0, 0, {}}, Case{4, 1, {}}}) {
    game::ListBuffer list;
    const int n = game::ListItems(party, tables, c.filter, c.member, list);
    EXPECT_EQ(std::vector<int>(list.entries.begin(), list.entries.begin() + n), c.items)
        << c.filter << " " << c.member;
  }
}

TEST(PartyLists, MagicTheMemberKnows) {
  game::PartyRoster party;
  data::DatabaseTables tables;
  party.members[0].heroNumber = 6;
  party.members[0].level = 5;
  auto& levels = party.magicLevels[6];
  levels[1] = 1;   // damage, known
  levels[4] = 5;   // restore, known at exactly the level
  levels[6] = 6;   // not yet
  levels[8] = 1;   // restore-all, granted in play
  levels[9] = -3;  // a stored 253: never
  tables.magic[1].kind = 0;
  tables.magic[4].kind = 11;
  tables.magic[6].kind = 11;
  tables.magic[8].kind = 12;
  tables.magic[9].kind = 11;
  game::ListBuffer list;
  int n = game::ListMagic(party, tables, false, 0, list);
  EXPECT_EQ(std::vector<int>(list.entries.begin(), list.entries.begin() + n),
            (std::vector<int>{1, 4, 8}));
  n = game::ListMagic(party, tables, true, 0, list);
  EXPECT_EQ(std::vector<int>(list.entries.begin(), list.entries.begin() + n),
            (std::vector<int>{4, 8}));
  EXPECT_EQ(game::ListMagic(party, tables, true, 9, list), 0);
}

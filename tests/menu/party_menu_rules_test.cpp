// The party menu's rules without a window: the order the player chooses and
// the walkers taking over the places, the equipment change with its lines,
// the status window's texts, the greying, and how a chosen item is used.
#include <gtest/gtest.h>

#include "game/battle/Actions.h"
#include "game/menu/Equipment.h"
#include "game/menu/MenuRules.h"
#include "game/menu/OrderChange.h"
#include "game/menu/StatusTexts.h"
#include "platform/Cp932.h"
#include "tests/menu/PartyWorld.h"

using namespace fieldtest;
using menutest::PartyWorld;

namespace {

// Menu texts come out in code page 932, while the literals in this file are UTF-8, so a text is
// converted before it is compared.
std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

}  // namespace

// CompleteOrder works on positions in the present party, not on hero numbers. In the third case 0
// is taken, the second 0 is a repeat, 5 and -1 lie outside 0 to 2, 1 is taken, and the unchosen 2
// is added at the end.
TEST(OrderChange, ChosenMembersFirstTheRestAfter) {
  struct Case {
    std::vector<int> chosen;
    int size;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{2, 0, 1}, 4, {2, 0, 1, 3}},  // members 3, 1, 2 of four: the fourth comes last
      {{1}, 2, {1, 0}},
      {{0, 0, 5, -1, 1}, 3, {0, 1, 2}},  // repeats and strangers are skipped
      {{}, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu::CompleteOrder(c.chosen, c.size), c.order);
}

// The chosen positions 2, 0, 1 are completed to 2, 0, 1, 3, which turns heroes 4, 1, 6, 2 into 6,
// 4, 1, 2. What belongs to a place (tile, target, step counter) must stay with the walker's index,
// while figure-bound state moves with the hero.
TEST(OrderChange, RecordsFollowAndWalkersKeepThePlaces) {
  PartyWorld w({4, 1, 6, 2});
  // Four walkers on four places, each with its own step state.
  const int places[4][2] = {{5, 5}, {4, 5}, {3, 5}, {3, 6}};
  // Each walker gets its own values, so a field carried over from the wrong walker shows up. Hero
  // 6 starts as walker 2 with speed 4 and facing 2, and hero 4 as walker 0 with speed 2 and facing
  // 0.
  for (int i = 0; i < 4; ++i) {
    field::MapCharacter& c = w.field->Walker(i);
    c.PlaceAt(places[i][0], places[i][1]);
    c.speedCounter = i;
    c.speed = 2 + i;
    c.movementType = i == 0 ? field::kMoveAutoWalk : field::kMovePlayer;
    c.facing = i;
  }
  const std::vector<int> order = menu::CompleteOrder(std::vector<int>{2, 0, 1}, 4);
  ASSERT_TRUE(menu::RewriteOrder(w.state.party, w.field.get(), order));
  EXPECT_EQ(w.Order(), (std::vector<int>{6, 4, 1, 2}));
  // All eight records are checked, so the four heroes outside the party must also still have their
  // own HP.
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(w.members[i].hp, 100 + w.members[i].heroNumber);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(w.members[i].heroNumber, w.order[i]);
  for (int i = 0; i < 4; ++i) {
    const field::MapCharacter& c = w.field->Walker(i);
    EXPECT_EQ(w.field->WalkerHero(i), w.Order()[static_cast<size_t>(i)]);
    EXPECT_EQ(c.x, places[i][0]);
    EXPECT_EQ(c.y, places[i][1]);
    EXPECT_EQ(c.targetX, places[i][0]);
    EXPECT_EQ(c.speedCounter, i);
  }
  // The new leader walks as the old one did; its facing stays its own.
  const field::MapCharacter& leader = w.Leader();
  // Addresses are compared: the leader has to be hero 6's own walker object, not the old leader's
  // object under a new number.
  EXPECT_EQ(&leader, &w.field->HeroWalker(6));
  EXPECT_EQ(leader.movementType, field::kMoveAutoWalk);
  // Hero 6 had speed 4 before the change, so 2 can only have come from the old leader.
  EXPECT_EQ(leader.speed, 2);
  EXPECT_EQ(leader.facing, 2);
  EXPECT_EQ(w.field->HeroWalker(4).speed, 2);  // a follower keeps its speed
  w.Passes(10);
}

// The three orders fail in different ways for a party of three: a repeated position, one too few,
// and position 3 outside 0 to 2. A refusal must come before the first write, as both the order and
// the records are compared afterwards.
TEST(OrderChange, NotAPermutationChangesNothing) {
  PartyWorld w({0, 1, 2});
  const auto before = w.members;
  for (const std::vector<int>& bad :
       {std::vector<int>{0, 0, 1}, std::vector<int>{0, 1}, std::vector<int>{0, 1, 3}}) {
    EXPECT_FALSE(menu::RewriteOrder(w.state.party, w.field.get(), bad));
    EXPECT_EQ(w.Order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w.members, before);
  }
}

namespace {

// A party of one, whose only member is hero 2 at position 0. The two numbers differ on purpose in
// use: members are indexed by position, equipment by hero number. An empty slot holds -1, because
// 0 would be an item number.
struct EquipWorld {
  game::PartyRoster party;
  data::DatabaseTables tables;
  data::SystemText texts;
  EquipWorld() {
    for (auto& e : party.equipment) e.fill(-1);
    party.partySize = 1;
    data::Battler& m = party.members[0];
    m.heroNumber = 2;
    m.name.Set("\x83\x41\x83\x8c\x83\x93");  // "アレン"
    m.strength = 5;
    m.vitality = 3;
    const struct {
      // The kind of each item equals the slot it is worn in: weapons 0, item 20 in slot 1, the
      // shield in slot 2 and the ring in slot 4.
      int n, kind, power;
    } items[] = {{10, 0, 8}, {11, 0, 4}, {12, 0, 8}, {20, 1, 4}, {22, 2, 3}, {24, 4, 10}};
    for (const auto& i : items) {
      tables.items[static_cast<size_t>(i.n)].kind = static_cast<int16_t>(i.kind);
      tables.items[static_cast<size_t>(i.n)].power = static_cast<int16_t>(i.power);
    }
    tables.items[22].name.Set("\x82\xab\x82\xcc\x82\xbd\x82\xc4");  // "きのたて"
  }
};

}  // namespace

TEST(Equipment, ItemsMoveBetweenBagAndSlot) {
  struct Case {
    const char* what;
    int slot, oldItem, item;
    int16_t carried, oldCarried;
    int before, after;  // the slot's stat
    const char* line;
  };
  // Attack 13 = 5 + 8 with item 10; defence 7 = 3 + 4 with item 20.
  const Case cases[] = {
      {"a weaker weapon", 0, 10, 11, 1, 0, 13, 9, "攻撃力が4 ポイント下がった\n"},
      {"the same power", 0, 10, 12, 2, 20, 13, 13, ""},
      {"a first shield", 2, -1, 22, 1, 0, 7, 10, "防御力が3ポイント上がった\n"},
      {"a ring in the empty other slot", 4, -1, 24, 1, 0, 0, 10,
       "魔法防御力が10ポイント上がった\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EquipWorld w;
    auto& eq = w.party.equipment[2];
    eq[0] = 10;
    eq[1] = 20;
    // Written after the two standard items, so that a case for slot 0 or 1 decides what is worn
    // there.
    eq[static_cast<size_t>(c.slot)] = static_cast<int8_t>(c.oldItem);
    // The stored stats must agree with the gear put on above, 5 + 8 and 3 + 4.
    w.party.members[0].attack = 13;
    w.party.members[0].defence = 7;
    w.party.items[static_cast<size_t>(c.item)] = c.carried;
    // An old item of -1 means the slot was empty and must not be used as an index into the bag.
    if (c.oldItem >= 0) w.party.items[static_cast<size_t>(c.oldItem)] = c.oldCarried;
    const menu::EquipmentChange change =
        menu::ChangeEquipment(w.party, w.tables, w.texts, 0, c.slot, c.item);
    ASSERT_TRUE(change.done);
    EXPECT_EQ(eq[static_cast<size_t>(c.slot)], c.item);
    EXPECT_EQ(w.party.items[static_cast<size_t>(c.item)], c.carried - 1);
    // The old item comes back even past the item cap of 20.
    if (c.oldItem >= 0) {
      EXPECT_EQ(w.party.items[static_cast<size_t>(c.oldItem)], c.oldCarried + 1);
    }
    EXPECT_EQ(change.before, c.before);
    EXPECT_EQ(change.after, c.after);
    EXPECT_EQ(Utf8(change.changeLine), c.line);
  }
}

TEST(Equipment, TheLastCarriedItemLeavesNoneAndTheMessageNamesIt) {
  EquipWorld w;
  w.party.equipment[2][2] = 22;  // a shield worn, another carried
  w.party.items[22] = 1;
  const menu::EquipmentChange change = menu::ChangeEquipment(w.party, w.tables, w.texts, 0, 2, 22);
  ASSERT_TRUE(change.done);
  EXPECT_EQ(w.party.items[22], 1);  // one went on, the worn one came back
  // A second world with the shield slot empty: nothing comes back, so the bag count goes from 1 to
  // 0.
  EquipWorld v;
  v.party.items[22] = 1;
  const menu::EquipmentChange first = menu::ChangeEquipment(v.party, v.tables, v.texts, 0, 2, 22);
  EXPECT_EQ(v.party.items[22], 0);
  EXPECT_EQ(Utf8(first.equippedText), "アレンはきのたてを装備した");
  // This world never stores a defence, so the value has to be worked out from vitality and the
  // worn gear.
  EXPECT_EQ(v.party.members[0].defence, 6);  // vitality 3 + the shield's 3
}

// Each row breaks one condition: nothing carried, position 1 in a party of one, slot 5, item 100,
// and position -1. Bag and equipment must both stay as they were.
TEST(Equipment, RefusedWithoutTheItemOrOutsideTheParty) {
  for (const auto& [member, slot, item, carried] :
       {std::tuple{0, 0, 10, 0}, std::tuple{1, 0, 10, 1}, std::tuple{0, 5, 10, 1},
        std::tuple{0, 0, 100, 1}, std::tuple{-1, 0, 10, 1}}) {
    EquipWorld w;
    // Item 100 is refused for its number, so no carried count is written for it.
    if (item < 100) w.party.items[static_cast<size_t>(item)] = static_cast<int16_t>(carried);
    const game::PartyRoster before = w.party;
    EXPECT_FALSE(menu::ChangeEquipment(w.party, w.tables, w.texts, member, slot, item).done);
    EXPECT_EQ(w.party.items, before.items);
    EXPECT_EQ(w.party.equipment, before.equipment);
  }
}

namespace {

// Keyed by field number; if two texts share a field, the later one wins. Reading a field that was
// not produced gives an empty string, so a missing text fails the comparison instead of stopping
// the test.
std::map<int, std::string> StatusFields(const game::PartyRoster& party, const game::GameData& data,
                                        int member) {
  std::map<int, std::string> out;
  for (const menu::PanelText& t : menu::StatusWindowTexts(party, data, member))
    out[t.field] = Utf8(t.text);
  return out;
}

}  // namespace

TEST(StatusWindow, NextLevelAndLabels) {
  struct Case {
    int level, experience;
    const char* next;
  };
  // Level 3 with 50 experience lacks 40, so its threshold is 90. Level 100 shows dashes, and
  // experience beyond the threshold gives 0, not a negative number.
  const Case cases[] = {{1, 0, "10"}, {3, 50, "40"}, {100, 999999, "-----"}, {2, 70, "0"}};
  for (const Case& c : cases) {
    data::Battler m;
    m.level = static_cast<int16_t>(c.level);
    m.experience = c.experience;
    EXPECT_EQ(menu::NextLevelText(m), c.next) << c.level << " " << c.experience;
  }

  game::GameData data;
  data.project.currency.Set("\x83\x53\x81\x5b\x83\x8b\x83\x68");  // "ゴールド"
  data.databases.items[10].name.Set("\x82\xc2\x82\xe9\x82\xac");  // "つるぎ"
  game::PartyRoster party;
  for (auto& e : party.equipment) e.fill(-1);
  party.partySize = 1;
  party.gold = 120;
  data::Battler& m = party.members[0];
  m.heroNumber = 1;
  m.level = 1;
  m.hp = 32;
  m.maxHp = 40;
  m.mp = 0;
  m.maxMp = 10;
  m.attack = 13;
  m.status = data::kStatusPoison;
  party.equipment[1][0] = 10;
  auto f = StatusFields(party, data, 0);
  EXPECT_EQ(f[22], "Level 1");
  EXPECT_EQ(f[13], "Hp:");
  // Joining the fields checks the value, the slash and the maximum in one comparison, and their
  // order with them.
  EXPECT_EQ(f[6] + f[16] + f[18], "32/40");
  EXPECT_EQ(f[7] + f[17] + f[19], "0/10");
  EXPECT_EQ(f[11], "経験値:");
  EXPECT_EQ(f[48], "ﾚﾍﾞﾙUPまで:");
  EXPECT_EQ(f[49], "10");
  EXPECT_EQ(f[50] + f[51], "攻撃力:13");
  EXPECT_EQ(f[24] + f[25] + f[26], "防御力:すばやさ:知力:");
  EXPECT_EQ(f[30] + f[31], "ゴールド:120");
  EXPECT_EQ(f[32] + f[36], "武器:つるぎ");
  EXPECT_EQ(f[45] + f[46], "鎧:---");
  EXPECT_EQ(f[35] + f[39], "その他:---");
  EXPECT_EQ(f[44], "毒");
  m.hp = 0;  // down whatever its bits say
  // The texts are built anew, since the map in f was filled before the HP changed. Poison is still
  // set in the status here, yet zero HP decides the text.
  EXPECT_EQ(StatusFields(party, data, 0)[44], "気絶");
}

TEST(MenuGreying, MainMenuAndSystemList) {
  constexpr uint32_t kOrder = 1u << menu::kMenuOrder;
  // A set bit greys an entry. Bit 3 is clear, so that entry stays open even while the others are
  // blocked.
  constexpr uint32_t kBusy = 0b10111u;  // items, magic, equipment, order
  struct Case {
    const char* what;
    menu::MenuConditions c;
    uint32_t main, system;
  };
  // The values are passed on by position, so the parameters must keep the order of the fields in
  // MenuConditions. The last one is true when saving is allowed.
  auto cond = [](int size, bool between, bool event, bool route, bool resume, bool save) {
    return menu::MenuConditions{size, between, event, route, resume, save};
  };
  // The busy cases use a party of three standing on a tile, so the order entry is not greyed for
  // size or position there. In the system list, bit 0 is set by a running player's route or by
  // forbidden saving, but not by an event.
  const Case cases[] = {
      {"a party of one", cond(1, false, false, false, false, true), kOrder, 0},
      {"a party of two", cond(2, false, false, false, false, true), 0, 0},
      {"between two tiles", cond(3, true, false, false, false, true), kOrder, 0},
      {"an event runs", cond(3, false, true, false, false, true), kBusy, 0},
      {"the player's route runs", cond(3, false, false, true, false, true), kBusy, 1},
      {"a script waits to resume", cond(3, false, false, false, true, true), kBusy, 0},
      {"saving forbidden", cond(3, false, false, false, false, false), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(menu::MainMenuDisabledMask(c.c), c.main);
    EXPECT_EQ(menu::SystemListDisabledMask(c.c), c.system);
  }
}

TEST(ItemUse, HowAChosenItemGoesOn) {
  data::DatabaseTables tables;
  // The place in this array becomes the magic number, and the cases below reach it as 18 + m.
  // Reordering the kinds would change what those rows test.
  const int kinds[] = {data::kMagicDamage,       data::kMagicLowerAgility, data::kMagicRaiseAttack,
                       data::kMagicRestoreHpAll, data::kMagicTeleport,     data::kMagicRestoreMp,
                       data::kMagicReturn};
  for (int i = 0; i < 7; ++i)
    tables.magic[static_cast<size_t>(i)].kind = static_cast<int16_t>(kinds[i]);
  using R = menu::ItemRoute;
  struct Case {
    int kind;  // item kind; 18 + m casts magic m
    R route;
    int target;
    bool mp;
  };
  const Case cases[] = {
      {data::kItemValuable, R::AtOnce, -1, false},  // used by the first able member, kept
      {data::kItemWeapon, R::AtOnce, -1, false},
      {data::kItemRestoreHp, R::Targets, -1, false},
      {data::kItemRestoreMp, R::Targets, -1, true},
      {data::kItemRaiseIntelligence, R::Targets, -1, true},
      {data::kItemRaiseLuck, R::Targets, -1, false},
      {18 + 0, R::BattleOnly, -1, false},
      {18 + 1, R::BattleOnly, -1, false},
      {18 + 2, R::Targets, -1, false},  // raising attack asks for a target on the field too
      {18 + 3, R::AtOnce, 0, false},
      {18 + 4, R::Towns, -1, false},
      {18 + 5, R::Targets, -1, true},
      {18 + 6, R::AtOnce, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    tables.items[1].kind = static_cast<int16_t>(c.kind);
    const menu::ItemPlan plan = menu::PlanItemUse(tables, 1);
    EXPECT_EQ(plan.route, c.route);
    // The target counts only for items used at once and the MP column only for those that ask for
    // a target; in other rows these values are fillers and are not compared.
    if (c.route == R::AtOnce) {
      EXPECT_EQ(plan.target, c.target);
    }
    if (c.route == R::Targets) {
      EXPECT_EQ(plan.mpColumn, c.mp);
    }
  }
}

TEST(ItemUse, FirstAbleMemberAndTowns) {
  game::PartyRoster party;
  party.partySize = 3;
  party.members[0].hp = 0;
  party.members[1].hp = 5;
  party.members[1].status = data::kStatusParalysis;
  party.members[2].hp = 5;
  // With a party size of 3 this healthy member must be passed over; otherwise the fallback below
  // would give 3 instead of 0.
  party.members[3].hp = 5;  // not in the party
  EXPECT_EQ(menu::FirstAbleMember(party), 2);
  party.members[2].hp = 0;
  EXPECT_EQ(menu::FirstAbleMember(party), 0);  // nobody: the first

  game::Places places;
  EXPECT_EQ(menu::TownCount(places), 0);
  places.townList[0] = 4;
  places.townList[1] = 9;
  places.townList[2] = -3;  // the list ends at the first entry that is not a map
  places.townList[3] = 5;
  EXPECT_EQ(menu::TownCount(places), 2);
  // A full list has no closing entry, so the count has to stop at the size of the list.
  places.townList.fill(7);
  EXPECT_EQ(menu::TownCount(places), game::kTownListSize);
}

// Only the first four members fight. Member 0 is down and member 1 asleep, so both are greyed;
// member 4 is down too, but stands outside the battle group and stays open.
TEST(MagicMembers, DownOrUnableBattleMembersAreGreyed) {
  game::PartyRoster party;
  party.partySize = 6;
  for (auto& m : party.members) m.hp = 10;
  party.members[0].hp = 0;
  party.members[1].status = data::kStatusSleep;
  party.members[2].status = data::kStatusPoison | data::kStatusSilence;  // may still cast here
  party.members[4].hp = 0;                                               // not a battle member
  const bool greyed[] = {true, true, false, false, false, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(menu::MemberGreyedForMagic(party, i), greyed[i]) << i;
}

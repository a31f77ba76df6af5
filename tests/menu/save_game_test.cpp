// A running field world saved into a file's bytes and loaded into another
// world of the same game: what the save holds comes back, hostile values are
// refused or kept inside the game's tables, and the magic learnt in play is
// merged with the project's.
#include <gtest/gtest.h>

#include "game/graphics/Screen.h"
#include "game/menu/SaveGame.h"
#include "game/menu/SystemMenu.h"
#include "platform/Keys.h"
#include "tests/field/FieldWorld.h"
#include "tests/graphics/FakeDevice.h"

using namespace fieldtest;

namespace {

// The game of these tests: two maps, a boat on map 1, an event on map 2.
struct SaveWorld : World {
  // Runs before Start, so each test picks its own start map and cell. The lambda captures this, so
  // a copied or moved SaveWorld would still board through the old object; keep the fixture in
  // place where it was made.
  SaveWorld() {
    AddMap(1, 30, 20);
    AddMap(2, 10, 10);
    // Six cells of shallows, x 6 to 11 on row 5. The boat event stands on the first, so a leader
    // at (5, 5) is beside it and the boat has room to sail right.
    for (int x = 6; x < 12; ++x) SetTile(1, x, 5, kShallows);
    field::EventPageTable boat = Pages();
    boat.SetVehicle(0, field::kBoat);
    boat.SetGraphic(0, 5);
    WriteEvent(20, boat);
    PlaceEvent(1, 6, 5, 20);
    WriteEvent(30, Pages());
    PlaceEvent(2, 4, 4, 30);
    // Gives hero 2 a project level that the round trip can tell apart from magic taught in play.
    project.heroes[2].magicLevels[7] = 5;
    script = [this](const field::EventFile&, int, int, field::EventCharacter* c) {
      if (c && c->eventNumber == 20) field->Board(*c);
    };
  }
  // The qualified name is needed because inside this struct SaveWorld means the fixture. Field
  // must already be set, since it is dereferenced here. The palette test fills in the screen
  // members itself.
  menu::SaveWorld Link() { return menu::SaveWorld{state, data, *field}; }
  data::Bytes Save() { return data::WriteSaveFile(menu::CaptureSave(Link())); }
  // Loads bytes as the game does: read, check, put in place, enter the map.
  menu::SaveProblem Load(const data::Bytes& bytes) {
    // Whatever the reader's reason for failing, it is reported as Short, so a test that gets Short
    // learns no more than that the bytes did not parse.
    data::SaveData s;
    if (!data::ReadSaveFile(bytes, s).ok()) return menu::SaveProblem::Short;
    // The check comes before ApplySave so that a refused save leaves the world as it was; the
    // hostile-save test depends on this order.
    const menu::SaveProblem p = menu::CheckSave(s, data);
    if (p != menu::SaveProblem::None) return p;
    menu::SaveWorld link = Link();
    menu::ApplySave(s, link);
    // Entering the map comes last, once the saved state is in place. EXPECT rather than ASSERT,
    // because ASSERT needs a function that returns void.
    EXPECT_TRUE(menu::EnterSavedMap(s, *field));
    return p;
  }
  void Board() {
    // Direction 1 is towards greater x, so the leader must stand directly left of the boat for the
    // key press to reach it.
    Leader().facing = 1;
    Pass(-1, platform::VK_SPACE);
    // Boarding takes a number of passes. The limit of 40 keeps a failed boarding from looping
    // forever; nothing is reported here, so the caller has to assert Riding itself.
    for (int i = 0; i < 40 && !field->Riding(); ++i) Pass();
  }
};

}  // namespace

TEST(SaveGame, NoVehiclesMeansEmptySlotsAndNoRecords) {
  SaveWorld w;
  w.partySize = 2;
  ASSERT_TRUE(w.Start(2, 3, 3));
  const data::Bytes bytes = w.Save();
  // Map number, then 100 bytes of empty slots, the riding flag, and the
  // walkers at once: no character records between.
  EXPECT_EQ(data::LoadU32(bytes.data()), 2u);
  // Bytes 4 to 107 are 104 zeros: 100 for the slots and 4 for the riding flag. A character record
  // written for an empty slot would push the walker count away from offset 108.
  EXPECT_TRUE(
      std::all_of(bytes.begin() + 4, bytes.begin() + 108, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(data::LoadU32(bytes.data() + 108), 2u);  // walkers shown
  EXPECT_EQ(data::LoadU32(bytes.data() + 112), 2u);  // party size
  data::SaveData s;
  ASSERT_TRUE(data::ReadSaveFile(bytes, s).ok());
  for (const auto& c : s.characters) EXPECT_FALSE(c);
}

TEST(SaveGame, WhatTheSaveHoldsComesBackInAnotherWorld) {
  SaveWorld a;
  a.partySize = 3;
  // With a party of three this puts heroes 2, 0 and 5 in the line. The order differs from the
  // plain 0, 1, 2 so that mixing up hero number and place in the party shows.
  a.order = {2, 0, 5, 1, 3, 4, 6, 7};
  for (int i = 0; i < 8; ++i) {
    a.members[i].heroNumber = static_cast<int8_t>(a.order[i]);
    // Loading raises a level below 1 to 1, so a member left at level 0 would not compare equal
    // afterwards.
    a.members[i].level = 1;
  }
  ASSERT_TRUE(a.Start(2, 3, 3));
  a.Step(0);
  a.Step(0);  // to (3, 1); the followers stand behind
  // Set after the steps and different from the direction 0 just walked, so a facing taken from the
  // last step would fail the check.
  a.Leader().facing = 2;
  a.members[0].hp = 17;
  a.members[1].experience = 1234;
  a.members[2].name.Set("Zed");
  a.items[4] = 3;
  a.gold = 777;
  a.equipment[2][0] = 4;
  // One low and one high flag, so that a flag block cut short or shifted is noticed.
  a.state.flags.set(3);
  a.state.flags.set(1023);
  a.state.places.townList[0] = 2;
  a.state.places.teleportLock = 1;
  a.state.places.returnTown = 1;
  a.state.movementLock = 2;
  a.state.transitionEffects = {5, 12, 14};
  a.state.party.magicLevels[2][7] = 5;  // as the project gives it
  a.state.party.magicLevels[2][9] = 1;  // taught during play
  const data::Bytes bytes = a.Save();

  SaveWorld b;
  // Another map and another cell than the saved ones, so the position checked below can only have
  // come from the file.
  ASSERT_TRUE(b.Start(1, 1, 1));
  ASSERT_EQ(b.Load(bytes), menu::SaveProblem::None);
  EXPECT_EQ(b.field->CurrentMap(), 2);
  EXPECT_EQ(b.Leader().x, a.Leader().x);
  EXPECT_EQ(b.Leader().y, a.Leader().y);
  EXPECT_EQ(b.Leader().facing, 2);
  EXPECT_EQ(b.partySize, 3);
  EXPECT_EQ(b.order[0], 2);
  EXPECT_EQ(b.order[2], 5);
  EXPECT_EQ(b.field->WalkersListed(), 3);
  EXPECT_EQ(b.field->WalkerHero(1), 0);
  // Bits 0, 2 and 5 are set, one for each hero in the line, whatever their order.
  EXPECT_EQ(b.state.party.PartyMask(), 0b100101u);
  EXPECT_EQ(b.members, a.members);
  EXPECT_EQ(b.items, a.items);
  EXPECT_EQ(b.gold, 777);
  EXPECT_EQ(b.equipment, a.equipment);
  EXPECT_EQ(b.state.flags, a.state.flags);
  EXPECT_EQ(b.state.places.townList, a.state.places.townList);
  EXPECT_EQ(b.state.places.teleportLock, 1);
  EXPECT_EQ(b.state.places.returnTown, 1);
  EXPECT_EQ(b.state.movementLock, 2);
  EXPECT_EQ(b.state.transitionEffects, a.state.transitionEffects);
  // This level survives because a loaded 1 is kept where the project gives 0; magic 7 takes the
  // project's 5.
  EXPECT_EQ(b.state.party.magicLevels[2][9], 1);
  EXPECT_EQ(b.state.party.magicLevels[2][7], 5);
  // The map's events are made again.
  EXPECT_NE(b.field->FindEvent(30), nullptr);
  // Saving the loaded world gives the same file.
  // Saved again, the file differs only where the followers stand: the map is
  // entered with the whole party on the leader's cell.
  data::SaveData again, first;
  ASSERT_TRUE(data::ReadSaveFile(b.Save(), again).ok());
  ASSERT_TRUE(data::ReadSaveFile(bytes, first).ok());
  // Saved walkers go by hero number, not by place in the line. Hero 0 is second in the order 2, 0,
  // 5, so this entry is the first follower: at y 2 behind the leader in the first file, and on the
  // leader's cell at y 1 after loading.
  EXPECT_EQ(again.walkers[0].y, 1);
  EXPECT_EQ(first.walkers[0].y, 2);
  // Levels out the one expected difference, so that the comparison of the whole structures covers
  // everything else.
  again.walkers = first.walkers;
  EXPECT_EQ(again, first);
}

TEST(SaveGame, ThePaletteIsTheFieldsEvenUnderAPictureOnBlack) {
  // A picture on black darkened the screen after putting the field's
  // palette aside: the save stores the field's colours, not the dark ones.
  SaveWorld w;
  ASSERT_TRUE(w.Start(2, 3, 3));
  graphics::testing::FakeDevice device;
  graphics::Screen screen(nullptr, false, 640, 480, device);
  const platform::Palette field = graphics::testing::RampPalette();
  platform::Palette dark{};
  // The colours stay zero, but the flags make each entry differ from a blank one. A palette that
  // was never stored would therefore not pass for the dark one.
  for (auto& e : dark) e.flags = 4;
  screen.ShownPalette = dark;
  // With a palette put aside, that one is stored; with a null pointer, the one shown on the screen
  // is.
  struct Case {
    const platform::Palette* aside;
    const platform::Palette& stored;
  } cases[] = {{&field, field}, {nullptr, dark}};
  for (const Case& c : cases) {
    menu::SaveWorld link = w.Link();
    link.screen = &screen;
    link.pictureSavedPalette = c.aside;
    // Calls CaptureSave directly because Save() builds a fresh link without the screen and the
    // palette put aside.
    const data::SaveData s = menu::CaptureSave(link);
    for (size_t i = 0; i < 256; ++i) {
      // Each entry takes four bytes in the order of PaletteEntry's fields, so entry 255 is read
      // from bytes 1020 to 1023.
      const platform::PaletteEntry stored{s.palette[4 * i], s.palette[4 * i + 1],
                                          s.palette[4 * i + 2], s.palette[4 * i + 3]};
      ASSERT_EQ(stored, c.stored[i]) << "entry " << i << (c.aside ? " (put aside)" : " (shown)");
    }
  }
}

TEST(SaveGame, ARiddenVehicleIsTheLeaderAgain) {
  SaveWorld a;
  a.partySize = 2;
  ASSERT_TRUE(a.Start(1, 5, 5));
  a.Passes(3);
  a.Board();
  ASSERT_TRUE(a.field->Riding());
  // Sails from x 6 to x 7, so the saved boat no longer stands on the cell where its event was
  // placed.
  a.Step(1);
  const data::Bytes bytes = a.Save();
  data::SaveData s;
  ASSERT_TRUE(data::ReadSaveFile(bytes, s).ok());
  EXPECT_EQ(s.riding, 1u);
  EXPECT_EQ(s.slots[0].eventNumber, 20);
  EXPECT_EQ(s.slots[0].map, 1u);
  ASSERT_TRUE(s.characters[0]);
  // The vehicle's own record carries no event number; the slot beside it is what ties the boat to
  // event 20.
  EXPECT_EQ(s.characters[0]->base.eventNumber, 0);
  EXPECT_EQ(s.characters[0]->base.vehicle, field::kBoat);

  SaveWorld b;
  ASSERT_TRUE(b.Start(2, 1, 1));
  ASSERT_EQ(b.Load(bytes), menu::SaveProblem::None);
  ASSERT_TRUE(b.field->Riding());
  // Compares addresses: the leader must be the very object held by the slot. A copy with equal
  // values would leave the slot's boat behind as the leader moves.
  EXPECT_EQ(&b.Leader(), b.field->Slot(0).character.get());
  EXPECT_EQ(b.Leader().x, 7);
  EXPECT_EQ(b.Leader().vehicle, field::kBoat);
  // One walker is shown although the party has two members, since the boat now takes the leader's
  // part.
  EXPECT_EQ(b.field->WalkersShown(), 1);
  // The map does not make the boat a second time.
  EXPECT_EQ(b.field->FindEvent(20), nullptr);
  // Moving on from x 7 to x 8 proves that the loaded boat can still be steered, not merely that
  // its values match.
  b.Step(1);
  EXPECT_EQ(b.Leader().x, 8);
}

TEST(SaveGame, MagicLearntInPlayIsMergedWithTheProject) {
  struct Case {
    uint8_t loaded, project, after;
  };
  // A project level other than 0 wins over the loaded one. Where the project gives 0, a loaded 1
  // is kept as learnt, while a loaded 3 falls back to 0.
  for (const Case c : {Case{1, 0, 1}, Case{1, 5, 5}, Case{0, 0, 0}, Case{3, 0, 0}, Case{0, 7, 7},
                       Case{3, 7, 7}, Case{1, 1, 1}}) {
    // The casts in the message are needed because a uint8_t is streamed as a character, not as a
    // number.
    EXPECT_EQ(menu::MergedMagicLevel(c.loaded, c.project), c.after)
        << int(c.loaded) << " " << int(c.project);
  }
}

TEST(SaveGame, HostileSavesAreRefusedBeforeAnythingChanges) {
  SaveWorld a;
  a.partySize = 2;
  ASSERT_TRUE(a.Start(2, 3, 3));
  const data::Bytes good = a.Save();
  struct Case {
    const char* what;
    std::function<void(data::SaveData&)> change;
    menu::SaveProblem problem;
  };
  // The good save stands on map 2, 10 by 10 cells, with a party of two. So x 10 is the first
  // column outside, and hero 8 the first number past heroes 0 to 7. Member 6 is in reserve, yet
  // its record is checked as well.
  const std::vector<Case> cases = {
      {"map -1", [](data::SaveData& s) { s.currentMap = -1; }, menu::SaveProblem::NoSuchMap},
      {"map 500", [](data::SaveData& s) { s.currentMap = 500; }, menu::SaveProblem::NoSuchMap},
      {"map not in the game", [](data::SaveData& s) { s.currentMap = 7; },
       menu::SaveProblem::NoSuchMap},
      {"party of 9", [](data::SaveData& s) { s.partySize = 9; }, menu::SaveProblem::PartySize},
      {"party of -1", [](data::SaveData& s) { s.partySize = -1; }, menu::SaveProblem::PartySize},
      {"hero 8", [](data::SaveData& s) { s.walkerHeroes[1] = 8; }, menu::SaveProblem::HeroNumber},
      {"record of hero 50", [](data::SaveData& s) { s.party.members[1].heroNumber = 50; },
       menu::SaveProblem::HeroNumber},
      {"record of hero -1", [](data::SaveData& s) { s.party.members[6].heroNumber = -1; },
       menu::SaveProblem::HeroNumber},
      {"riding nothing", [](data::SaveData& s) { s.riding = 1; },
       menu::SaveProblem::NoRiddenVehicle},
      {"leader off the map", [](data::SaveData& s) { s.walkers[0].x = 10; },
       menu::SaveProblem::LeaderOutside},
  };
  for (const Case& c : cases) {
    data::SaveData s;
    // The good bytes are read afresh for each case, so a change never carries over into the next
    // one.
    ASSERT_TRUE(data::ReadSaveFile(good, s).ok());
    c.change(s);
    SaveWorld b;
    ASSERT_TRUE(b.Start(1, 1, 1));
    // Gold 5 and map 1 are the marks of the untouched world; both must still be there after the
    // refusal.
    b.gold = 5;
    EXPECT_EQ(b.Load(data::WriteSaveFile(s)), c.problem) << c.what;
    EXPECT_EQ(b.field->CurrentMap(), 1) << c.what;
    EXPECT_EQ(b.gold, 5) << c.what;
  }
  // Unused list entries may hold anything.
  data::SaveData s;
  ASSERT_TRUE(data::ReadSaveFile(good, s).ok());
  // With a party of two, entries from 2 on are unused, so a number that would be refused at entry
  // 1 passes here.
  s.walkerHeroes[5] = 200;
  EXPECT_EQ(menu::CheckSave(s, a.data), menu::SaveProblem::None);
}

// Each hostile party value of a file and what the game holds after loading
// it: the ranges the event commands keep the party in.
TEST(SaveGame, HostilePartyValuesLoadInsideTheirRanges) {
  SaveWorld a;
  a.partySize = 2;
  a.project.itemCap = 20;
  // Every member gets the same full values, so the limits in the case names, such as "of 22" and
  // "of 10", hold for whichever member a case changes.
  for (data::Battler& m : a.members) {
    m.level = 3;
    m.hp = m.maxHp = 22;
    m.mp = m.maxMp = 10;
  }
  ASSERT_TRUE(a.Start(2, 3, 3));
  const data::Bytes good = a.Save();
  using Party = game::PartyRoster;
  struct Case {
    const char* what;
    std::function<void(data::SaveData&)> change;
    // Returns int64_t so that fields of different widths fit in one table, and a negative or
    // oversized result is compared without wrapping.
    std::function<int64_t(const Party&)> loaded;
    int64_t expected;
  };
  auto gold = [](const Party& p) { return int64_t{p.gold}; };
  auto count = [](const Party& p) { return int64_t{p.items[4]}; };
  auto hp = [](const Party& p) { return int64_t{p.members[0].hp}; };
  // Reads member 1, while the HP, level, experience and status readers take member 0. A case must
  // change the same member that its reader looks at.
  auto mp = [](const Party& p) { return int64_t{p.members[1].mp}; };
  auto level = [](const Party& p) { return int64_t{p.members[0].level}; };
  auto experience = [](const Party& p) { return int64_t{p.members[0].experience}; };
  auto status = [](const Party& p) { return int64_t{p.members[0].status}; };
  // The file holds gold twice, and the value outside the party block decides: 2147483600 inside
  // and 50 outside load as 50. For HP the lower bound wins over a bad maximum: 5 of -3 gives 0,
  // where cutting to the maximum alone would give -3.
  const std::vector<Case> cases = {
      {"gold -1", [](data::SaveData& s) { s.gold = -1; }, gold, 0},
      {"gold 2 147 483 600", [](data::SaveData& s) { s.gold = 2147483600; }, gold, 100000000},
      {"gold 100 000 000", [](data::SaveData& s) { s.gold = 100000000; }, gold, 100000000},
      {"party block gold 2 147 483 600, file gold 50",
       [](data::SaveData& s) {
         s.party.gold = 2147483600;
         s.gold = 50;
       },
       gold, 50},
      {"party block gold -1, file gold -1", [](data::SaveData& s) { s.party.gold = s.gold = -1; },
       gold, 0},
      {"item count -5", [](data::SaveData& s) { s.items[4] = -5; }, count, 0},
      {"item count 32767", [](data::SaveData& s) { s.items[4] = 32767; }, count, 20},
      {"item count 20 of 20", [](data::SaveData& s) { s.items[4] = 20; }, count, 20},
      {"HP -5 of 22", [](data::SaveData& s) { s.party.members[0].hp = -5; }, hp, 0},
      {"HP 40 of 22", [](data::SaveData& s) { s.party.members[0].hp = 40; }, hp, 22},
      {"HP 5 of -3",
       [](data::SaveData& s) {
         s.party.members[0].hp = 5;
         s.party.members[0].maxHp = -3;
       },
       hp, 0},
      {"MP -1 of 10", [](data::SaveData& s) { s.party.members[1].mp = -1; }, mp, 0},
      {"MP 32767 of 10", [](data::SaveData& s) { s.party.members[1].mp = 32767; }, mp, 10},
      {"level 30 000", [](data::SaveData& s) { s.party.members[0].level = 30000; }, level, 100},
      {"level 0", [](data::SaveData& s) { s.party.members[0].level = 0; }, level, 1},
      {"level -7", [](data::SaveData& s) { s.party.members[0].level = -7; }, level, 1},
      {"experience -2 000 000 000",
       [](data::SaveData& s) { s.party.members[0].experience = -2000000000; }, experience, 0},
      {"experience 2 000 000 000",
       [](data::SaveData& s) { s.party.members[0].experience = 2000000000; }, experience, 100000},
      {"every status bit", [](data::SaveData& s) { s.party.members[0].status = 0xFFFF; }, status,
       0x7F},
      {"poison and sleep", [](data::SaveData& s) { s.party.members[0].status = 0x11; }, status,
       0x11},
      {"a reserve hero's HP -5 of 22", [](data::SaveData& s) { s.party.members[6].hp = -5; },
       [](const Party& p) { return int64_t{p.members[6].hp}; }, 0},
  };
  for (const Case& c : cases) {
    data::SaveData s;
    ASSERT_TRUE(data::ReadSaveFile(good, s).ok());
    c.change(s);
    SaveWorld b;
    // The loading world needs the cap too, as it is the one that cuts the counts: 32767 becomes
    // 20.
    b.project.itemCap = 20;
    ASSERT_TRUE(b.Start(1, 1, 1));
    // Unlike a bad map or hero number, a party value out of range does not refuse the save; it is
    // corrected while loading.
    ASSERT_EQ(b.Load(data::WriteSaveFile(s)), menu::SaveProblem::None) << c.what;
    EXPECT_EQ(c.loaded(b.state.party), c.expected) << c.what;
  }
}

TEST(SaveGame, OddValuesAreKeptInsideTheGamesTables) {
  SaveWorld a;
  ASSERT_TRUE(a.Start(1, 5, 5));
  data::SaveData s;
  ASSERT_TRUE(data::ReadSaveFile(a.Save(), s).ok());
  // Item numbers up to 99 fit. 100 is the first to be emptied to -1, and 200 must not slip through
  // as a negative int8_t.
  s.party.equipment[0] = {200, 99, 100, 0xFF, 3};
  s.walkers[0].facing = 7;
  s.walkers[0].layer = 9;
  s.walkers[0].command = 40;
  // A vehicle in slot 3 with nothing in front of it, a page of 9 and a route
  // position past its route.
  s.slots[3] = {40, 1, 1};  // on the other map: the page stays as saved
  data::SavedEventCharacter v;
  v.base.x = 2;
  v.base.y = 2;
  v.base.vehicle = 12;
  v.currentPage = 9;
  // The length agrees with the two route steps below, which leaves the position of 50 as the
  // route's one bad value.
  v.base.routeReference = 1;
  v.base.routeLength = 2;
  v.base.routePos = 50;
  v.route = {1, 1};
  s.characters[3] = v;
  SaveWorld b;
  ASSERT_TRUE(b.Start(2, 1, 1));
  // Passes through the file format and back, so the values checked are those a real file would
  // deliver.
  ASSERT_TRUE(data::ReadSaveFile(data::WriteSaveFile(s), s).ok());
  ASSERT_EQ(menu::CheckSave(s, b.data), menu::SaveProblem::None);
  menu::SaveWorld link = b.Link();
  // Done by hand instead of through Load, so that the corrected state can be looked at before the
  // map is entered.
  menu::ApplySave(s, link);
  EXPECT_EQ(b.equipment[0], (std::array<int8_t, 5>{-1, 99, -1, -1, 3}));
  EXPECT_EQ(b.field->HeroWalker(0).facing, 3);
  EXPECT_EQ(b.field->HeroWalker(0).layer, 1);
  // The vehicles stay packed at the front.
  ASSERT_TRUE(b.field->Slot(0).character);
  EXPECT_EQ(b.field->Slot(0).eventNumber, 40);
  EXPECT_FALSE(b.field->Slot(3).character);
  const field::EventCharacter& c = *b.field->Slot(0).character;
  EXPECT_EQ(c.vehicle, field::kOnFoot);
  EXPECT_EQ(c.currentPage, -1);
  // A position past the route is brought back to its length, here 2, which is one past the last
  // step at index 1.
  EXPECT_EQ(c.routePos, 2);
  ASSERT_TRUE(menu::EnterSavedMap(s, *b.field));
  b.Passes(20);  // the world runs on with them
}

TEST(SaveGame, FilesThatCannotBeLoaded) {
  SaveWorld w;
  ASSERT_TRUE(w.Start(1, 1, 1));
  const std::string path = w.folder + "/a.sav";
  menu::LoadFailure failure;
  // Only looked at after a refusal, where failure alone does not say what was wrong.
  menu::SaveProblem problem;
  EXPECT_FALSE(menu::ReadSaveGame(path, w.data, &failure, &problem));
  EXPECT_EQ(failure, menu::LoadFailure::CannotOpen);
  ASSERT_TRUE(menu::WriteSaveGame(path, w.Link()));
  EXPECT_TRUE(menu::ReadSaveGame(path, w.data, &failure, &problem));
  // Success has to overwrite the CannotOpen left in the variable by the read before.
  EXPECT_EQ(failure, menu::LoadFailure::None);
  data::Bytes cut = *platform::ReadWholeFile(path);
  // One missing byte is enough: the reader must refuse the file, not fill up the end.
  cut.resize(cut.size() - 1);
  platform::WriteWholeFile(path, cut);
  EXPECT_FALSE(menu::ReadSaveGame(path, w.data, &failure, &problem));
  EXPECT_EQ(failure, menu::LoadFailure::Refused);
  EXPECT_EQ(problem, menu::SaveProblem::Short);
}

// A save killed before its end leaves its unfinished file beside the saves;
// the next save into the folder removes those of every save, and no other
// file.
TEST(SaveGame, ASaveRemovesTheUnfinishedWritesOfEarlierSaves) {
  SaveWorld w;
  ASSERT_TRUE(w.Start(1, 1, 1));
  // What is removed: a name ending in .sav in any letter case, then .tmp in small letters and
  // exactly six letters or digits.
  const std::vector<std::string> leftovers = {"save01.sav.tmpAb12Cd", "OTHER.SAV.tmpzzzzzz",
                                              "a.Sav.tmp000000"};
  // Each name misses that pattern in one point, such as five or seven characters at the end, a
  // hyphen among them, capital TMP, nothing before .sav, or another extension.
  const std::vector<std::string> kept = {
      "save01.sav",           "save01.sav.tmpAb12C", "save01.sav.tmpAb12Cde",
      "save01.sav.tmp-b12Cd", "notes.txt.tmpAb12Cd", "save01.sav.TMPAb12Cd",
      ".sav.tmpAb12Cd",       "save01.savtmpAb12Cd", "settings.ini.tmpQwErTy"};
  for (const std::string& name : leftovers) platform::WriteWholeFile(w.folder + "/" + name, {1});
  for (const std::string& name : kept) platform::WriteWholeFile(w.folder + "/" + name, {1});
  // A folder whose name fits the pattern must stay; it shows that names alone do not decide.
  ASSERT_TRUE(platform::MakeDirectories(w.folder + "/dir.sav.tmpAAAAAA"));
  // Saves under a name that none of the leftovers carry, so the cleaning cannot be limited to the
  // file being written.
  ASSERT_TRUE(menu::WriteSaveGame(w.folder + "/save02.sav", w.Link()));
  for (const std::string& name : leftovers)
    EXPECT_FALSE(platform::FileExists(w.folder + "/" + name)) << name;
  for (const std::string& name : kept)
    EXPECT_TRUE(platform::FileExists(w.folder + "/" + name)) << name;
  EXPECT_TRUE(platform::IsDirectory(w.folder + "/dir.sav.tmpAAAAAA"));
  EXPECT_TRUE(menu::ReadSaveGame(w.folder + "/save02.sav", w.data));
  // Only the folder saved into is cleaned.
  ASSERT_TRUE(platform::MakeDirectories(w.folder + "/other"));
  platform::WriteWholeFile(w.folder + "/other/x.sav.tmpAb12Cd", {1});
  // A second save is needed because the first ran before the subfolder's file existed.
  ASSERT_TRUE(menu::WriteSaveGame(w.folder + "/save02.sav", w.Link()));
  EXPECT_TRUE(platform::FileExists(w.folder + "/other/x.sav.tmpAb12Cd"));
}

TEST(SaveGame, DialogsOpenWhereSavesCanBeWritten) {
  SaveWorld w;
  EXPECT_EQ(menu::DialogStartFolder(w.data), w.folder);
  // A game folder the player cannot write to sends the dialogs to the
  // player's own save folder for this game.
  const std::string home = w.folder + "/home";
  // The variable holds for the whole process, so it is removed again at the end. The checks in
  // between are EXPECTs, which let the test reach that line even when they fail.
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  game::GameData elsewhere;
  // The parent folder is never made, so nothing can be written there. The last part of the path,
  // Quest, becomes the name of the player's save folder.
  elsewhere.gameFolder = w.folder + "/no-such/Quest";
  EXPECT_EQ(menu::DialogStartFolder(elsewhere), home + "/Kivora/saves/Quest");
  EXPECT_TRUE(platform::IsDirectory(home + "/Kivora/saves/Quest"));
  unsetenv("XDG_DATA_HOME");
}

TEST(SaveGame, TheDialogsLineNamesTheMapAndTheLeadersLevel) {
  SaveWorld w;
  w.Map(1).name.Set("\x91\x90\x8c\xb4");  // 草原
  ASSERT_TRUE(w.Start(1, 1, 1));
  // Party size and level are set before the file is written, because the line takes the level from
  // the save.
  w.partySize = 1;
  w.members[0].level = 7;
  const std::string path = w.folder + "/line.sav";
  ASSERT_TRUE(menu::WriteSaveGame(path, w.Link()));
  const std::string line = menu::DescribeSaveFile(path, w.data);
  EXPECT_EQ(line, "\x91\x90\x8c\xb4  Lv 7");
  // A file this game cannot load says so; a missing one too.
  data::Bytes cut = *platform::ReadWholeFile(path);
  // Leaves less than the fixed fields at the front, which run past byte 108, so the file cannot be
  // parsed.
  cut.resize(100);
  platform::WriteWholeFile(path, cut);
  // One text serves for both the cut and the missing file, so the line does not tell the player
  // which it was.
  const std::string cannot = "\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1";
  EXPECT_EQ(menu::DescribeSaveFile(path, w.data), cannot);
  EXPECT_EQ(menu::DescribeSaveFile(w.folder + "/none.sav", w.data), cannot);
}

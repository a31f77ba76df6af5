// Event files and the events of a map: reading damaged files safely, page
// selection, the three triggers with their cooldowns, and what RunEvent picks.
#include <gtest/gtest.h>

#include "tests/field/FieldWorld.h"

namespace {

using namespace fieldtest;
using field::Bytes;
using field::EventFile;
using field::EventReadResult;

// Shared by the tests below. The damage test works out byte offsets from this file's shape, so
// changing the commands or a route's length here means recomputing routesEnd and commandsEnd
// there.
EventFile SampleFile() {
  EventFile f;
  f.header.pages = Pages();
  f.header.pages.SetTrigger(1, field::kTriggerTouch);
  f.header.pages.SetGold(2, 100);
  f.header.pages.SetGraphic(3, 256 + 44);
  f.header.editor1 = {1, 2, 3, 4, 5, 6, 7, 8};
  // Lengths 3, 0, 255 and 1: an empty route and the longest one whose length still fits in one
  // byte. Bytes(255, 17) is 255 copies of the value 17, while the braces list single bytes.
  f.header.pageRoutes = {Bytes{0, 1, 2}, Bytes{}, Bytes(255, 17), Bytes{28}};
  f.commands[0].resize(3);
  f.commands[0][1][0] = 0x21;
  f.commands[3].resize(1);
  // Slots 0x19 and 0x1A must stay next to each other: the same pair of bytes can also end the
  // table, and the reader tells the two apart by the declared size.
  f.strings = {{0, "\x82\xa0"}, {0x19, "a"}, {0x1A, "b"}, {200, ""}};
  f.routes = {Bytes{1, 1}, Bytes{}, Bytes{30}};
  return f;
}

TEST(EventFileFormat, WriteThenReadGivesTheSameContents) {
  const EventFile f = SampleFile();
  const Bytes bytes = field::WriteEventFile(f);
  EventFile back;
  ASSERT_EQ(field::ReadEventFile(bytes, back), EventReadResult::Ok);
  EXPECT_FALSE(back.problems.Any());
  EXPECT_EQ(back.header.pages.raw, f.header.pages.raw);
  EXPECT_EQ(back.header.editor1, f.header.editor1);
  EXPECT_EQ(back.header.pageRoutes, f.header.pageRoutes);
  EXPECT_EQ(back.commands, f.commands);
  // strings lists the entries of the table; texts is looked up by slot number, and a slot without
  // an entry has no value.
  ASSERT_EQ(back.strings.size(), 4u);
  // Slot 0x1A after slot 0x19 is an entry, not the end of the table.
  EXPECT_EQ(back.texts[0x1A], "b");
  EXPECT_EQ(back.texts[0x19], "a");
  EXPECT_EQ(back.texts[200], "");
  EXPECT_FALSE(back.texts[1].has_value());
  EXPECT_EQ(back.routes, f.routes);
  EXPECT_EQ(field::WriteEventFile(back), bytes);
  EXPECT_EQ(field::EventFileName(12), "eve00012.dat");
  EXPECT_EQ(field::EventFileName(99999), "eve99999.dat");
}

TEST(EventFileFormat, DamagedFilesLoadWhatTheySafelyCan) {
  const Bytes good = field::WriteEventFile(SampleFile());
  // A 136-byte header, then for each page one length byte and its route: 136 + 4 + 3 + 0 + 255 + 1
  // = 399.
  const size_t routesEnd = 136 + 4 + 3 + 255 + 1;
  // Three commands on page 0 and one on page 3, 20 bytes each, so the string table starts at 399 +
  // 80 = 479.
  const size_t commandsEnd = routesEnd + 4 * 20;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    EventReadResult result;
    std::function<void(const EventFile&)> check;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, EventReadResult::Short, nullptr},
      {"header size 135", [](Bytes& b) { b[0] = 135; }, EventReadResult::BadHeaderSize, nullptr},
      {"cut in the header", [](Bytes& b) { b.resize(100); }, EventReadResult::Short, nullptr},
      {"cut in a page route", [](Bytes& b) { b.resize(200); }, EventReadResult::Short, nullptr},
      {"commands beyond the file",
       [&](Bytes& b) {
         b[116] = 0xFF, b[117] = 0xFF, b[118] = 0xFF, b[119] = 0x7F;
         // The 50 bytes left after the routes hold two whole commands (40 bytes); the 10 bytes
         // over do not become a third.
         b.resize(routesEnd + 50);
       },
       EventReadResult::Ok,
       [](const EventFile& f) {
         EXPECT_TRUE(f.problems.commandsCut);
         EXPECT_EQ(f.commands[0].size(), 2u);
       }},
      {"string table without its end", [&](Bytes& b) { b.resize(commandsEnd + 5); },
       EventReadResult::Ok,
       [](const EventFile& f) {
         EXPECT_TRUE(f.problems.stringTableUnended);
         EXPECT_EQ(f.texts[0], "\x82\xa0");
       }},
      {"string table longer than declared", [](Bytes& b) { b[132] = 3; }, EventReadResult::Ok,
       [](const EventFile& f) {
         EXPECT_TRUE(f.problems.stringTableLong);
         // With the size used up, 0x1A after 0x19 ends the table.
         EXPECT_FALSE(f.texts[0x1A].has_value());
       }},
      {"route longer than the file", [](Bytes& b) { b.push_back(200), b.push_back(3); },
       EventReadResult::Ok,
       [](const EventFile& f) {
         // The length byte says 200 but one byte follows, so the route is cut to that byte. It
         // comes after the sample's three routes, at index 3.
         EXPECT_TRUE(f.problems.routeCut);
         ASSERT_EQ(f.routes.size(), 4u);
         EXPECT_EQ(f.routes[3], Bytes{3});
       }},
      {"more than 100 routes", [](Bytes& b) { b.insert(b.end(), 200, 0); }, EventReadResult::Ok,
       [](const EventFile& f) {
         // 200 zero bytes are 200 empty routes, which with the sample's three makes 203; only 100
         // are kept.
         EXPECT_TRUE(f.problems.routesDropped);
         EXPECT_EQ(f.routes.size(), 100u);
       }},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    EventFile f;
    EXPECT_EQ(field::ReadEventFile(b, f), c.result) << c.what;
    if (c.check) c.check(f);
  }
}

// A slot that turns up a second time ends the table: its first text stays and slot 4 is never
// filled.
TEST(EventFileFormat, DuplicateSlotEndsTheTable) {
  EventFile f = SampleFile();
  f.strings = {{3, "x"}, {3, "y"}, {4, "z"}};
  f.routes.clear();
  EventFile back;
  ASSERT_EQ(field::ReadEventFile(field::WriteEventFile(f), back), EventReadResult::Ok);
  EXPECT_EQ(back.texts[3], "x");
  EXPECT_FALSE(back.texts[4].has_value());
}

// The highest page whose condition holds wins: with the flag set and 100 gold, pages 2 and 3 both
// qualify and 3 is taken. Page 0 has no condition and remains when nothing else holds. 99 gold is
// not enough, 100 is.
TEST(MapEvents, PageSelection) {
  // Page 2 needs flag 7, page 3 needs 100 gold, page 1 an item.
  field::EventPageTable pages = Pages();
  pages.SetConditions(1, field::kCondItem);
  pages.SetItem(1, 12);
  pages.SetConditions(2, field::kCondFlag);
  pages.SetFlag(2, 7);
  pages.SetConditions(3, field::kCondGold);
  pages.SetGold(3, 100);
  struct Case {
    bool flag;
    int gold;
    int carried, equipped;
    int page;
  } cases[] = {
      {false, 0, 0, 0, 0},  {true, 0, 0, 0, 2},  {true, 100, 0, 0, 3}, {false, 100, 0, 0, 3},
      {false, 99, 0, 0, 0}, {false, 0, 1, 0, 1}, {false, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    World w;
    w.AddMap(1, 30, 20);
    w.WriteEvent(5, pages);
    w.PlaceEvent(1, 8, 8, 5);
    w.items[12] = static_cast<int16_t>(c.carried);
    if (c.equipped) w.equipment[0][2] = 12;
    w.gold = c.gold;
    ASSERT_TRUE(w.Start(1, 3, 3));
    w.state.flags.set(7, c.flag);
    // The flag is set after entry, when the pages have already been chosen, so they must be chosen
    // again before the check.
    w.field->ReselectAllPages();
    EXPECT_EQ(w.field->FindEvent(5)->currentPage, c.page)
        << c.flag << " " << c.gold << " " << c.carried << " " << c.equipped;
  }
}

TEST(MapEvents, PartyConditionAndNoConditions) {
  field::EventPageTable pages = Pages();
  pages.SetConditions(1, field::kCondParty);
  pages.SetPartyMask(1, 0);  // an empty mask never counts
  pages.SetConditions(2, field::kCondParty);
  pages.SetPartyMask(2, 0b110);
  World w;
  w.partySize = 2;
  // With two members the party is heroes 0 and 2. The mask 0b110 asks for heroes 1 and 2 together,
  // so page 0 stays until the third place brings in hero 1.
  w.order = {0, 2, 1, 3, 4, 5, 6, 7};
  w.AddMap(1, 30, 20);
  w.WriteEvent(5, pages);
  w.PlaceEvent(1, 8, 8, 5);
  ASSERT_TRUE(w.Start(1, 3, 3));
  EXPECT_EQ(w.field->FindEvent(5)->currentPage, 0);
  w.partySize = 3;
  w.field->ReselectAllPages();
  EXPECT_EQ(w.field->FindEvent(5)->currentPage, 2);
}

TEST(MapEvents, MissingOrBadEventFilesAreLeftOff) {
  World w;
  w.AddMap(1, 30, 20);
  w.WriteEvent(5, Pages());
  platform::WriteWholeFile(w.folder + "/eve00006.dat", Bytes(136, 0));  // header size 0
  w.PlaceEvent(1, 8, 8, 5);
  w.PlaceEvent(1, 9, 8, 6);
  w.PlaceEvent(1, 10, 8, 7);  // no file
  w.PlaceEvent(1, 4, 9, 5);   // one event in two cells: two characters
  ASSERT_TRUE(w.Start(1, 3, 3));
  ASSERT_EQ(w.field->Events().size(), 2u);
  EXPECT_EQ(w.field->Events()[0]->x, 8);  // row by row
  EXPECT_EQ(w.field->Events()[1]->x, 4);
}

TEST(MapEvents, GraphicAndFacingFromThePage) {
  field::EventPageTable pages = Pages();
  // The low six bits are the figure, the bits above them the facing: 5 + 3 * 64 = 197 gives figure
  // 5 facing 3. The 300 on page 1 is 256 + 44, a tile graphic, and is kept undivided.
  pages.SetGraphic(0, 5 | (3 << 6));
  pages.SetGraphic(1, 300);
  pages.SetConditions(1, field::kCondFlag);
  pages.SetFlag(1, 1);
  World w;
  w.AddMap(1, 30, 20);
  w.WriteEvent(5, pages);
  w.PlaceEvent(1, 8, 8, 5);
  ASSERT_TRUE(w.Start(1, 3, 3));
  field::EventCharacter* e = w.field->FindEvent(5);
  EXPECT_EQ(e->graphic, 5);
  EXPECT_EQ(e->facing, 3);
  w.state.flags.set(1);
  w.state.pagesDirty = true;
  w.Pass();
  EXPECT_EQ(e->graphic, 300);
}

// A world with one event in front of the leader (who stands at (5,5) facing
// right) and a record of every run.
struct TriggerWorld : World {
  std::vector<int> ran;
  // Both pages share trigger and layer; only page 1 needs flag 3, so setting that flag changes the
  // page without changing how the event is started.
  TriggerWorld(int trigger, int x, int y, int layer = 1) {
    AddMap(1, 30, 20);
    field::EventPageTable pages = Pages();
    pages.SetTrigger(0, trigger);
    pages.SetLayer(0, layer);
    pages.SetConditions(1, field::kCondFlag);
    pages.SetFlag(1, 3);
    pages.SetTrigger(1, trigger);
    pages.SetLayer(1, layer);
    WriteEvent(9, pages);
    PlaceEvent(1, x, y, 9);
    // Captures this, so the world must stay where it was built: a copy's script would still write
    // to the first one's list.
    script = [this](const EventFile&, int page, int, field::EventCharacter*) {
      ran.push_back(page);
    };
  }
  void Begin() {
    ASSERT_TRUE(Start(1, 5, 5));
    Pass();
    Leader().facing = 1;
    Passes(2);
  }
};

TEST(MapEventTriggers, ActionKeyWithCooldownAndAcrossACounter) {
  {
    TriggerWorld w(field::kTriggerAction, 6, 5);
    w.Begin();
    w.Pass(-1, platform::VK_SPACE);
    EXPECT_EQ(w.ran.size(), 1u);
    // Presses 2 to 10 fall within the cooldown. The second run may come on press 11 or 12.
    for (int i = 0; i < 9; ++i) w.Pass(-1, platform::VK_SPACE);
    EXPECT_EQ(w.ran.size(), 1u) << "10 ticks of cooldown";
    w.Pass(-1, platform::VK_SPACE);
    w.Pass(-1, platform::VK_SPACE);
    EXPECT_EQ(w.ran.size(), 2u);
  }
  {
    TriggerWorld w(field::kTriggerAction, 7, 5);
    w.SetTile(1, 6, 5, kCounter);
    w.Begin();
    w.Pass(-1, platform::VK_RETURN);
    EXPECT_EQ(w.ran.size(), 1u) << "answers across the counter";
  }
  {
    TriggerWorld w(field::kTriggerAction, 7, 5);
    w.Begin();
    w.Pass(-1, platform::VK_RETURN);
    EXPECT_TRUE(w.ran.empty()) << "two cells away without a counter";
  }
}

TEST(MapEventTriggers, TouchOnArrivalAndOnBump) {
  {
    // Below the party: stepping onto its cell runs it.
    TriggerWorld w(field::kTriggerTouch, 6, 5, 0);
    w.Begin();
    w.Step(1);
    EXPECT_EQ(w.Leader().x, 6);
    EXPECT_EQ(w.ran.size(), 1u);
  }
  {
    // Same level: the leader bumps into it and stays.
    TriggerWorld w(field::kTriggerTouch, 6, 5);
    w.Begin();
    w.Step(1);
    // The step is refused and yet the event runs once: a bump counts as a touch.
    EXPECT_EQ(w.Leader().x, 5);
    EXPECT_EQ(w.ran.size(), 1u);
  }
  {
    // An action-key event is not run by arrival.
    TriggerWorld w(field::kTriggerAction, 6, 5, 0);
    w.Begin();
    w.Step(1);
    EXPECT_TRUE(w.ran.empty());
  }
}

TEST(MapEventTriggers, EventWalkingIntoThePlayerTurnsBackAndTouches) {
  TriggerWorld w(field::kTriggerTouch, 6, 5);
  w.Begin();
  field::EventCharacter* e = w.field->FindEvent(9);
  // The leader stands on the target cell, yet the step is taken up at first, so command is 3 right
  // away. Within the twelve passes it ends with the event still at x = 6.
  w.field->StartStep(*e, 3);
  ASSERT_EQ(e->command, 3);
  w.Passes(12);
  EXPECT_EQ(w.ran.size(), 1u);
  EXPECT_EQ(e->x, 6);
  EXPECT_EQ(e->command, field::kNoCommand);
  EXPECT_EQ(w.Leader().x, 5);
}

TEST(MapEventTriggers, MovementLockOneHoldsEventsWithoutASuspendedRoute) {
  for (bool suspended : {false, true}) {
    World w;
    w.AddMap(1, 30, 20);
    field::EventPageTable pages = Pages();
    w.WriteEvent(9, pages, {field::Bytes{1, 1, 1}, {}, {}, {}});
    w.PlaceEvent(1, 8, 8, 9);
    ASSERT_TRUE(w.Start(1, 3, 3));
    field::EventCharacter* e = w.field->FindEvent(9);
    w.state.movementLock = 1;
    // A resumeIndex other than 0 marks a script stopped partway. Its event still walks under lock
    // 1: the route's three steps right take it from 8 to 11.
    if (suspended) e->resumeIndex = 4;
    w.Passes(40);
    EXPECT_EQ(e->x, suspended ? 11 : 8) << suspended;
  }
}

TEST(MapEventTriggers, AutomaticRunsOnceUntilItsPageChanges) {
  TriggerWorld w(field::kTriggerAuto, 10, 10);
  w.Begin();
  w.Passes(20);
  EXPECT_EQ(w.ran, std::vector<int>{0});
  // After its run an automatic event is held at -1; the change to page 1 below lets it run once
  // more.
  EXPECT_EQ(w.field->FindEvent(9)->cooldown, -1);
  w.state.flags.set(3);
  w.state.pagesDirty = true;
  w.Passes(5);
  EXPECT_EQ(w.ran, (std::vector<int>{0, 1}));
}

TEST(MapEventTriggers, AutomaticEventOffTheViewWaits) {
  // The view is 20 cells wide (640 / 32) and starts at column 0 for a leader at x = 5, so x = 28
  // lies outside it.
  TriggerWorld w(field::kTriggerAuto, 28, 5);
  w.Begin();
  w.Passes(10);
  EXPECT_TRUE(w.ran.empty());
}

TEST(RunEvent, StartPageAndIndex) {
  World w;
  w.AddMap(1, 30, 20);
  field::EventPageTable pages = Pages();
  pages.SetConditions(2, field::kCondItem);
  pages.SetItem(2, 4);
  w.WriteEvent(0, Pages());
  w.WriteEvent(99999, pages);
  w.WriteEvent(8, pages);
  w.PlaceEvent(1, 9, 9, 8);
  w.equipment[0][0] = 4;  // equipped, not carried
  ASSERT_TRUE(w.Start(1, 3, 3));
  std::vector<std::tuple<int, int, int>> started;
  w.script = [&](const EventFile&, int page, int index, field::EventCharacter*) {
    started.push_back({page, index, 0});
  };
  w.field->RunEvent(0, nullptr);
  // A place to continue from: the next RunEvent(0) starts at page 3, index 17, and sets the event
  // to -1, so the record is used once.
  w.field->Resume() = {0, 3, 17, nullptr};
  w.field->RunEvent(0, nullptr);
  EXPECT_EQ(w.field->Resume().event, -1);
  // 99999 chooses from carried items only.
  w.field->RunEvent(99999, nullptr);
  field::EventCharacter* e = w.field->FindEvent(8);
  EXPECT_EQ(e->currentPage, 2);
  e->resumeIndex = 6;
  w.field->RunEvent(8, e);
  EXPECT_EQ(e->resumeIndex, 0);
  // A missing file runs nothing.
  w.field->RunEvent(4, nullptr);
  EXPECT_FALSE(w.scriptRunning);
  using T = std::tuple<int, int, int>;
  // The third run shows page 0 because item 4 is only equipped, while event 8 on the map, with the
  // same table, stands on page 2 and continues at its resumeIndex of 6.
  EXPECT_EQ(started, (std::vector<T>{T{0, 0, 0}, T{3, 17, 0}, T{0, 0, 0}, T{2, 6, 0}}));
  // Five calls but four runs: the call without a file leaves no record.
  ASSERT_EQ(w.field->Runs().size(), 4u);
  EXPECT_EQ(w.field->Runs()[3].event, 8);
}

TEST(RunEvent, TableLongerThanDeclaredDoesNotRun) {
  World w;
  w.AddMap(1, 30, 20);
  EventFile f = SampleFile();
  Bytes b = field::WriteEventFile(f);
  // Declares the string table shorter than it is. ReadEventFile answers Ok to that and sets
  // stringTableLong; RunEvent is stricter and starts no script.
  b[132] = 1;
  platform::WriteWholeFile(w.folder + "/eve00003.dat", b);
  ASSERT_TRUE(w.Start(1, 3, 3));
  int runs = 0;
  w.script = [&](const EventFile&, int, int, field::EventCharacter*) { ++runs; };
  w.field->RunEvent(3, nullptr);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(w.scriptRunning);
}

}  // namespace

// Scripts run on a small field: messages and their waits, choices and their
// case blocks, the commands on the game state, routes with suspension and
// resumption, transfers, and what bad parameters do (nothing).
#include <gtest/gtest.h>

#include <set>

#include "game/audio/Music.h"
#include "game/common/Random.h"
#include "platform/Files.h"
#include "tests/events/InterpreterWorld.h"

namespace {

using namespace eventtest;
using game::ScriptEnd;

constexpr int kEvent = 50;

class Scripts : public EventTest {};

TEST_F(Scripts, AMessageExpandsItsCodes) {
  Start();
  w_.partySize = 2;
  w_.gold = 1234;
  WriteEvent(kEvent, {Cmd(0x01, 1, 0)}, {{1, S("$0、$Gの$U。$N人の勇者$S1$W00")}});
  const uint32_t start = platform::Ticks();
  EXPECT_EQ(Run(kEvent), ScriptEnd::Stopped);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "アレン、1234のゴールド。２人の勇者たち");
  // $W00 waits for a confirm, though the message itself is a timed one: no
  // one answered, so only the run's limit ended it.
  EXPECT_TRUE(game_->stoppedByLimit);
  EXPECT_GE(platform::Ticks() - start, kRunLimitMs);
}

TEST_F(Scripts, MessageWaits) {
  Start();
  // A timed message (a tenth of a second) and one that waits for a confirm,
  // at the bottom: the window moves down.
  int top = -1;
  WriteEvent(kEvent, {Cmd(0x01, 1, 0), Cmd(0x01, 2, 3)}, {{1, "a"}, {2, "b"}});
  EXPECT_EQ(
      Run(kEvent, {{ui::kMessageSlot,
                    {VK_RETURN},
                    [&] { top = toolkit_->SlotWindow(ui::kMessageSlot)->WindowRect().top; }}}),
      ScriptEnd::Finished);
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(top, events::kMessageBottom);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"a", "b"}));
  // The end of the run has the field close the window.
  EXPECT_EQ(w_.services.closeMessage, 1);
}

// A wait of years still lets time pass (its end once wrapped round to the
// past and the clock stood still), so stopping the game ends it.
TEST_F(Scripts, AnEndlessWaitEndsWhenTheGameStops) {
  Start();
  WriteEvent(kEvent, {Cmd(0x0D, 1 << 30), Cmd(0x0A, 7, 7, 0)});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Stopped);
  EXPECT_TRUE(game_->stoppedByLimit);
  EXPECT_NE(w_.state.party.gold, 7);
}

// Bit 1 of a message's flags puts it at the bottom, bit 0 has it wait for a
// confirm instead of its time: each bit alone and both together.
struct MessageFlagsCase {
  int flags;
  int top;
  bool waitsForConfirm;
};

class MessageFlags : public EventTest, public ::testing::WithParamInterface<MessageFlagsCase> {};

TEST_P(MessageFlags, PlaceTheWindowAndChooseTheWait) {
  const MessageFlagsCase c = GetParam();
  Start();
  // Timed messages last half a second here; the confirm comes only after a
  // second, so a timed message is over before it could be given.
  w_.project.systemWord = (w_.project.systemWord & ~0xFFFFu) | 5;
  int top = -1;
  bool confirmed = false;
  WriteEvent(kEvent, {Cmd(0x01, 1, c.flags)}, {{1, "a"}});
  EXPECT_EQ(Run(kEvent, {{ui::kMessageSlot,
                          {},
                          [&] { top = toolkit_->SlotWindow(ui::kMessageSlot)->WindowRect().top; },
                          50},
                         {ui::kMessageSlot, {VK_RETURN}, [&] { confirmed = true; }, 1000}}),
            ScriptEnd::Finished);
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(top, c.top);
  EXPECT_EQ(confirmed, c.waitsForConfirm);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"a"}));
}

INSTANTIATE_TEST_SUITE_P(Bits, MessageFlags,
                         ::testing::Values(MessageFlagsCase{0, events::kMessageTop, false},
                                           MessageFlagsCase{1, events::kMessageTop, true},
                                           MessageFlagsCase{2, events::kMessageBottom, false},
                                           MessageFlagsCase{3, events::kMessageBottom, true}),
                         [](const ::testing::TestParamInfo<MessageFlagsCase>& i) {
                           return "Flags" + std::to_string(i.param.flags);
                         });

TEST_F(Scripts, WaitOverridesAndAZeroMessageWait) {
  Start();
  // $W applies even though choices follow: the list opens half a second
  // after the message instead of at once.
  uint32_t start = 0, answered = 0;
  WriteEvent(kEvent, {Cmd(0x01, 1, 0), Cmd(0x02, 2, 1, 0x01000000)}, {{1, "x$W05"}, {2, "a"}});
  start = platform::Ticks();
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}, [&] { answered = platform::Ticks(); }}});
  EXPECT_GE(answered - start, 500u + 300u);
  WriteEvent(kEvent, {Cmd(0x01, 1, 0), Cmd(0x02, 2, 1, 0x01000000)}, {{1, "x"}, {2, "a"}});
  start = platform::Ticks();
  Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}, [&] { answered = platform::Ticks(); }}});
  EXPECT_LT(answered - start, 500u);
  // With a message wait of 0 a timed message waits for a confirm.
  w_.project.systemWord &= ~0xFFFFu;
  WriteEvent(kEvent, {Cmd(0x01, 1, 0)}, {{1, "x"}});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Stopped);
  EXPECT_TRUE(game_->stoppedByLimit);
}

TEST_F(Scripts, AMessageBeforeChoicesStaysWhileTheyAreShown) {
  Start();
  bool bothShown = false;
  std::vector<std::string> entries;
  // Labels 1, 2, 3, 4 packed first choice highest; the second is chosen.
  WriteEvent(kEvent,
             {Cmd(0x01, 1, 1), Cmd(0x02, 2, 4, 0x01020304), Cmd(0x0C, 1, 0, 0, 1, 1),
              Cmd(0x0A, 1, 0, 1, 0, 1), Cmd(0x0C, 2, 0, 0, 2, 1), Cmd(0x0A, 20, 0, 1, 0, 1),
              Cmd(0x0C, 3, 0, 0, 3, 1), Cmd(0x0A, 300, 0, 1, 0, 1), Cmd(0x0C, 4, 0, 0, 4, 1),
              Cmd(0x0A, 4000, 0, 1, 0, 1), Cmd(0x03, 0, 0, 0, 0, 0), Cmd(0x0A, 50000, 0, 1)},
             {{1, S("どれ？")}, {2, S("東, 西,南,$0")}});
  EXPECT_EQ(Run(kEvent, {{ui::kChoiceSlot,
                          {VK_DOWN, VK_RETURN},
                          [&] {
                            bothShown = toolkit_->SlotWindow(ui::kMessageSlot) != nullptr;
                            ui::ToolkitWindow* list = toolkit_->SlotWindow(ui::kChoiceSlot);
                            for (int f = 1; f <= 4; ++f)
                              entries.push_back(platform::Cp932ToUtf8(list->FieldText(f)));
                          }}}),
            ScriptEnd::Finished);
  // The message did not wait for its confirm, though b bit 0 asks for one.
  EXPECT_TRUE(bothShown);
  EXPECT_EQ(entries, (std::vector<std::string>{"東", "西", "南", "アレン"}));
  // Case 2 ran, then the block end was found and the script went on.
  EXPECT_EQ(w_.gold, 50020);
  EXPECT_EQ(toolkit_->SlotWindow(ui::kChoiceSlot), nullptr);
}

// The case records of the outer block are at depth 1 and its end at 0; the
// inner block inside case 1 has its cases at depth 2 and its end at 1.
std::vector<data::EventCommandRecord> NestedChoices(int innerLabels) {
  return {Cmd(0x02, 1, 2, 0x01020000),  Cmd(0x0C, 1, 0, 0, 1, 1),
          Cmd(0x02, 1, 2, innerLabels), Cmd(0x0C, 5, 0, 0, 5, 2),
          Cmd(0x0A, 1, 0, 1, 0, 2),     Cmd(0x0C, 2, 0, 0, 2, 2),  // label 2 inside the inner block
          Cmd(0x0A, 10, 0, 1, 0, 2),    Cmd(0x03, 1, 0, 0, 0, 1),
          Cmd(0x0A, 100, 0, 1, 0, 1),   Cmd(0x0C, 2, 0, 0, 2, 1),
          Cmd(0x0A, 1000, 0, 1, 0, 1),  Cmd(0x03, 0, 0, 0, 0, 0),
          Cmd(0x0A, 10000, 0, 1)};
}

TEST_F(Scripts, CaseBlocksNestAndFallThroughToTheirEnd) {
  Start();
  struct Case {
    const char* what;
    int innerLabels;
    std::vector<int> outerKeys, innerKeys;
    int gold;
  } cases[] = {
      // Outer case 1, inner case 5: falling through inner case 2's record
      // skips to the inner end; then the outer case 2 record skips the rest.
      {"nested fall-through", 0x05020000, {VK_RETURN}, {VK_RETURN}, 10101},
      // Inner label 0: the next record is the inner case 5 record, which
      // skips the whole inner block.
      {"label 0", 0x00020000, {VK_RETURN}, {VK_RETURN}, 10100},
      // Outer choice 2 jumps to the first record labelled 2 after the
      // choice command, inside case 1's nested block.
      {"first label wins", 0x05020000, {VK_DOWN, VK_RETURN}, {}, 10110},
  };
  for (const Case& c : cases) {
    w_.gold = 0;
    WriteEvent(kEvent, NestedChoices(c.innerLabels), {{1, "a,b"}});
    std::deque<Answer> answers = {{ui::kChoiceSlot, c.outerKeys}};
    if (!c.innerKeys.empty()) answers.push_back({ui::kChoiceSlot, c.innerKeys});
    EXPECT_EQ(Run(kEvent, answers), ScriptEnd::Finished) << c.what;
    EXPECT_EQ(w_.gold, c.gold) << c.what;
  }
}

TEST_F(Scripts, AMissingCaseOrBlockEndEndsTheScript) {
  Start();
  // Label 9 names no case.
  WriteEvent(kEvent,
             {Cmd(0x02, 1, 1, 0x09000000), Cmd(0x0A, 1, 0, 1), Cmd(0x0C, 1, 0, 0, 1, 1),
              Cmd(0x0A, 2, 0, 1)},
             {{1, "a"}});
  EXPECT_EQ(Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}}}), ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 0);
  // A case record whose block end is missing.
  WriteEvent(kEvent, {Cmd(0x0C, 1, 0, 0, 1, 3), Cmd(0x0A, 1, 0, 1), Cmd(0x03, 0, 0, 0, 0, 1)});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 0);
  // No choice count: no list, label 0, the next record.
  WriteEvent(kEvent, {Cmd(0x02, 1, 0, 0x01000000), Cmd(0x0A, 7, 0, 1)}, {{1, "a"}});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 7);
  // A choice cancelled with Esc stays open until a choice is made.
  WriteEvent(kEvent,
             {Cmd(0x02, 1, 2, 0x01020000), Cmd(0x0C, 1, 0, 0, 1, 1), Cmd(0x0A, 1, 0, 1, 0, 1),
              Cmd(0x0C, 2, 0, 0, 2, 1), Cmd(0x0A, 2, 0, 1, 0, 1), Cmd(0x03)},
             {{1, "a,b"}});
  w_.gold = 0;
  EXPECT_EQ(Run(kEvent, {{ui::kChoiceSlot, {VK_ESCAPE}}, {ui::kChoiceSlot, {VK_DOWN, VK_RETURN}}}),
            ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 2);
}

TEST_F(Scripts, AChoiceDiscardsAConfirmInItsFirstFifthOfASecond) {
  Start();
  WriteEvent(kEvent,
             {Cmd(0x02, 1, 2, 0x01020000), Cmd(0x0C, 1, 0, 0, 1, 1), Cmd(0x0A, 1, 0, 1, 0, 1),
              Cmd(0x0C, 2, 0, 0, 2, 1), Cmd(0x0A, 2, 0, 1, 0, 1), Cmd(0x03)},
             {{1, "a,b"}});
  // Enter at once is dropped; Down and Enter later choose the second entry.
  EXPECT_EQ(Run(kEvent, {{ui::kChoiceSlot, {VK_RETURN}, nullptr, 40},
                         {ui::kChoiceSlot, {VK_DOWN, VK_RETURN}}}),
            ScriptEnd::Finished);
  EXPECT_FALSE(game_->stoppedByLimit);
  EXPECT_EQ(w_.gold, 2);
}

TEST_F(Scripts, TheStopFlagEndsAChoice) {
  Start();
  WriteEvent(kEvent, {Cmd(0x02, 1, 2, 0x01020000), Cmd(0x0A, 5, 0, 1)}, {{1, "a,b"}});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Stopped);
  EXPECT_TRUE(game_->stoppedByLimit);
  EXPECT_EQ(w_.gold, 0);
}

// Commands on the game state, each from a fresh state.
TEST_F(Scripts, CommandsOnTheGameState) {
  Start();
  w_.partySize = 2;
  w_.order = {3, 0, 1, 2, 4, 5, 6, 7};
  w_.members[0].heroNumber = 3;
  w_.members[1].heroNumber = 0;
  w_.members[3].heroNumber = 1;
  w_.AddMap(7, 0, 0, data::kMapArea);
  const game::GameState fresh = w_.state;
  struct Case {
    const char* what;
    std::vector<data::EventCommandRecord> commands;
    std::function<void(game::GameState&)> before;
    std::function<void(const game::GameState&)> check;
  } cases[] = {
      {"0x0A c=2 adds",
       {Cmd(0x0A, 5, 5, 2)},
       [](auto& s) { s.party.gold = 10; },
       [](auto& s) {
         EXPECT_EQ(s.party.gold, 15);
         EXPECT_TRUE(s.pagesDirty);
       }},
      {"gold stays within its range",
       {Cmd(0x0A, -50, -50, 1)},
       [](auto& s) { s.party.gold = 10; },
       [](auto& s) { EXPECT_EQ(s.party.gold, 0); }},
      {"gold at most 100000000",
       {Cmd(0x0A, 2000000000, 0, 0)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.party.gold, 100000000); }},
      {"0x0B c=2 sets hero 1",
       {Cmd(0x0B, 7, 7, 2)},
       [](auto& s) {
         for (auto& m : s.party.members) m.experience = 100;
       },
       [](auto& s) {
         EXPECT_EQ(s.party.members[1].experience, 7);  // hero 1's record
         EXPECT_EQ(s.party.members[0].experience, 100);
       }},
      {"experience of the party, added and clamped",
       {Cmd(0x0B, 99999, 0, 1)},
       [](auto& s) {
         for (auto& m : s.party.members) m.experience = 100;
       },
       [](auto& s) {
         EXPECT_EQ(s.party.members[0].experience, 100000);
         EXPECT_EQ(s.party.members[1].experience, 100000);
         EXPECT_EQ(s.party.members[2].experience, 100);  // not in the party
       }},
      {"HP clamps to the maximum, by the low 16 bits",
       {Cmd(0x10, 0x10005, 0, 1)},
       [](auto& s) { s.party.members[0].hp = 28; },
       [](auto& s) { EXPECT_EQ(s.party.members[0].hp, 30); }},
      {"MP set on hero 2, outside the party",
       {Cmd(0x11, -4, -4, 4)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.party.members[3].mp, 0); }},
      {"0x0F to the same state does not raise PagesDirty",
       {Cmd(0x0F, 9, 1)},
       [](auto& s) { s.flags.set(9); },
       [](auto& s) { EXPECT_FALSE(s.pagesDirty); }},
      {"0x0F b other than 1 clears",
       {Cmd(0x0F, 9, 2)},
       [](auto& s) { s.flags.set(9); },
       [](auto& s) {
         EXPECT_FALSE(s.flags.test(9));
         EXPECT_TRUE(s.pagesDirty);
       }},
      {"0x0F outside 0..1023",
       {Cmd(0x0F, 1024, 1), Cmd(0x0F, -1, 1)},
       nullptr,
       [](auto& s) {
         EXPECT_TRUE(s.flags.none());
         EXPECT_FALSE(s.pagesDirty);
       }},
      {"learn magic for the party",
       {Cmd(0x12, 0, 42)},
       nullptr,
       [](auto& s) {
         EXPECT_EQ(s.party.magicLevels[3][42], 1);
         EXPECT_EQ(s.party.magicLevels[0][42], 1);
         EXPECT_EQ(s.party.magicLevels[1][42], 0);
       }},
      {"learn magic above 99 does nothing",
       {Cmd(0x12, 0, 100)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.party.magicLevels, game::GameState{}.party.magicLevels); }},
      {"items clamp to the cap",
       {Cmd(0x14, 30, 30, 2 * 12 + 1)},
       nullptr,
       [](auto& s) {
         EXPECT_EQ(s.party.items[12], 20);
         EXPECT_TRUE(s.pagesDirty);
       }},
      {"item above 99 does nothing",
       {Cmd(0x14, 1, 1, 2 * 100 + 1)},
       nullptr,
       [](auto& s) { EXPECT_FALSE(s.pagesDirty); }},
      {"0x18 b=3 adds a quarter",
       {Cmd(0x18, 0, 3)},
       [](auto& s) {
         s.party.members[0].hp = 1;
         s.party.members[1].hp = 30;
         s.party.members[0].mp = 0;
       },
       [](auto& s) {
         EXPECT_EQ(s.party.members[0].hp, 1 + 7);
         EXPECT_EQ(s.party.members[1].hp, 30);
         EXPECT_EQ(s.party.members[0].mp, 5);
       }},
      {"0x18 step outside 0..3",
       {Cmd(0x18, 0, 4)},
       [](auto& s) { s.party.members[0].hp = 1; },
       [](auto& s) { EXPECT_EQ(s.party.members[0].hp, 1); }},
      {"movement locks",
       {Cmd(0x24), Cmd(0x26)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.movementLock, 1); }},
      {"0x25 needs a character",
       {Cmd(0x25)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.movementLock, 0); }},
      {"town list: an area is added once",
       {Cmd(0x2D, 7, 1), Cmd(0x2D, 7, 1)},
       nullptr,
       [](auto& s) {
         EXPECT_EQ(s.places.townList[0], 7);
         EXPECT_EQ(s.places.townList[1], 0);
       }},
      {"0x2D keeps the list for a non-area map",
       {Cmd(0x2D, 2, 1), Cmd(0x2D, 9, 1)},
       nullptr,
       [](auto& s) { EXPECT_EQ(s.places.townList[0], 0); }},
      {"town list: removing moves the rest up",
       {Cmd(0x2D, 5, 0), Cmd(0x2D, 8, 0)},
       [](auto& s) {
         s.places.townList[0] = 4, s.places.townList[1] = 5, s.places.townList[2] = 6;
       },
       [](auto& s) {
         EXPECT_EQ(s.places.townList[0], 4);
         EXPECT_EQ(s.places.townList[1], 6);
         EXPECT_EQ(s.places.townList[2], 0);
       }},
      {"town list full",
       {Cmd(0x2D, 7, 1)},
       [](auto& s) { s.places.townList.fill(3); },
       [](auto& s) { EXPECT_EQ(s.places.townList.back(), 3); }},
      {"return town, teleport lock, transitions",
       {Cmd(0x22, 4), Cmd(0x2E, 1), Cmd(0x32, 2, 9), Cmd(0x32, 3, 9)},
       nullptr,
       [](auto& s) {
         EXPECT_EQ(s.places.returnTown, 4);
         EXPECT_EQ(s.places.teleportLock, 1);
         EXPECT_EQ(s.transitionEffects, (std::array<int, 3>{0, 0, 9}));
       }},
      {"save forbid and allow",
       {Cmd(0x34, 12), Cmd(0x34, 11)},
       [](auto& s) { s.saveAllowed = true; },
       [](auto& s) { EXPECT_FALSE(s.saveAllowed); }},
      {"0x36 sets the return town",
       {Cmd(0x36, 0)},
       [](auto& s) { s.places.returnTown = 3; },
       [](auto& s) { EXPECT_EQ(s.places.returnTown, 0); }},
  };
  for (const Case& c : cases) {
    w_.state.party = fresh.party;
    w_.state.flags = fresh.flags;
    w_.state.pagesDirty = false;
    w_.state.movementLock = 0;
    w_.state.places = fresh.places;
    w_.state.saveAllowed = false;
    w_.state.transitionEffects = {};
    if (c.before) c.before(w_.state);
    WriteEvent(kEvent, c.commands);
    EXPECT_EQ(Run(kEvent), ScriptEnd::Finished) << c.what;
    SCOPED_TRACE(c.what);
    c.check(w_.state);
  }
}

TEST_F(Scripts, RandomRangesAndSpeeds) {
  Start();
  game::Random::Seed(7);
  // A range gives values inside it; a reversed one gives its first bound.
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    WriteEvent(kEvent, {Cmd(0x0A, 3, 6, 0)});
    Run(kEvent);
    seen.insert(w_.gold);
  }
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
  WriteEvent(kEvent, {Cmd(0x0A, 9, 2, 0)});
  Run(kEvent);
  EXPECT_EQ(w_.gold, 9);
  // 0x29 with the add bit and a negative range slows everyone down to 1.
  WriteEvent(kEvent, {Cmd(0x29, -30, -25, 1)});
  Run(kEvent);
  EXPECT_EQ(w_.Leader().speed, 1);
  for (int h = 0; h < 8; ++h) EXPECT_EQ(w_.field->HeroWalker(h).speed, 1);
  WriteEvent(kEvent, {Cmd(0x29, 50, 50, 0), Cmd(0x35, 3), Cmd(0x35, 7)});
  Run(kEvent);
  EXPECT_EQ(w_.Leader().speed, 20);
  for (int h = 0; h < 8; ++h) EXPECT_EQ(w_.field->HeroWalker(h).vehicle, 3);
}

// The parties a battle command draws from: b = a or b = 0 fights party a
// alone; otherwise a .. b (and a lower b draws a .. a + |b - a + 1| - 1).
TEST_F(Scripts, TheBattleCommandDrawsItsPartyFromTheRange) {
  Start();
  const struct {
    int a, b;
    std::set<std::string> parties;
  } cases[] = {
      {5, 5, {"battle 4 no-escape=0"}},
      {5, 0, {"battle 4 no-escape=0"}},
      {1, 0, {"battle 0 no-escape=0"}},
      {2, 4, {"battle 1 no-escape=0", "battle 2 no-escape=0", "battle 3 no-escape=0"}},
      {5, 4, {"battle 4 no-escape=0"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> drawn;
    game::Random::Seed(3);
    for (int i = 0; i < 40; ++i) {
      WriteEvent(kEvent, {Cmd(0x04, c.a, c.b, 0)});
      Run(kEvent);
      drawn.insert(interpreter_->Requests().back());
    }
    EXPECT_EQ(drawn, c.parties) << c.a << " " << c.b;
  }
}

TEST_F(Scripts, RequestsForOtherSubsystemsAreRecordedAndTheScriptGoesOn) {
  Start();
  w_.partySize = 2;
  WriteEvent(
      kEvent,
      {Cmd(0x04, 3, 3, 1), Cmd(0x1A, 1, 2), Cmd(0x1D, 2, 0x646464), Cmd(0x1F, 4), Cmd(0x0E, 1, 0),
       Cmd(0x13, 2, 2, 3), Cmd(0x16, 0, 1), Cmd(0x17, 0x105, 2), Cmd(0x34, 0), Cmd(0x0A, 1, 0, 0)},
      {{1, "pic.bmp"}});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  // The state dump lists every request; the services see those above the
  // interpreter, a status change once per member it names.
  EXPECT_EQ(interpreter_->Requests(),
            (std::vector<std::string>{"battle 2 no-escape=1", "picture pic.bmp 2", "tint 2 6579300",
                                      "erase 4", "movie pic.bmp 0", "level 1 2 add", "status 0 1",
                                      "party 5 2", "save"}));
  EXPECT_EQ(services_.calls,
            (std::vector<std::string>{"battle 2 no-escape=1", "level 1 2 add", "status hero 1 1",
                                      "status hero 2 1", "save"}));
  // The party became heroes 1 and 3.
  EXPECT_EQ(w_.partySize, 2);
  EXPECT_EQ(w_.state.party.order[1], 2);
  EXPECT_EQ(w_.gold, 1);
  EXPECT_TRUE(interpreter_->NoEscape());
}

// A command that meets something the game lacks says so in the log, one
// line each, and the script goes on.
TEST_F(Scripts, CommandsThatNameWhatTheGameLacksLogALine) {
  Start();
  w_.databases.enemyParties[0].count = 1;  // party 1 has a monster; party 2 is empty
  w_.databases.items[0].name.Set("herb");
  platform::WriteWholeFile(w_.folder + "/here.bmp", platform::Bytes{0x42, 0x4D});
  WriteEvent(
      kEvent,
      {Cmd(0x05, 9, 1, 1), Cmd(0x1A, 1, 0), Cmd(0x1A, 2, 0), Cmd(0x04, 2, 2, 0), Cmd(0x04, 1, 1, 0),
       Cmd(0x21, 4), Cmd(0x15, 3, 0), Cmd(0x1C, 4, 5, 0), Cmd(0x06, 6, 0, 0), Cmd(0x0A, 7, 7, 0)},
      {{1, "gone.bmp"},
       {2, "here.bmp"},
       {3, "ding.wav"},
       {4, "X.X"},
       {5, "a\nb\nc"},
       {6, "TOWN.mid"}},
      {{1, 1}});
  ::testing::internal::CaptureStderr();
  const ScriptEnd end = Run(kEvent, {{ui::kChoiceSlot, {VK_ESCAPE}}});
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(end, ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 7);  // the script ran to its end
  const std::string at = "kivora: event 50 page 0 command ";
  for (const std::string& line : {
           at + "0: map 9 has no place (1, 1) to enter; the party stays\n",
           at + "1: the picture \"gone.bmp\" is not in the game folder\n",
           at + "3: enemy party 2 has no monsters; no battle\n",
           at + "5: route 4 is not in the event's route table; no route\n",
           at + "6: the sound \"ding.wav\" is not in the game folder\n",
           at + "7: the shop sells item 2, which has no record\n",
           at + "8: the music file \"TOWN.mid\" is not in the game folder\n",
       })
    EXPECT_NE(log.find(line), std::string::npos) << line << "in:\n" << log;
  // Nothing about what is there: here.bmp, party 1, item 0.
  EXPECT_EQ(log.find(at + "2:"), std::string::npos) << log;
  EXPECT_EQ(log.find(at + "4:"), std::string::npos) << log;
  EXPECT_EQ(log.find("item 0"), std::string::npos) << log;
}

// A battle that is lost ends the script.
struct LosingServices : StandInEventServices {
  events::BattleResult RunBattle(int party, bool noEscape) override {
    StandInEventServices::RunBattle(party, noEscape);
    return events::BattleResult::Lost;
  }
};

TEST_F(Scripts, ALostBattleEndsTheScript) {
  Start();
  LosingServices losing;
  events::Interpreter interpreter(events::EventWorld{w_.state, w_.data, *w_.field, *toolkit_,
                                                     losing, nullptr, nullptr, nullptr, nullptr});
  w_.script = [&](const field::EventFile& f, int page, int index, field::EventCharacter* c) {
    lastEnd_ = interpreter.RunScript(f, kEvent, page, index, c);
  };
  WriteEvent(kEvent, {Cmd(0x04, 1, 0, 0), Cmd(0x0A, 1, 0, 0)});
  Run(kEvent);
  EXPECT_EQ(losing.calls, (std::vector<std::string>{"battle 0 no-escape=0"}));
  EXPECT_EQ(w_.gold, 0);
}

// An event character standing next to the party at (6, 5).
field::EventCharacter& PlaceCharacter(fieldtest::World& w, int event) {
  w.PlaceEvent(1, 6, 5, event);
  w.field->SetCurrentMap(-1);
  EXPECT_TRUE(w.field->EnterMap(1, 5, 5));
  w.screenState = game::ScreenState::FieldShown;
  field::EventCharacter* c = w.field->FindEvent(event);
  EXPECT_NE(c, nullptr);
  return *c;
}

TEST_F(Scripts, PlayerRouteThenOwnRouteSuspendOnceAndResumeAfterBoth) {
  Start();
  WriteEvent(kEvent, {Cmd(0x21, 0), Cmd(0x23, 1), Cmd(0x0A, 1, 0, 1)}, {},
             {data::Bytes{26, 1, 1}, data::Bytes{2, 2}});
  field::EventCharacter& c = PlaceCharacter(w_, kEvent);
  EXPECT_EQ(Run(kEvent, {}, &c), ScriptEnd::Suspended);
  // One suspension: the character's own resume index, no ResumePoint.
  EXPECT_EQ(c.resumeIndex, 2);
  EXPECT_EQ(w_.field->Resume().event, -1);
  EXPECT_TRUE(w_.Leader().HasRoute());
  EXPECT_TRUE(c.HasRoute());
  // The player's route began with a display code: every walker took it.
  EXPECT_EQ(w_.Leader().display, field::kHidden);
  for (int h = 0; h < 8; ++h) EXPECT_EQ(w_.field->HeroWalker(h).display, field::kHidden);
  EXPECT_EQ(w_.gold, 0);
  for (int i = 0; i < 200 && (c.HasRoute() || w_.Leader().HasRoute()); ++i) w_.Pass();
  for (int i = 0; i < 5; ++i) w_.Pass();
  EXPECT_EQ(w_.gold, 1);
  EXPECT_EQ(c.resumeIndex, 0);
}

TEST_F(Scripts, APlayerRouteAloneSuspendsWithAResumePoint) {
  Start();
  WriteEvent(kEvent, {Cmd(0x21, 0), Cmd(0x0A, 1, 0, 1)}, {}, {data::Bytes{1}});
  field::EventCharacter& c = PlaceCharacter(w_, kEvent);
  EXPECT_EQ(Run(kEvent, {}, &c), ScriptEnd::Suspended);
  EXPECT_EQ(w_.field->Resume().event, kEvent);
  EXPECT_EQ(w_.field->Resume().index, 1);
  EXPECT_EQ(w_.field->Resume().character, &c);
  for (int i = 0; i < 100 && w_.gold == 0; ++i) w_.Pass();
  EXPECT_EQ(w_.gold, 1);
  EXPECT_EQ(w_.field->Resume().event, -1);
}

TEST_F(Scripts, RoutesThatCannotSuspend) {
  Start();
  // Without a character 0x23 does nothing and the script goes on; an empty
  // route (route 5 is missing) ends at once instead of waiting forever.
  WriteEvent(kEvent,
             {Cmd(0x21, 0), Cmd(0x23, 1), Cmd(0x0A, 1, 0, 1), Cmd(0x21, 5), Cmd(0x0A, 1, 0, 1),
              Cmd(0x2F), Cmd(0x30), Cmd(0x0A, 1, 0, 1)},
             {}, {data::Bytes{1}});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 3);
  EXPECT_EQ(w_.field->Resume().event, -1);
  // The empty route replaced the first one.
  EXPECT_FALSE(w_.Leader().HasRoute());
}

TEST_F(Scripts, ATransferGoesOnWithoutTheCharacter) {
  Start();
  WriteEvent(kEvent, {Cmd(0x05, 2, 3, 4), Cmd(0x2A, 0, 9), Cmd(0x23, 0), Cmd(0x0A, 1, 0, 1)}, {},
             {data::Bytes{1}});
  field::EventCharacter& c = PlaceCharacter(w_, kEvent);
  EXPECT_EQ(Run(kEvent, {}, &c), ScriptEnd::LeftMap);
  EXPECT_EQ(w_.field->CurrentMap(), 2);
  EXPECT_EQ(w_.Leader().x, 3);
  EXPECT_EQ(w_.Leader().y, 4);
  EXPECT_EQ(w_.gold, 1);
  EXPECT_FALSE(w_.Leader().HasRoute());
  // A map that cannot be entered leaves the party where it is.
  WriteEvent(kEvent, {Cmd(0x05, 99, 1, 1), Cmd(0x05, 1, 500, 1), Cmd(0x0A, 1, 0, 1)});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  EXPECT_EQ(w_.field->CurrentMap(), 2);
  EXPECT_EQ(w_.gold, 2);
}

TEST_F(Scripts, CharacterCommands) {
  Start();
  WriteEvent(kEvent,
             {Cmd(0x2A, 0, 200), Cmd(0x2B, 30, 30, 0), Cmd(0x2C, 3), Cmd(0x25), Cmd(0x28, 0, 70),
              Cmd(0x31, 1, 5, (11 << 8) | 2), Cmd(0x31, 1, 5, 12 << 8)},
             {{1, "REST.mid"}});
  field::EventCharacter& c = PlaceCharacter(w_, kEvent);
  Run(kEvent, {}, &c);
  EXPECT_EQ(c.graphic, 200 % 64);
  EXPECT_EQ(c.speed, 20);
  EXPECT_EQ(c.movementType, 3);
  EXPECT_EQ(w_.state.movementLock, 3);
  EXPECT_EQ(w_.Leader().graphic, 70 % 64);
  EXPECT_EQ(interpreter_->SystemMusic()[11].name.text, "REST.mid");
  EXPECT_EQ(interpreter_->SystemMusic()[11].param1, 5u);
  EXPECT_EQ(interpreter_->SystemMusic()[11].param2, (11u << 8) | 2);
}

TEST_F(Scripts, TextAndRouteNumbersThatNameNothing) {
  Start();
  WriteEvent(kEvent, {Cmd(0x01, 300, 0), Cmd(0x01, -1, 0), Cmd(0x01, 100000, 0), Cmd(0x21, -3),
                      Cmd(0x21, 1000), Cmd(0x0A, 1, 0, 1)});
  EXPECT_EQ(Run(kEvent), ScriptEnd::Finished);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(w_.gold, 1);
}

}  // namespace

namespace {

using namespace eventtest;

class Vehicles : public EventTest {};

TEST_F(Vehicles, ClearingVehiclesFromAVehiclesOwnScript) {
  Start();
  // Two parked vehicles in slots 0 and 1; the first one's own script clears
  // them all while it runs, and the run still ends in order.
  for (int i = 0; i < 2; ++i) {
    field::VehicleSlot& slot = w_.field->Slot(i);
    slot.eventNumber = static_cast<uint16_t>(70 + i);
    slot.map = 1;
    slot.character = std::make_unique<field::EventCharacter>();
    slot.character->eventNumber = static_cast<uint16_t>(70 + i);
    slot.character->PlaceAt(6 + i, 5);
    slot.character->vehicle = field::kBoat;
    slot.character->currentPage = 0;
  }
  field::EventCharacter* boat = w_.field->Slot(0).character.get();
  w_.field->Resume() = field::ResumePoint{70, 0, 1, boat};
  WriteEvent(70, {Cmd(0x36, 2), Cmd(0x2A, 0, 9), Cmd(0x0A, 1, 0, 1)});
  EXPECT_EQ(Run(70, {}, boat), game::ScriptEnd::Finished);
  EXPECT_EQ(w_.gold, 1);
  EXPECT_EQ(w_.state.places.returnTown, 2);
  for (int i = 0; i < field::kVehicleSlots; ++i) {
    EXPECT_EQ(w_.field->Slot(i).character, nullptr) << i;
    EXPECT_EQ(w_.field->Slot(i).eventNumber, 0) << i;
  }
  EXPECT_EQ(w_.field->Resume().character, nullptr);
  // The field goes on without them.
  w_.Passes(5);
  WriteEvent(kEvent, {Cmd(0x0A, 1, 0, 1)});
  Run(kEvent);
  EXPECT_EQ(w_.gold, 2);
}

}  // namespace

namespace {

using namespace eventtest;

class Music : public EventTest {};

TEST_F(Music, MusicCommandsGoToTheMusic) {
  ASSERT_TRUE(w_.Start(1, 5, 5));
  audio::Music music(w_.folder, game_.get(), nullptr, nullptr);
  music.SetSystemMusic(w_.project.musicEntries);
  // The sequencer takes whatever it is given.
  music.SetMciSender([](std::string_view, std::string*, platform::Window*) { return 0u; });
  events::Interpreter interpreter(events::EventWorld{w_.state, w_.data, *w_.field, *toolkit_,
                                                     services_, nullptr, &music, nullptr, nullptr});
  interpreter_.reset();
  w_.script = [&](const field::EventFile& f, int page, int index, field::EventCharacter* c) {
    lastEnd_ = interpreter.RunScript(f, 50, page, index, c);
  };
  platform::WriteWholeFile(w_.folder + "/TOWN.mid", data::Bytes{'M', 'T', 'h', 'd'});
  // A missing file leaves the music as it was; then the town's music with
  // its parameter words, and system music entry 11 replaced.
  WriteEvent(50,
             {Cmd(0x06, 2, 0, 0), Cmd(0x06, 1, 50 | (20 << 16), 0), Cmd(0x31, 1, 7, 11 << 8),
              Cmd(0x31, 1, 7, 12 << 8)},
             {{1, "TOWN.mid"}, {2, "NONE.mid"}});
  Run(50);
  EXPECT_EQ(music.CurrentMusicName(), "TOWN.mid");
  EXPECT_EQ(w_.state.currentMusic, "TOWN.mid");
  EXPECT_EQ(music.CurrentMusicParameters().word1, 50u | (20u << 16));
  EXPECT_EQ(music.SystemMusic()[11].name.text, "TOWN.mid");
  EXPECT_EQ(music.SystemMusic()[11].param1, 7u);
  EXPECT_EQ(&interpreter.SystemMusic(), &music.SystemMusic());
  // "演奏停止" stops it.
  WriteEvent(50, {Cmd(0x06, 1, 0, 0)}, {{1, S("演奏停止")}});
  Run(50);
  EXPECT_EQ(w_.state.currentMusic, S("演奏停止"));
}

}  // namespace

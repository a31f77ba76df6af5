// Whole battles through Battle::Run on a headless display: the list windows'
// choices are given by a script that waits for each window to open.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>

#include "game/battle/Battle.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/common/Random.h"
#include "platform/Cp932.h"
#include "tests/battle/SceneFiles.h"
#include "tests/graphics/FakeDevice.h"
#include "tests/ui/ToolkitFixture.h"

namespace battle {
namespace {

// Choices: when the window of `slot` is open, select `value` in it, or
// cancel it.
struct Choice {
  int slot;
  int value;
  bool cancel = false;
};

class Services final : public BattleServices, public ui::ToolkitHost {
 public:
  std::vector<std::string> calls;
  bool riding = false;
  int cursor = 7;
  // The encounter sound: a jingle whose end is reported after jinglePolls
  // looks, effect channels silent after effectPolls.
  bool jingle = false;
  int jinglePolls = 0;
  int effectPolls = 0;
  void PlaySystemMusic(int entry) override { calls.push_back(Format("music %d", entry)); }
  void SetJinglePlaying(bool on) override {
    if (on) calls.push_back("jingle");
    jingle = on;
  }
  bool JinglePlaying() override {
    if (jingle && --jinglePolls <= 0) {
      jingle = false;
      calls.push_back("jingle ended");
    }
    return jingle;
  }
  bool EffectSoundsPlaying() override {
    if (effectPolls <= 0) return false;
    if (--effectPolls == 0) calls.push_back("effects silent");
    return true;
  }
  void SetBattleCursor(int resource) override { cursor = resource; }
  bool Riding() const override { return riding; }
  void SaveFieldMusic() override { calls.push_back("save music"); }
  void ResumeFieldMusic() override { calls.push_back("resume music"); }
  void StopMusic() override {}
  void StopSounds() override {}
  void PlaySound(std::string_view) override {}
  void ReloadFieldSheets() override { calls.push_back("sheets"); }
  void ShowField(int t) override { calls.push_back(Format("field %d", t)); }
  void MoveToTown(int map, int x, int y, int t) override {
    calls.push_back(Format("town %d %d %d %d", map, x, y, t));
  }
  void ReselectPages() override {}
  // The toolkit's side: Shift cuts a battle's message waits short.
  const game::GameState* state = nullptr;
  bool BattleActive() const override { return state->run.nestedWindowOpen; }
};

struct FlowTest : uitest::ToolkitTest {
  graphics::testing::FakeDevice device;
  std::unique_ptr<graphics::Screen> screen;
  testing::GameFolder folder;
  game::GameState state;
  game::GameData data;
  Services services;
  std::deque<Choice> script;
  Battle* running = nullptr;  // the battle Fight plays
  // Run by the timer before the script's next choice, while the battle runs.
  std::function<void()> onStep;
  // The windows seen while the battle ran: slot, rectangle and first text.
  struct Seen {
    int slot;
    platform::Rect rect;
    std::string text;
  };
  std::vector<Seen> seen;
  size_t logStart = 0;  // the battle log runs on over the tests

  void SetUp() override {
    uitest::ToolkitTest::SetUp();
    screen = std::make_unique<graphics::Screen>(nullptr, false, 640, 480, device);
    services.state = &state;
    toolkit_->SetHost(&services);
    folder.WriteBitmap("bg01.bmp", testing::GameFolder::Picture(640, 480, 7));
    folder.WritePictures(2, 64, 64, data.databases);
    data.gameFolder = folder.path;
    data.project.systemWord = 30;
    // A new game takes the project's transitions.
    for (size_t i = 0; i < 3; ++i)
      state.transitionEffects[i] = static_cast<int>(data.project.transitionEffects[i]);
    data::Battler& slime = data.databases.monsters[0];
    slime.name.Set("Slime");
    slime.maxHp = 10;
    slime.attack = 1;
    slime.agility = 1;
    slime.experience = 5;
    slime.gold = 6;
    slime.actions = {1};
    slime.magicEffectiveness.fill(100);
    data::EnemyParty& p = data.databases.enemyParties[0];
    p.count = 1;
    p.slots[0] = {0, 280, 150};
    state.party.partySize = 1;
    data::Battler& hero = state.party.members[0];
    hero.name.Set("Aki");
    hero.level = 1;
    hero.hp = hero.maxHp = 50;
    hero.attack = 12;
    hero.agility = 30;
    hero.heroNumber = 0;
    for (auto& e : state.party.equipment) e.fill(-1);
    game::Random::Seed(9);
    logStart = AllMessages().size();
  }
  void TearDown() override {
    toolkit_->SetHost(nullptr);
    uitest::ToolkitTest::TearDown();
  }

  BattleOutcome Fight(bool noEscape) {
    // The script runs from a timer of the game window while the battle waits.
    struct Driver : platform::Window {
      FlowTest* test = nullptr;
      intptr_t WindowProc(uint32_t msg, uintptr_t w, intptr_t l) override {
        if (msg == platform::WM_TIMER) test->Step();
        return DefWindowProc(msg, w, l);
      }
    } driver;
    driver.test = this;
    EXPECT_TRUE(driver.Create(platform::RootWindow(), {0, 0, 1, 1}, platform::WS_CHILD));
    driver.SetTimer(1, 50);
    Battle battle(state, data, *screen, *toolkit_, services, 0, noEscape);
    running = &battle;
    const BattleOutcome outcome = battle.Run();
    running = nullptr;
    driver.Destroy();
    return outcome;
  }
  void Step() {
    if (!state.run.nestedWindowOpen) return;
    for (int slot = 0; slot < ui::kSlotCount; ++slot) {
      const ui::ToolkitWindow* w = toolkit_->SlotWindow(slot);
      if (w == nullptr) continue;
      const bool known = std::any_of(seen.begin(), seen.end(), [&](const Seen& s) {
        return s.slot == slot && s.rect == w->WindowRect();
      });
      if (!known) seen.push_back({slot, w->WindowRect(), platform::Cp932ToUtf8(w->FieldText(1))});
    }
    if (onStep) onStep();
    if (script.empty()) return;
    const Choice c = script.front();
    ui::ToolkitWindow* w = toolkit_->SlotWindow(c.slot);
    if (w == nullptr || w->Locked() || w->Inactive() || toolkit_->SlotWindow(ui::kPopupSlot))
      return;
    script.pop_front();
    // As the window posts a keyboard choice or a cancel to the game window.
    if (c.cancel) {
      platform::PostMessage(game_.get(), ui::WM_TOOLKIT_CANCEL, static_cast<uintptr_t>(c.slot));
    } else {
      platform::PostMessage(game_.get(), ui::WM_TOOLKIT_SELECT, static_cast<uintptr_t>(c.slot),
                            c.value + ui::kKeyboardSelection);
    }
  }
  std::vector<std::string> AllMessages() const {
    platform::Json j = platform::Json::MakeObject();
    FillBattleState(j, state, running);
    std::vector<std::string> out;
    for (const auto& m : *j.Find("battle_messages")->AsArray()) out.push_back(*m.AsString());
    return out;
  }
  std::vector<std::string> Messages() const {
    const auto all = AllMessages();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(logStart, all.size())), all.end()};
  }
  bool Shown(const std::string& utf8) const {
    const auto m = Messages();
    if (std::find(m.begin(), m.end(), utf8) != m.end()) return true;
    std::string all;
    for (const auto& t : m) all += "[" + t + "] ";
    ADD_FAILURE() << "not shown: " << utf8 << "\nshown: " << all;
    return false;
  }
};

TEST_F(FlowTest, FightingWinsAndPays) {
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_EQ(state.party.gold, 6);
  EXPECT_EQ(state.party.members[0].experience, 5);
  EXPECT_TRUE(Shown("Akiの攻撃"));
  EXPECT_TRUE(Shown("6ｺﾞｰﾙﾄﾞ獲得\nAkiは5pointの経験値を獲得"));
  EXPECT_EQ(services.calls.front(), "save music");
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "resume music"),
            services.calls.end());
  EXPECT_EQ(services.calls.back(), "field 12");
  EXPECT_FALSE(state.run.nestedWindowOpen);
}

TEST_F(FlowTest, NoEscapeRefusesFleeingForAPartyOfOne) {
  script.push_back({ui::kBattleCommandSlot, kEscape});
  script.push_back({ui::kBattleCommandSlot, 4});  // then auto battle ends it
  EXPECT_EQ(Fight(true), BattleOutcome::Won);
  EXPECT_TRUE(Shown("Akiは逃げ出した！"));  // "%s%s": one member, no "たち"
  EXPECT_TRUE(Shown("逃げられない！"));
}

TEST_F(FlowTest, FleeingSucceedsAgainstSlowEnemies) {
  state.party.partySize = 2;
  state.party.members[1] = state.party.members[0];
  state.party.members[1].name.Set("Ben");
  state.party.members[1].heroNumber = 1;
  script.push_back({ui::kBattleCommandSlot, kEscape});
  script.push_back({ui::kBattleCommandSlot, kEscape});
  EXPECT_EQ(Fight(false), BattleOutcome::Fled);
  EXPECT_TRUE(Shown("Akiたちは逃げ出した！"));
  EXPECT_EQ(state.party.gold, 0);
  EXPECT_EQ(services.calls.back(), "field 12");
}

TEST_F(FlowTest, ALostBattleSetsTheDefeatRequest) {
  data.databases.monsters[0].attack = 500;
  data.databases.monsters[0].agility = 200;
  data.databases.monsters[0].maxHp = 5000;
  script.push_back({ui::kBattleCommandSlot, 4});
  EXPECT_EQ(Fight(false), BattleOutcome::Lost);
  EXPECT_TRUE(state.run.defeatRequest);
  EXPECT_EQ(state.party.members[0].hp, 0);
  EXPECT_TRUE(Shown("Akiは気絶した"));
  EXPECT_EQ(std::find(services.calls.begin(), services.calls.end(), "resume music"),
            services.calls.end());
}

TEST_F(FlowTest, AnAsleepPartyStillReachesTheEnd) {
  // Nobody can be asked: the rounds play on their own until the sleeper
  // wakes, then the player is asked again.
  state.party.members[0].status = data::kStatusSleep;
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_TRUE(Shown("Akiは目を醒ました"));
}

TEST_F(FlowTest, PoisonCostsFiveAtTheEndOfEveryRound) {
  // The slime does nothing; only the poison hurts, after every round that
  // the battle survives (the last round ends in the victory instead).
  data::Battler& slime = data.databases.monsters[0];
  slime.maxHp = 40;
  slime.actions = {6};
  state.party.members[0].status = data::kStatusPoison;
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  const auto m = Messages();
  const auto rounds = std::count(m.begin(), m.end(), "Akiの攻撃");
  const auto poisoned = std::count(m.begin(), m.end(), "Akiは毒に冒されている");
  EXPECT_GE(rounds, 3);
  EXPECT_EQ(poisoned, rounds - 1);
  EXPECT_EQ(state.party.members[0].hp, 50 - 5 * poisoned);
}

TEST_F(FlowTest, TheEndKeepsOnlyPoisonAndParalysisOfEveryMember) {
  // The second member can do nothing; the first wins alone.
  state.party.partySize = 2;
  data::Battler& ben = state.party.members[1];
  ben = state.party.members[0];
  ben.name.Set("Ben");
  ben.heroNumber = 1;
  ben.status =
      data::kStatusPoison | data::kStatusParalysis | data::kStatusSilence | data::kStatusSleep;
  state.party.members[0].status = data::kStatusSilence;
  data.databases.monsters[0].actions = {6};
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_EQ(state.party.members[1].status, data::kStatusPoison | data::kStatusParalysis);
  EXPECT_EQ(state.party.members[0].status, 0);
}

TEST_F(FlowTest, TheReturnMagicCarriesThePartyToItsTown) {
  data::MagicRecord& back = data.databases.magic[6];
  back.kind = data::kMagicReturn;
  back.mpCost = 4;
  back.name.Set("Home");
  state.party.magicLevels[0][6] = 1;
  state.party.members[0].mp = 10;
  data::MapRecord world;
  world.number = 1;
  world.kind = 0;
  world.width = world.height = 30;
  data::MapRecord town;
  town.number = 9;
  town.kind = data::kMapArea;
  town.destinationMap = 1;
  town.destinationX = 3;
  town.destinationY = 4;
  data.project.maps = {world, town};
  data.project.RebuildMapTable();
  state.places.returnTown = 9;
  script.push_back({ui::kBattleCommandSlot, kMagic});
  script.push_back({ui::kMagicListSlot, 0});
  EXPECT_EQ(Fight(false), BattleOutcome::Teleported);
  EXPECT_EQ(state.party.members[0].mp, 6);
  ASSERT_GE(services.calls.size(), 2u);
  EXPECT_EQ(services.calls[services.calls.size() - 2], "town 1 3 4 13");
  EXPECT_EQ(services.calls.back(), "resume music");
  // With NoEscape the spell is blown away and the battle goes on.
  state.party.members[0].mp = 10;
  script.push_back({ui::kBattleCommandSlot, kMagic});
  script.push_back({ui::kMagicListSlot, 0});
  script.push_back({ui::kBattleCommandSlot, 4});
  logStart = AllMessages().size();
  EXPECT_EQ(Fight(true), BattleOutcome::Won);
  EXPECT_TRUE(Shown("しかし不思議な力で呪文はかき消された！"));
}

// A world map and two towns on it the teleport can reach.
void AddTowns(game::GameData& data) {
  data::MapRecord world;
  world.number = 1;
  world.width = world.height = 30;
  data.project.maps = {world};
  for (uint32_t n : {9u, 10u}) {
    data::MapRecord town;
    town.number = n;
    town.kind = data::kMapArea;
    town.name.Set(n == 9 ? "Port" : "Hill");
    town.destinationMap = 1;
    town.destinationX = static_cast<int32_t>(n) - 6;
    town.destinationY = 4;
    data.project.maps.push_back(town);
  }
  data.project.RebuildMapTable();
}

// The teleport magic and item in battle go by the party menu's town list:
// refused while locked, riding or without towns (a note, nothing spent, the
// choice is made again), else the list of the leading towns at 180, 140.
TEST_F(FlowTest, TeleportInBattleKeepsTheTownListRules) {
  struct Case {
    const char* what;
    int lock;
    bool riding, item;
    std::array<int16_t, 3> towns;
    size_t refusal;  // 0: the list opens
  };
  const Case cases[] = {
      {"locked", 1, false, false, {9, 10, 0}, 96},
      {"riding", 0, true, false, {9, 10, 0}, 96},
      {"an item while locked", 1, false, true, {9, 10, 0}, 96},
      {"no towns", 0, false, false, {0, 0, 0}, 97},
      {"a negative first entry", 0, false, false, {-3, 9, 0}, 97},
      {"lock 2 and two towns", 2, false, false, {9, 10, 0}, 0},
  };
  AddTowns(data);
  data::MagicRecord& warp = data.databases.magic[3];
  warp.kind = data::kMagicTeleport;
  warp.mpCost = 5;
  warp.name.Set("Warp");
  data::ItemRecord& wing = data.databases.items[4];
  wing.kind = static_cast<int16_t>(data::kItemCastsMagic + 3);
  wing.name.Set("Wing");
  state.party.magicLevels[0][3] = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.places.teleportLock = static_cast<int16_t>(c.lock);
    state.places.townList = {};
    for (size_t i = 0; i < c.towns.size(); ++i) state.places.townList[i] = c.towns[i];
    services.riding = c.riding;
    data::Battler& hero = state.party.members[0];
    hero.mp = hero.maxMp = 20;
    hero.hp = 50;
    hero.level = 1;
    hero.experience = 0;  // no level-up between the cases
    state.party.items[4] = 1;
    seen.clear();
    script.clear();
    const int list = c.item ? ui::kItemListSlot : ui::kMagicListSlot;
    script.push_back({ui::kBattleCommandSlot, c.item ? kItem : kMagic});
    script.push_back({list, 0});
    if (c.refusal == 0) {
      script.push_back({ui::kTownListSlot, 1});
      EXPECT_EQ(Fight(false), BattleOutcome::Teleported);
      EXPECT_EQ(state.party.members[0].mp, 15);
      EXPECT_EQ(services.calls[services.calls.size() - 2], "town 1 4 4 13");
    } else {
      script.push_back({list, 0, true});
      for (int i = 0; i < 10; ++i) {
        script.push_back({ui::kBattleCommandSlot, 0});
        script.push_back({ui::kChoiceSlot, 0});
      }
      EXPECT_EQ(Fight(false), BattleOutcome::Won);
      EXPECT_EQ(state.party.members[0].mp, 20);
      EXPECT_EQ(state.party.items[4], 1);
    }
    const auto popup = std::find_if(seen.begin(), seen.end(),
                                    [](const Seen& w) { return w.slot == ui::kPopupSlot; });
    const auto towns = std::find_if(seen.begin(), seen.end(),
                                    [](const Seen& w) { return w.slot == ui::kTownListSlot; });
    if (c.refusal != 0) {
      ASSERT_NE(popup, seen.end());
      EXPECT_EQ(popup->text, platform::Cp932ToUtf8(data.texts.Get(c.refusal)));
      EXPECT_EQ(towns, seen.end());
    } else {
      EXPECT_EQ(popup, seen.end());
      ASSERT_NE(towns, seen.end());
      EXPECT_EQ(towns->rect, platform::Rect::FromSize(180, 140, 240, 210));
      EXPECT_EQ(towns->text, "Port");
    }
  }
}

// However the last enemy falls, the battle is won: poison in the upkeep at
// the end of the round pays the rewards, plays the victory music and puts
// back the stats that magic changed.
TEST_F(FlowTest, PoisonFellingTheLastEnemyWinsTheBattle) {
  data::Battler& slime = data.databases.monsters[0];
  slime.maxHp = 5;
  slime.actions = {4};  // it only watches
  data.databases.magic[2] = {};
  data.databases.magic[2].kind = data::kMagicPoison;
  data.databases.magic[2].power = 10;
  data.databases.magic[2].name.Set("Venom");
  data.databases.magic[5] = {};
  data.databases.magic[5].kind = data::kMagicRaiseAttack;
  data.databases.magic[5].power = 10;
  data.databases.magic[5].name.Set("Might");
  state.party.partySize = 2;
  state.party.members[1] = state.party.members[0];
  state.party.members[1].name.Set("Ben");
  state.party.members[1].heroNumber = 1;
  state.party.members[1].magicEffectiveness.fill(100);
  state.party.magicLevels[0][2] = 1;
  state.party.magicLevels[1][5] = 1;
  script = {{ui::kBattleCommandSlot, kMagic}, {ui::kMagicListSlot, 0}, {ui::kMemberListSlot, 0},
            {ui::kBattleCommandSlot, kMagic}, {ui::kMagicListSlot, 0}, {ui::kMemberListSlot, 1}};
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_TRUE(Shown("Slimeは毒に冒されている"));
  EXPECT_TRUE(Shown("Slimeをやっつけた！"));
  EXPECT_EQ(state.party.gold, 6);
  EXPECT_EQ(state.party.members[0].experience, 5);
  EXPECT_EQ(state.party.members[1].experience, 5);
  EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "music 9"),
            services.calls.end());
  EXPECT_EQ(state.party.members[1].attack, 12);  // raised in the battle, put back
}

// Escape or the right button in auto battle bring the arrow back at once;
// the command window comes back after the round.
TEST_F(FlowTest, StoppingAutoBattleRestoresTheArrowAtOnce) {
  data.databases.monsters[0].maxHp = 40;
  int cursorAfterStop = -1;
  onStep = [&] {
    if (cursorAfterStop != -1 || services.cursor != 6 || running == nullptr) return;
    running->StopAuto();
    cursorAfterStop = services.cursor;
  };
  script.push_back({ui::kBattleCommandSlot, 4});
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_EQ(cursorAfterStop, 7);
  EXPECT_TRUE(script.size() < 20u);  // the command window came back for choices
}

// The encounter sound plays out before the battle music: a MIDI one as a
// jingle (flagged before it plays, waited for until its end is reported), a
// wave until the effect channels are silent.
TEST_F(FlowTest, TheEncounterSoundIsWaitedFor) {
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  auto before = [&](const char* first, const char* second) {
    const auto a = std::find(services.calls.begin(), services.calls.end(), first);
    const auto b = std::find(services.calls.begin(), services.calls.end(), second);
    return a != services.calls.end() && b != services.calls.end() && a < b;
  };
  data.project.musicEntries[data::kMusicEncounter].name.text = "ENCOUNT.mid";
  services.jinglePolls = 3;
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_TRUE(before("jingle", "music 7"));
  EXPECT_TRUE(before("jingle ended", "music 8"));

  services.calls.clear();
  data.project.musicEntries[data::kMusicEncounter].name.text = "fanfare.wav";
  services.effectPolls = 3;
  for (int i = 0; i < 10; ++i) {
    script.push_back({ui::kBattleCommandSlot, 0});
    script.push_back({ui::kChoiceSlot, 0});
  }
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_TRUE(before("music 7", "effects silent"));
  EXPECT_TRUE(before("effects silent", "music 8"));
  EXPECT_EQ(std::find(services.calls.begin(), services.calls.end(), "jingle"),
            services.calls.end());
}

// The state dump's messages: the battle's texts from its opening line on,
// in the order shown among the events' texts.
TEST_F(FlowTest, TheDumpListsBattleTextsInTheOrderShown) {
  state.shownMessages.push_back({"before", false});
  script.push_back({ui::kBattleCommandSlot, 0});
  script.push_back({ui::kChoiceSlot, 0});
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  state.shownMessages.push_back({"after", false});
  platform::Json j = platform::Json::MakeObject();
  FillBattleState(j, state, nullptr);
  std::vector<std::string> all, battles;
  for (const auto& m : *j.Find("messages")->AsArray()) all.push_back(*m.AsString());
  for (const auto& m : *j.Find("battle_messages")->AsArray()) battles.push_back(*m.AsString());
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all.front(), "before");
  EXPECT_EQ(all[1], platform::Cp932ToUtf8(data.texts.Get(70)));
  EXPECT_EQ(all[2], "Akiの攻撃");
  EXPECT_EQ(all.back(), "after");
  EXPECT_EQ(std::vector<std::string>(all.begin() + 1, all.end() - 1), battles);
}

TEST_F(FlowTest, NoMagicLearnedLeavesTheCommandWindowToChooseAgain) {
  script.push_back({ui::kBattleCommandSlot, kMagic});  // nothing learned: a note
  script.push_back({ui::kBattleCommandSlot, kItem});   // no usable item: a note
  script.push_back({ui::kBattleCommandSlot, 0});
  script.push_back({ui::kChoiceSlot, 0});
  EXPECT_EQ(Fight(false), BattleOutcome::Won);
  EXPECT_TRUE(Shown("Akiの攻撃"));
}

TEST_F(FlowTest, AnEmptyPartyRecordIsNotFought) {
  data.databases.enemyParties[0].count = 0;
  EXPECT_EQ(Fight(false), BattleOutcome::NotFought);
  EXPECT_TRUE(services.calls.empty());
  EXPECT_EQ(Battle(state, data, *screen, *toolkit_, services, 400, false).Run(),
            BattleOutcome::NotFought);
}

TEST_F(FlowTest, AMissingBackgroundShowsTheFieldAgain) {
  data.databases.enemyParties[0].background = 7;
  EXPECT_EQ(Fight(false), BattleOutcome::NotFought);
  EXPECT_EQ(device.Count(graphics::testing::DeviceEvent::Message), 1);
  EXPECT_EQ(services.calls.back(), "field 12");
  EXPECT_FALSE(state.run.nestedWindowOpen);
}

}  // namespace
}  // namespace battle

// Whole battles through RunBattle on a headless display: the list windows'
// choices are given by a script that waits for each window to open.
#include <gtest/gtest.h>

#include <deque>

#include "game/battle/Battle.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/common/Random.h"
#include "tests/battle/SceneFiles.h"
#include "tests/graphics/FakeDevice.h"
#include "tests/ui/ToolkitFixture.h"

namespace battle {
namespace {

// Choices: when the window of `slot` is open, select `value` in it.
struct Choice {
  int slot;
  int value;
};

class Services final : public BattleServices, public ui::ToolkitHost {
 public:
  std::vector<std::string> calls;
  void PlaySystemMusic(int entry) override { calls.push_back(Format("music %d", entry)); }
  bool EncounterSoundPlaying() override { return false; }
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
  // The toolkit's side: choices go to the battle.
  bool MenuOrBattleActive() const override { return BattleRunning(); }
  bool BattleActive() const override { return BattleRunning(); }
  void DispatchSelect(int slot, int value) override { OnBattleSelect(slot, value); }
  void DispatchCancel(int slot) override { OnBattleCancel(slot); }
};

struct FlowTest : uitest::ToolkitTest {
  graphics::testing::FakeDevice device;
  std::unique_ptr<graphics::Screen> screen;
  testing::GameFolder folder;
  game::GameState state;
  game::GameData data;
  Services services;
  std::deque<Choice> script;
  size_t logStart = 0;  // the battle log runs on over the tests

  void SetUp() override {
    uitest::ToolkitTest::SetUp();
    screen = std::make_unique<graphics::Screen>(nullptr, false, 640, 480, device);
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
    const BattleOutcome outcome = RunBattle(state, data, *screen, *toolkit_, services, 0, noEscape);
    driver.Destroy();
    return outcome;
  }
  void Step() {
    if (script.empty() || !BattleRunning()) return;
    const Choice c = script.front();
    ui::ToolkitWindow* w = toolkit_->SlotWindow(c.slot);
    if (w == nullptr || w->Locked()) return;
    script.pop_front();
    OnBattleSelect(c.slot, c.value);
  }
  static std::vector<std::string> AllMessages() {
    platform::Json j = platform::Json::MakeObject();
    FillBattleState(j);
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
  EXPECT_FALSE(BattleRunning());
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
  EXPECT_EQ(RunBattle(state, data, *screen, *toolkit_, services, 400, false),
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

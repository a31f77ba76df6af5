// Battles fought to their end in headless runs of fixture games made from
// the demo's source with a start on the world map and frequent encounters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The demo's source with the party on the world map's grass at (20, 21),
// an encounter with enemy party 1 every few steps, and the edits given
// (regular expression, replacement) to the monster table.
std::string BattleGame(const std::string& tag,
                       const std::vector<std::pair<std::string, std::string>>& monsterEdits = {},
                       const std::vector<std::pair<std::string, std::string>>& gameEdits = {},
                       const std::vector<std::pair<std::string, std::string>>& files = {}) {
  const fs::path root = e2e::MakeTempFolder(tag);
  const fs::path src = root / "src";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", src, fs::copy_options::recursive);
  fs::remove(src / "CMakeLists.txt");
  std::string game = ReadText(src / "game.txt");
  game = std::regex_replace(game, std::regex("\nstart 1 14 11"), "\nstart 3 20 21");
  for (const auto& [from, to] : gameEdits) game = std::regex_replace(game, std::regex(from), to);
  WriteText(src / "game.txt", game);
  for (const auto& [name, text] : files) WriteText(src / name, text);
  std::string map = ReadText(src / "maps/003.txt");
  map = std::regex_replace(map, std::regex("encounter 1 20"), "encounter 1 2");
  map = std::regex_replace(map, std::regex("encounter 2 28\n"), "");
  WriteText(src / "maps/003.txt", map);
  std::string monsters = ReadText(src / "db/monsters.txt");
  for (const auto& [from, to] : monsterEdits) {
    monsters =
        std::regex_replace(monsters, std::regex(from), to, std::regex_constants::format_first_only);
  }
  WriteText(src / "db/monsters.txt", monsters);
  // The defeat event: its run is what the test looks for.
  WriteText(src / "events/e99999.txt", "page 0\n  trigger auto\n  commands\n    end\n");
  const fs::path out = root / "game";
  const std::string pack = std::string(KIVORA_BINARY_DIR) + "/tools/pack/kivora-pack " +
                           src.string() + " " + out.string() + " > " +
                           (root / "pack.log").string() + " 2>&1";
  EXPECT_EQ(std::system(pack.c_str()), 0) << ReadText(root / "pack.log");
  return out.string();
}

// Title, new game, then a few steps to the right: the encounter follows.
const char kToBattle[] =
    "8000 key Enter\n"
    "9500 key Enter\n9600 key Enter\n9672 key Enter\n"
    "11000 down Right\n"
    "14000 up Right\n";
// Auto battle: the fifth command.
const char kAutoBattle[] =
    "30000 key Down\n30100 key Down\n30200 key Down\n30300 key Down\n30400 key Enter\n";

std::vector<std::string> Strings(const platform::Json& state, const char* key) {
  std::vector<std::string> out;
  const platform::Json* a = state.Find(key);
  if (!a || !a->AsArray()) return out;
  for (const auto& v : *a->AsArray()) {
    if (v.AsString()) out.push_back(*v.AsString());
  }
  return out;
}

int64_t Int(const platform::Json& j, const char* key) {
  const platform::Json* v = j.Find(key);
  return v && v->AsInt() ? *v->AsInt() : -1;
}

TEST(Battle, AutoBattleWinsAndPaysTheSumsAndTheDrop) {
  // The slime always drops its item (item 0, やくそう; the party starts with 3).
  const std::string game = BattleGame("won", {{"drop 0 20", "drop 0 100"}});
  e2e::PlayerResult r = e2e::RunPlayer(game, {"--until", "300000", "--seed", "7"},
                                       std::string(kToBattle) + kAutoBattle);
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty());
  EXPECT_EQ(r.state.Find("in_battle")->Dump(0), "false");
  EXPECT_EQ(Int(r.state, "screen_state"), 0);
  EXPECT_EQ(Int(r.state, "gold"), 124);
  const auto messages = Strings(r.state, "battle_messages");
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "スライムをやっつけた！"), messages.end());
  EXPECT_NE(
      std::find(messages.begin(), messages.end(), "4ゴールド獲得\nそれぞれ 3pointの経験値を獲得"),
      messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "やくそうを手に入れた！"), messages.end());
  EXPECT_EQ(r.state.Find("items")->Find("0")->Dump(0), "4");
  for (const auto& m : *r.state.Find("party")->AsArray()) {
    EXPECT_EQ(Int(m, "exp"), 3);
    EXPECT_EQ(Int(m, "status") & ~3, 0);  // only poison and paralysis outlast a battle
  }
  // The field music plays again.
  const auto music = Strings(r.state, "music_log");
  ASSERT_GE(music.size(), 4u);
  EXPECT_EQ(music.back(), "WALK.mid");
}

TEST(Battle, ALostBattleRunsTheDefeatEvent) {
  const std::string game =
      BattleGame("lost", {{"attack 7", "attack 900"}, {"max-hp 12", "max-hp 3000"}});
  e2e::PlayerResult r = e2e::RunPlayer(game, {"--until", "400000", "--seed", "3"},
                                       std::string(kToBattle) + kAutoBattle);
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  EXPECT_EQ(r.state.Find("in_battle")->Dump(0), "false");
  bool ran = false;
  for (const auto& run : *r.state.Find("event_runs")->AsArray())
    ran = ran || Int(run, "event") == 99999;
  EXPECT_TRUE(ran);
  for (const auto& m : *r.state.Find("party")->AsArray()) EXPECT_EQ(Int(m, "hp"), 0);
  const auto messages = Strings(r.state, "battle_messages");
  EXPECT_NE(std::find(messages.begin(), messages.end(), "アレンは気絶した"), messages.end());
}

TEST(Battle, TheFightCommandChoosesTheEnemyAndTheSameRunRepeats) {
  const std::string game = BattleGame("fight");
  const std::string script = std::string(kToBattle) +
                             "30000 key Enter\n30500 key Enter\n"  // アレン: fight, the slime
                             "31000 key Enter\n31500 key Enter\n"  // ミナ
                             "32000 key Enter\n32500 key Enter\n"  // ゴロウ
                             "60000 key Enter\n60500 key Enter\n61000 key Enter\n61500 key Enter\n"
                             "62000 key Enter\n62500 key Enter\n";
  e2e::PlayerResult first = e2e::RunPlayer(game, {"--until", "200000", "--seed", "11"}, script);
  e2e::PlayerResult second = e2e::RunPlayer(game, {"--until", "200000", "--seed", "11"}, script);
  ASSERT_TRUE(first.state.IsObject()) << first.stderrText;
  ASSERT_TRUE(second.state.IsObject()) << second.stderrText;
  const auto messages = Strings(first.state, "battle_messages");
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "アレンの攻撃"), messages.end());
  EXPECT_EQ(Strings(second.state, "battle_messages"), messages);
  EXPECT_EQ(first.state.Dump(), second.state.Dump());
}

// A wave encounter sound plays on the first effect channel; the battle music
// waits until it has played out.
TEST(Battle, AWaveEncounterSoundIsWaitedFor) {
  const std::string game = BattleGame(
      "wave", {}, {{"music encounter \"ENCOUNT.mid\"", "music encounter \"FANFARE.wav\""}},
      {{"sound/FANFARE.wave", "rate 22050\nsine 440 12 volume 0.3\n"}});
  ASSERT_TRUE(fs::exists(fs::path(game) / "FANFARE.wav"));
  const fs::path early = fs::path(e2e::MakeTempFolder("wave-dump")) / "early.json";
  // The encounter comes within the first steps; twelve seconds later the
  // fanfare still plays.
  e2e::PlayerResult r =
      e2e::RunPlayer(game, {"--until", "40000", "--seed", "7"},
                     std::string(kToBattle) + "20000 dump " + early.string() + "\n");
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  const platform::Json mid = platform::Json::Parse(ReadText(early));
  ASSERT_TRUE(mid.IsObject());
  const auto sounds = Strings(mid, "sound_log");
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "FANFARE.wav"), sounds.end());
  const auto before = Strings(mid, "music_log");
  EXPECT_EQ(std::find(before.begin(), before.end(), "BATTLE.mid"), before.end());
  const auto after = Strings(r.state, "music_log");
  EXPECT_NE(std::find(after.begin(), after.end(), "BATTLE.mid"), after.end());
}

TEST(Battle, AMissingBackgroundRefusesTheBattle) {
  const std::string game = BattleGame("nobg");
  fs::remove(fs::path(game) / "bg01.bmp");
  e2e::PlayerResult r = e2e::RunPlayer(game, {"--until", "40000", "--seed", "7"}, kToBattle);
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  const auto boxes = e2e::MessageBoxTexts(r.state);
  // Every encounter on the way tries again and is refused again.
  ASSERT_FALSE(boxes.empty());
  for (const std::string& box : boxes) {
    EXPECT_EQ(box.rfind("ﾌｧｲﾙ[", 0), 0u) << box;
    EXPECT_NE(box.find("bg01.bmp]が見つかりません"), std::string::npos) << box;
  }
  EXPECT_EQ(r.state.Find("in_battle")->Dump(0), "false");
  EXPECT_EQ(Int(r.state, "screen_state"), 0);
}

}  // namespace

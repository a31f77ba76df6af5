// Saved games in whole runs of the player: "続きから" loads the file the
// load dialog is given and the game goes on from it; a file that cannot be
// loaded is reported and leads to the question whether to stop.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/data/SaveFile.h"
#include "game/state/PartyRoster.h"
#include "platform/Files.h"
#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

data::ProjectFile DemoProject() {
  data::ProjectFile p;
  for (const auto& e : fs::directory_iterator(kDemo)) {
    if (e.path().extension() == ".rpg") {
      EXPECT_TRUE(data::ReadProjectFile(*platform::ReadWholeFile(e.path().string()), p));
    }
  }
  return p;
}

// A save of the demo: the party of three one step away from the start, with
// values a new game never has.
data::SaveData DemoSave(const data::ProjectFile& p) {
  data::SaveData s;
  s.currentMap = static_cast<int32_t>(p.startMap);
  const game::PartyRoster party = game::BuildParty(p, data::DatabaseTables{});
  s.partySize = party.partySize;
  s.walkersShown = party.partySize;
  for (int i = 0; i < party.partySize; ++i) s.walkerHeroes[i] = party.order[i];
  for (data::SavedCharacter& w : s.walkers) {
    w.x = w.targetX = static_cast<int32_t>(p.startX) + 1;
    w.y = w.targetY = static_cast<int32_t>(p.startY);
    w.facing = 1;
    w.command = -1;
    w.movementType = 5;
    w.speed = 2;
    w.layer = 1;
    w.animType = 18;
    w.display = 25;
    w.routeMode = 28;
  }
  for (size_t h = 0; h < 8; ++h) s.walkers[h].graphic = static_cast<int32_t>(p.heroes[h].graphic);
  s.party.members = party.members;
  s.party.members[0].hp = 9;
  s.party.members[1].experience = 555;
  for (size_t h = 0; h < 8; ++h)
    for (size_t k = 0; k < 5; ++k)
      s.party.equipment[h][k] = static_cast<uint8_t>(party.equipment[h][k]);
  s.items[5] = 7;
  s.gold = s.party.gold = 4321;
  s.flags[12 / 8] = 1 << (12 % 8);
  for (size_t i = 0; i < 12; ++i) {
    s.music[i].param1 = p.musicEntries[i].param1;
    s.music[i].param2 = p.musicEntries[i].param2;
    s.music[i].name.text = p.musicEntries[i].name.text;
  }
  s.currentMusic = s.music[0];
  for (size_t i = 0; i < 3; ++i) s.transitionEffects[i] = p.transitionEffects[i];
  s.townList[0] = static_cast<int16_t>(p.startMap);
  return s;
}

std::string Script(const std::string& path, const std::string& dump) {
  return "8000 key Enter\n8500 key Down\n8550 dialog " + path + "\n8600 key Enter\n12000 dump " +
         dump + "\n";
}

platform::Json ReadDump(const std::string& path) {
  const auto bytes = platform::ReadWholeFile(path);
  if (!bytes) return {};
  return platform::Json::Parse(std::string(bytes->begin(), bytes->end()));
}

}  // namespace

TEST(SaveLoad, ContinueLoadsTheChosenSave) {
  const data::ProjectFile p = DemoProject();
  const std::string folder = e2e::MakeTempFolder("continue");
  const std::string path = folder + "/slot.sav";
  ASSERT_TRUE(platform::WriteWholeFile(path, data::WriteSaveFile(DemoSave(p))));
  e2e::PlayerResult r =
      e2e::RunPlayer(kDemo, {"--until", "13000"}, Script(path, folder + "/d.json"));
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_EQ(e2e::MessageBoxTexts(r.state), std::vector<std::string>{}) << r.stderrText;
  // The dialog opened in the game folder, which is writable.
  EXPECT_NE(r.stderrText.find("file dialog: open *.sav in " + kDemo), std::string::npos)
      << r.stderrText;
  const platform::Json d = ReadDump(folder + "/d.json");
  ASSERT_TRUE(d.Find("map")) << r.stderrText;
  EXPECT_EQ(*d.Find("map")->AsInt(), static_cast<int64_t>(p.startMap));
  EXPECT_EQ(*d.Find("leader")->Find("x")->AsInt(), static_cast<int64_t>(p.startX) + 1);
  EXPECT_EQ(*d.Find("leader")->Find("facing")->AsInt(), 1);
  EXPECT_EQ(*d.Find("gold")->AsInt(), 4321);
  EXPECT_EQ(d.Find("items")->Dump(0), platform::Json::Parse("{\"5\": 7}").Dump(0));
  bool flag12 = false;
  for (const auto& f : *d.Find("flags")->AsArray()) flag12 = flag12 || *f.AsInt() == 12;
  EXPECT_TRUE(flag12);
  const auto& party = *d.Find("party")->AsArray();
  ASSERT_GE(party.size(), 2u);
  EXPECT_EQ(*party[0].Find("hp")->AsInt(), 9);
  EXPECT_EQ(*party[1].Find("exp")->AsInt(), 555);
  EXPECT_EQ(*d.Find("screen_state")->AsInt(), 0);
}

TEST(SaveLoad, AFileThatCannotBeLoadedIsReportedAndTheGameAsks) {
  const data::ProjectFile p = DemoProject();
  const std::string folder = e2e::MakeTempFolder("badsave");
  data::Bytes cut = data::WriteSaveFile(DemoSave(p));
  cut.resize(cut.size() / 2);
  data::SaveData elsewhere = DemoSave(p);
  elsewhere.currentMap = 499;
  const std::vector<std::pair<std::string, data::Bytes>> files = {
      {"cut.sav", cut}, {"map.sav", data::WriteSaveFile(elsewhere)}, {"missing.sav", {}}};
  for (const auto& [name, bytes] : files) {
    const std::string path = folder + "/" + name;
    if (!bytes.empty()) {
      ASSERT_TRUE(platform::WriteWholeFile(path, bytes));
    }
    // No: a new game starts.
    e2e::PlayerResult r =
        e2e::RunPlayer(kDemo, {"--until", "13000"},
                       Script(path, folder + "/d.json") + "8560 answer ok\n8570 answer no\n");
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(
        e2e::MessageBoxTexts(r.state),
        (std::vector<std::string>{"ファイルを開くことができません", "ゲームの実行を中止しますか"}))
        << name;
    const platform::Json d = ReadDump(folder + "/d.json");
    ASSERT_TRUE(d.Find("gold")) << name;
    EXPECT_EQ(*d.Find("gold")->AsInt(), static_cast<int64_t>(p.startingGold)) << name;
  }
}

// A save with party values no play can reach, through "続きから": the game
// goes on with each brought into its range; a record naming a hero outside
// 0..7 is refused as a damaged file is.
TEST(SaveLoad, HostilePartyValuesLoadInsideTheirRanges) {
  const data::ProjectFile p = DemoProject();
  const std::string folder = e2e::MakeTempFolder("hostile");
  data::SaveData s = DemoSave(p);
  s.gold = s.party.gold = 2147483600;
  s.items[5] = 32767;
  s.items[6] = -5;
  data::Battler& first = s.party.members[0];
  first.hp = -5;
  first.level = 30000;
  first.experience = -2000000000;
  first.status = 0xFFFF;
  s.party.members[1].mp = static_cast<int16_t>(s.party.members[1].maxMp + 50);
  const std::string path = folder + "/hostile.sav";
  ASSERT_TRUE(platform::WriteWholeFile(path, data::WriteSaveFile(s)));
  e2e::PlayerResult r =
      e2e::RunPlayer(kDemo, {"--until", "13000"}, Script(path, folder + "/d.json"));
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_EQ(e2e::MessageBoxTexts(r.state), std::vector<std::string>{}) << r.stderrText;
  const platform::Json d = ReadDump(folder + "/d.json");
  ASSERT_TRUE(d.Find("gold")) << r.stderrText;
  EXPECT_EQ(*d.Find("gold")->AsInt(), 100000000);
  EXPECT_EQ(*d.Find("items")->Find("5")->AsInt(), static_cast<int64_t>(p.itemCap));
  EXPECT_EQ(d.Find("items")->Find("6"), nullptr);  // none carried
  const auto& party = *d.Find("party")->AsArray();
  ASSERT_GE(party.size(), 2u);
  EXPECT_EQ(*party[0].Find("hp")->AsInt(), 0);
  EXPECT_EQ(*party[0].Find("level")->AsInt(), 100);
  EXPECT_EQ(*party[0].Find("exp")->AsInt(), 0);
  // The known bits only (and the battle's down mark for a member at 0 HP
  // is one of them).
  EXPECT_EQ(*party[0].Find("status")->AsInt() & ~0x7F, 0);
  EXPECT_EQ(*party[1].Find("mp")->AsInt(), s.party.members[1].maxMp);

  data::SaveData other = DemoSave(p);
  other.party.members[2].heroNumber = 50;
  const std::string refused = folder + "/hero50.sav";
  ASSERT_TRUE(platform::WriteWholeFile(refused, data::WriteSaveFile(other)));
  e2e::PlayerResult no =
      e2e::RunPlayer(kDemo, {"--until", "13000"},
                     Script(refused, folder + "/n.json") + "8560 answer ok\n8570 answer no\n");
  ASSERT_EQ(no.exitStatus, 0) << no.stderrText;
  EXPECT_EQ(
      e2e::MessageBoxTexts(no.state),
      (std::vector<std::string>{"ファイルを開くことができません", "ゲームの実行を中止しますか"}));
  EXPECT_NE(no.stderrText.find("a hero number is not 0 to 7"), std::string::npos) << no.stderrText;
}

namespace {

// The fields a saved game holds, as the state dump shows them.
std::string SavedFields(const platform::Json& s) {
  std::string out;
  for (const char* key : {"map", "leader", "riding", "party", "items", "gold", "flags", "vehicles",
                          "movement_lock", "save_allowed", "music", "transition_effects"}) {
    const platform::Json* v = s.Find(key);
    out += std::string(key) + "=" + (v ? v->Dump(0) : "missing") + "\n";
  }
  return out;
}

// Saving from the party menu's system list, then "続きから" in another run:
// the game goes on where it was saved.
TEST(SaveLoad, ASaveFromTheMenuLoadsInAnotherRun) {
  const std::string folder = e2e::MakeTempFolder("menu-save");
  const std::string path = folder + "/menu.sav";
  // New game, three steps right, the menu (Escape), "システム" (Up from the
  // top wraps to it), "ゲームを保存する", the file; a dump after the save.
  const std::string save =
      "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n11000 down Right\n11400 up "
      "Right\n"
      "12500 key Escape\n12700 key Up\n12900 key Enter\n13100 dialog " +
      path + "\n13200 key Enter\n14500 dump " + folder + "/saved.json\n";
  e2e::PlayerResult first = e2e::RunPlayer(kDemo, {"--seed", "3", "--until", "15000"}, save);
  ASSERT_EQ(first.exitStatus, 0) << first.stderrText;
  ASSERT_TRUE(platform::FileExists(path)) << first.stderrText;
  EXPECT_NE(first.stderrText.find("notice: menu.sav に保存しました"), std::string::npos);
  const platform::Json saved = ReadDump(folder + "/saved.json");
  ASSERT_TRUE(saved.IsObject());
  EXPECT_EQ(*saved.Find("leader")->Find("x")->AsInt(), 17) << "the save was taken after the walk";

  e2e::PlayerResult second =
      e2e::RunPlayer(kDemo, {"--seed", "9", "--until", "13000"}, Script(path, folder + "/l.json"));
  ASSERT_EQ(second.exitStatus, 0) << second.stderrText;
  const platform::Json loaded = ReadDump(folder + "/l.json");
  ASSERT_TRUE(loaded.IsObject()) << second.stderrText;
  EXPECT_EQ(SavedFields(loaded), SavedFields(saved));
}

}  // namespace

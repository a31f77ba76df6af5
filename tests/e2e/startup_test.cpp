// Start-up of the player, judged from headless runs' state dumps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";

std::vector<std::string> WindowTexts(const platform::Json& state, int slot) {
  std::vector<std::string> texts;
  const platform::Json* windows = state.Find("windows");
  if (!windows || !windows->AsArray()) return texts;
  for (const auto& w : *windows->AsArray()) {
    const platform::Json* s = w.Find("slot");
    if (!s || !s->AsInt() || *s->AsInt() != slot) continue;
    for (const auto& t : *w.Find("texts")->AsArray()) texts.push_back(*t.AsString());
  }
  return texts;
}

// A copy of the demo game without some of its files.
std::string DemoWithout(const std::string& tag, const std::vector<std::string>& missing) {
  std::string folder = e2e::MakeTempFolder(tag);
  for (const auto& entry : fs::directory_iterator(kDemo)) {
    std::string name = entry.path().filename().string();
    bool skip = false;
    for (const auto& m : missing) skip = skip || name == m;
    if (!skip) fs::copy(entry.path(), fs::path(folder) / name, fs::copy_options::recursive);
  }
  return folder;
}

TEST(Startup, EmptyFolderRefusesToRunAndExitsNormally) {
  std::string folder = e2e::MakeTempFolder("empty");
  e2e::PlayerResult r = e2e::RunPlayer(folder, {});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  const platform::Json* boxes = r.state.Find("message_boxes");
  ASSERT_TRUE(boxes && boxes->AsArray());
  ASSERT_EQ(boxes->AsArray()->size(), 1u);
  const platform::Json& box = (*boxes->AsArray())[0];
  EXPECT_EQ(*box.Find("caption")->AsString(), "Kivora - Game.exe");
  EXPECT_EQ(*box.Find("text")->AsString(), "このプログラムは単独では動作しません。");
}

TEST(Startup, DemoLoadsWithoutAMessageBox) {
  e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "1000"});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty()) << r.stderrText;
  // The project's heroes make up the party.
  const platform::Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray());
  EXPECT_FALSE(party->AsArray()->empty());
}

// A dump written by the input script's "dump" line.
platform::Json ReadDump(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  bool ok = false;
  platform::Json dump = platform::Json::Parse(ss.str(), &ok);
  EXPECT_TRUE(ok) << "no dump at " << path;
  return dump;
}

TEST(Startup, TitleMenuAppearsAfterTheOpeningPicturesAndNewGameLeavesIt) {
  // Two opening pictures of up to three seconds each, then the title picture,
  // which waits for a confirm; then the menu.
  const std::string menuPath = e2e::MakeTempFolder("title") + "/menu.json";
  const std::string script = "8000 key Enter\n9000 dump " + menuPath + "\n9500 key Enter\n";
  e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "12000"}, script);
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  // At 9 s the menu stands with both choices and the title is not yet left.
  const platform::Json menu = ReadDump(menuPath);
  ASSERT_TRUE(menu.IsObject()) << r.stderrText;
  EXPECT_EQ(WindowTexts(menu, 6), (std::vector<std::string>{"はじめから", "続きから"}));
  const platform::Json* stillTitle = menu.Find("title_left");
  ASSERT_TRUE(stillTitle);
  EXPECT_EQ(stillTitle->Dump(0), "false");
  EXPECT_EQ(*menu.Find("time_ms")->AsInt(), 9000);
  const platform::Json* left = r.state.Find("title_left");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Dump(0), "true");
  EXPECT_TRUE(WindowTexts(r.state, 6).empty()) << "the title menu closed";
}

TEST(Startup, TitleMenuListsBothChoices) {
  std::string dumpPath = e2e::MakeTempFolder("menu") + "/menu.json";
  const std::string script = "8000 key Enter\n9000 dump " + dumpPath + "\n";
  e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "9500"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  std::ifstream in(dumpPath);
  std::stringstream ss;
  ss << in.rdbuf();
  bool ok = false;
  platform::Json menu = platform::Json::Parse(ss.str(), &ok);
  ASSERT_TRUE(ok) << r.stderrText;
  EXPECT_EQ(WindowTexts(menu, 6), (std::vector<std::string>{"はじめから", "続きから"}));
}

TEST(Startup, OfTwoProjectFilesTheOneWindowsListsLastIsTaken) {
  // "Game.rpg" comes after "demo.rpg" when case is not looked at, before it
  // by bytes. The other file is no project at all: taking it would leave the
  // game without heroes and maps.
  std::string folder = DemoWithout("twoprojects", {"game.rpg"});
  fs::copy_file(kDemo + "/game.rpg", folder + "/Game.rpg");
  std::ofstream(folder + "/demo.rpg", std::ios::binary) << "not a project";
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "1000"});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.IsObject()) << r.stderrText;
  EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty()) << r.stderrText;
  const platform::Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray());
  EXPECT_FALSE(party->AsArray()->empty());
}

TEST(Startup, MissingEnemyPartiesFileIsReportedAndTheGameStops) {
  std::string folder = DemoWithout("noeparty", {"EPARTY.DAT"});
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "5000"});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_EQ(e2e::MessageBoxTexts(r.state),
            (std::vector<std::string>{"ﾌｧｲﾙ[EPARTY.DAT]が見つかりません"}));
}

TEST(Startup, MissingCharacterSheetIsReportedAndTheGameStops) {
  std::string folder = DemoWithout("nochara", {"CHARA.BMP"});
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "20000"});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("GDI ﾌｧｲﾙの読み込みに失敗"), std::string::npos) << boxes[0];
  // It stopped at once rather than at the --until time.
  EXPECT_LT(*r.state.Find("time_ms")->AsInt(), 20000);
}

TEST(Startup, UnreadableTitlePictureIsReportedAndTheMenuStandsAt200) {
  std::string folder = DemoWithout("badtitle", {"title.bmp"});
  std::ofstream(folder + "/title.bmp", std::ios::binary) << "BM this is not a bitmap";
  std::string dumpPath = e2e::MakeTempFolder("badtitle-dump") + "/menu.json";
  e2e::PlayerResult r = e2e::RunPlayer(folder, {"--until", "9000"}, "8500 dump " + dumpPath + "\n");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("title.bmp"), std::string::npos);
  std::ifstream in(dumpPath);
  std::stringstream ss;
  ss << in.rdbuf();
  platform::Json menu = platform::Json::Parse(ss.str());
  const platform::Json* windows = menu.Find("windows");
  ASSERT_TRUE(windows && windows->AsArray() && windows->AsArray()->size() == 1) << ss.str();
  EXPECT_EQ(*(*windows->AsArray())[0].Find("y")->AsInt(), 200);
}

TEST(Startup, ContinueWithoutASaveAsksWhetherToStop) {
  // "続きから" while no game can be loaded: the question, then Yes ends the
  // game and No starts a new one.
  struct Case {
    const char* answer;
    bool endsEarly;
  } cases[] = {{"yes", true}, {"no", false}};
  for (const auto& c : cases) {
    const std::string script = "8000 key Enter\n8500 key Down\n8550 answer " +
                               std::string(c.answer) + "\n8600 key Enter\n";
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "15000"}, script);
    EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
    EXPECT_EQ(e2e::MessageBoxTexts(r.state),
              (std::vector<std::string>{"ゲームの実行を中止しますか"}));
    const int64_t endedAt = *r.state.Find("time_ms")->AsInt();
    EXPECT_EQ(endedAt < 15000, c.endsEarly) << c.answer << " ended at " << endedAt;
  }
}

TEST(Startup, F4AndAltEnterSwitchTheScreenModeOnceOnTheField) {
  // The title is left at 9 s. F4 during the opening pictures does nothing; on
  // the field F4 and Alt+Enter switch, and a held F4's key repeat must not
  // switch back a second time.
  const std::string toField = "8000 key Enter\n9000 key Enter\n9100 key Enter\n9200 key Enter\n";
  struct Case {
    std::string script;
    bool fullScreen;
  } cases[] = {
      {"1000 key F4\n" + toField, true},
      {toField + "11000 key F4\n", false},
      {toField + "11000 key F4\n11500 down Alt\n11510 key Enter\n11600 up Alt\n", true},
      {toField + "11000 down F4\n11100 down F4\n11200 down F4\n11300 up F4\n", false},
  };
  for (const auto& c : cases) {
    e2e::PlayerResult r = e2e::RunPlayer(kDemo, {"--until", "13000"}, c.script);
    ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
    const platform::Json* full = r.state.Find("full_screen");
    ASSERT_TRUE(full) << r.stderrText;
    EXPECT_EQ(full->Dump(0), c.fullScreen ? "true" : "false") << c.script;
    EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty());
  }
}

TEST(Startup, ARelativeGameFolderStillFindsItsFilesAfterTheGameChangesDirectory) {
  // The game changes to its folder at start; files are looked up later too.
  const std::string relative = fs::relative(kDemo, fs::current_path()).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  e2e::PlayerResult r = e2e::RunPlayer(relative, {"--until", "1000"});
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty()) << r.stderrText;
}

}  // namespace

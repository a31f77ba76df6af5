// The launcher: `kivora` started without a game, in headless runs driven by
// input scripts, with the settings and installed games in temporary folders.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;

const std::string kDemo = std::string(KIVORA_BINARY_DIR) + "/demo-game";
const std::string kPlayer = std::string(KIVORA_BINARY_DIR) + "/game/app/kivora";

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A game folder named `header` in its project file: the whole demo, or its
// project file alone (such a game stops at once with a message box that
// names the first database missing, which tells the two games apart).
std::string MakeGame(const std::string& folder, const std::string& header, bool whole) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(kDemo)) {
    const bool project = entry.path().extension() == ".rpg";
    if (whole || project)
      fs::copy(entry.path(), fs::path(folder) / entry.path().filename(),
               fs::copy_options::recursive);
    if (project) {
      std::fstream f(fs::path(folder) / entry.path().filename(),
                     std::ios::in | std::ios::out | std::ios::binary);
      std::string bytes(30, '\0');
      bytes.replace(0, header.size(), header);
      f.write(bytes.data(), 30);
    }
  }
  return folder;
}

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest() {
    root_ = e2e::MakeTempFolder("launcher");
    fs::create_directories(root_ + "/config/Kivora");
    fs::create_directories(root_ + "/data/Kivora");
    fs::create_directories(root_ + "/start");
  }
  ~LauncherTest() override { fs::remove_all(root_); }

  std::string SettingsFile() const { return root_ + "/config/Kivora/kivora.ini"; }

  // Runs the player without a game folder from an empty folder.
  e2e::PlayerResult Run(const std::string& script, int untilMs = 2000) {
    std::ofstream(root_ + "/input.txt") << script;
    const std::string dump = root_ + "/state.json";
    fs::remove(dump);
    const std::string cmd = "cd '" + root_ + "/start' && XDG_CONFIG_HOME='" + root_ +
                            "/config' XDG_DATA_HOME='" + root_ + "/data' '" + kPlayer +
                            "' --headless --until " + std::to_string(untilMs) + " --input '" +
                            root_ + "/input.txt' --dump-state '" + dump + "' 2>'" + root_ +
                            "/stderr.txt' >/dev/null";
    e2e::PlayerResult r;
    const int status = std::system(cmd.c_str());
    r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.state = platform::Json::Parse(ReadText(dump));
    r.stderrText = ReadText(root_ + "/stderr.txt");
    return r;
  }

  // The games the launcher listed: "name|folder" each.
  static std::vector<std::string> Listed(const platform::Json& state) {
    std::vector<std::string> out;
    const platform::Json* launcher = state.Find("launcher");
    if (!launcher || !launcher->Find("games") || !launcher->Find("games")->AsArray()) return out;
    for (const platform::Json& g : *launcher->Find("games")->AsArray())
      out.push_back(*g.Find("name")->AsString() + "|" + *g.Find("folder")->AsString());
    return out;
  }

  std::string root_;
};

TEST_F(LauncherTest, EmptyListOffersAddingAFolderAndKeepsWhatWasAdded) {
  // Nothing installed, nothing added: only the row to add a folder.
  e2e::PlayerResult r = Run("");
  EXPECT_EQ(r.exitStatus, 0) << r.stderrText;
  ASSERT_TRUE(r.state.Find("launcher")) << r.stderrText;
  EXPECT_TRUE(Listed(r.state).empty());
  EXPECT_EQ(*r.state.Find("launcher")->Find("selected")->AsInt(), 0);
  EXPECT_FALSE(fs::exists(SettingsFile()));

  // A folder without a project file is refused with a note and not kept.
  fs::create_directories(root_ + "/not-a-game");
  r = Run("100 dialog " + root_ + "/not-a-game\n200 key Enter\n");
  EXPECT_TRUE(Listed(r.state).empty());
  EXPECT_EQ(*r.state.Find("launcher")->Find("note")->AsString(),
            root_ +
                "/not-a-game にゲームがありません。ゲームのフォルダにはプロジェクトファイル "
                "(*.rpg) があります。");
  EXPECT_FALSE(fs::exists(SettingsFile()));

  // A game folder is listed, selected and kept in the settings file.
  const std::string game = MakeGame(root_ + "/games/beta", "Beta game", false);
  r = Run("100 dialog " + game + "\n200 key Enter\n");
  EXPECT_EQ(Listed(r.state), std::vector<std::string>{"Beta game|" + game});
  EXPECT_EQ(*r.state.Find("launcher")->Find("selected")->AsInt(), 0);
  EXPECT_NE(ReadText(SettingsFile()).find("\ngame = " + game + "\n"), std::string::npos);

  // The next run lists it from the file; Escape ends the launcher at once.
  r = Run("100 key Escape\n", 60000);
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(Listed(r.state), std::vector<std::string>{"Beta game|" + game});
  EXPECT_LT(*r.state.Find("time_ms")->AsInt(), 1000);
}

TEST_F(LauncherTest, TwoGamesStartWithEnterOrAClick) {
  const std::string alpha = MakeGame(root_ + "/data/Kivora/alpha", "Alpha game", true);
  const std::string beta = MakeGame(root_ + "/games/beta", "Beta game", false);
  std::ofstream(SettingsFile()) << "scale = 2\ngame = " << beta << "\n\n[alpha]\nscale = 1\n";

  // The added folder first, then the installed game.
  e2e::PlayerResult r = Run("");
  ASSERT_EQ(Listed(r.state),
            (std::vector<std::string>{"Beta game|" + beta, "Alpha game|" + alpha}));

  enum class Starts { Beta, Alpha, Nothing };
  struct Case {
    const char* script;
    Starts starts;
  };
  const Case cases[] = {
      {"100 key Enter\n", Starts::Beta},  // the first row
      {"100 key Down\n200 key Enter\n", Starts::Alpha},
      {"100 click 300 125\n", Starts::Alpha},  // a click on the second row
      {"100 click 300 85\n", Starts::Beta},
      // The controller: down, then the confirm button (bits 8 and 16).
      {"100 joy 0\n200 joy 8\n300 joy 0\n400 joy 16\n", Starts::Alpha},
      {"0 joy 16\n300 joy 0\n", Starts::Nothing},  // held as it opened
  };
  for (const Case& c : cases) {
    r = Run(c.script, 3000);
    EXPECT_EQ(r.exitStatus, 0) << c.script << r.stderrText;
    EXPECT_EQ(r.state.Find("launcher") != nullptr, c.starts == Starts::Nothing) << c.script;
    const std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
    if (c.starts == Starts::Beta) {
      ASSERT_EQ(boxes.size(), 1u) << c.script;
      EXPECT_NE(boxes[0].find("EPARTY.DAT"), std::string::npos) << boxes[0];
    } else if (c.starts == Starts::Alpha) {
      EXPECT_TRUE(boxes.empty()) << c.script;
      const platform::Json* party = r.state.Find("party");
      ASSERT_TRUE(party && party->AsArray()) << c.script;
      EXPECT_FALSE(party->AsArray()->empty()) << c.script;
    }
  }
  // Starting a game keeps the file as it was.
  EXPECT_EQ(ReadText(SettingsFile()), "scale = 2\ngame = " + beta + "\n\n[alpha]\nscale = 1\n");
}

TEST_F(LauncherTest, GamesInKivoraSetupsMenuEntriesAreListedWhereverTheyLie) {
  const std::string gamma = MakeGame(root_ + "/elsewhere/gamma", "Gamma game", false);
  const std::string other = MakeGame(root_ + "/elsewhere/other", "Not ours", false);
  fs::create_directories(root_ + "/data/applications");
  std::ofstream(root_ + "/data/applications/kivora-gamma-0123abcd.desktop")
      << "[Desktop Entry]\nType=Application\nName=Gamma\nComment=Kivora\nExec=\"kivora\" \""
      << gamma << "\"\nPath=" << gamma << "\nTerminal=false\n";
  // An entry of another program's, named like ours, names no game of ours.
  std::ofstream(root_ + "/data/applications/kivora-other.desktop")
      << "[Desktop Entry]\nType=Application\nName=Other\nComment=Something\nPath=" << other << "\n";
  const e2e::PlayerResult r = Run("");
  EXPECT_EQ(Listed(r.state), std::vector<std::string>{"Gamma game|" + gamma});
}

TEST_F(LauncherTest, AProjectFileHereOrAFolderGivenStartsAsBefore) {
  MakeGame(root_ + "/data/Kivora/alpha", "Alpha game", true);
  // A project file in the current folder: that game, no launcher.
  MakeGame(root_ + "/start", "Here", false);
  e2e::PlayerResult r = Run("");
  EXPECT_FALSE(r.state.Find("launcher"));
  const std::vector<std::string> boxes = e2e::MessageBoxTexts(r.state);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("EPARTY.DAT"), std::string::npos);
}

}  // namespace

// A game folder named on the command line that is missing or is a file:
// one clear line on standard error and exit status 2, before any window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/app/CommandLine.h"

namespace {

struct PlayerExit {
  int status = -1;
  std::string stderrText;
};

class GameFolderTest : public ::testing::Test {
 protected:
  GameFolderTest() {
    std::string pattern = testing::TempDir() + "kivora-folder-XXXXXX";
    // mkdtemp replaces the XXXXXX inside pattern itself, which is why pattern holds the real path
    // afterwards.
    root_ = mkdtemp(pattern.data()) ? pattern : std::string();
    std::ofstream(root_ + "/a-file.rpg") << "x";
  }
  ~GameFolderTest() override { std::filesystem::remove_all(root_); }

  // Runs the player on one folder argument.
  PlayerExit RunPlayer(const std::string& folder) const {
    const std::string err = root_ + "/stderr.txt";
    // std::system gives back just a status, so standard error goes to a file in root_. The single
    // quotes keep a path with spaces in one argument.
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                            std::string(KIVORA_EXE) + "' --headless --until 100 '" + folder +
                            "' 2>'" + err + "' >/dev/null";
    PlayerExit r;
    const int status = std::system(cmd.c_str());
    // The exit code is packed in a wait status; -1 stands for a command that did not exit
    // normally.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    // With '\0' as the delimiter getline reads the whole file, newlines included.
    std::getline(in, r.stderrText, '\0');
    return r;
  }

  std::string root_;
};

TEST_F(GameFolderTest, MissingFolderOrAFileIsAUsageError) {
  struct Case {
    std::string folder;
    const char* says;
  };
  // A path below a plain file counts as missing, not as "not a folder".
  const Case cases[] = {
      {root_ + "/no-such-game", "game folder not found: "},
      {root_ + "/a-file.rpg", "not a folder: "},
      {root_ + "/a-file.rpg/below", "game folder not found: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(app::CheckGameFolder(c.folder), c.says + c.folder);
    const PlayerExit r = RunPlayer(c.folder);
    EXPECT_EQ(r.status, 2) << c.folder;
    // Equality, not a search: any further line on standard error fails the test.
    EXPECT_EQ(r.stderrText, std::string("kivora: ") + c.says + c.folder + "\n");
  }
  EXPECT_EQ(app::CheckGameFolder(root_), "");
}

}  // namespace

// The terminal front end: status lines in UTF-8, disk changes asked on
// standard input, clear failures with a non-zero status.
#include <gtest/gtest.h>

#include <sstream>

#include "SetupPageFixture.h"
#include "setup/BatchFrontEnd.h"

using namespace setup_test;

namespace {

// Runs the terminal front end against the fixture's fake environment, with string streams in place
// of the terminal, so a test sets up env and the medium first and then checks the exit status and
// both outputs.
class BatchTest : public SetupPageTest {
 protected:
  // Each call replaces out and err, so they hold only the latest run. The input is fixed
  // beforehand: an empty string means any prompt meets end of input at once.
  int Run(const setup::BatchOptions& options, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream o, e;
    const int status = setup::RunBatch(options, env, in, o, e);
    out = o.str();
    err = e.str();
    return status;
  }
  std::string out, err;
};

TEST_F(BatchTest, SplitArchiveAsksForEachDiskOnStandardInput) {
  const std::string rpg = SampleText(3000, "batch");
  const std::string whole = MakeArchive({{"GAME.RPG", rpg}});
  const size_t half = whole.size() / 2;
  const std::string disk2 = tmp / "disk2";
  WriteFile(Medium("GAME.001"), whole.substr(0, half));
  WriteFile(disk2 + "/GAME.002", whole.substr(half));
  setup::BatchOptions options;
  options.destination = tmp / "dest";
  // The drive holds disk 1 until the user has pressed Enter, then disk 2.
  std::istringstream in("\n");
  // The read position of the input stands for the user's action: it is 0 until the prompt consumes
  // the newline, and then no longer 0, which swaps the disk. The lambda needs the very stream that
  // RunBatch reads, so this test calls RunBatch itself; Run would create a stream of its own.
  env.currentDisk = [&] {
    return in.tellg() == 0 ? setup::DiskInDrive{env.sourceFolder, std::string("1")}
                           : setup::DiskInDrive{disk2, std::string("END2")};
  };
  std::ostringstream o, e;
  EXPECT_EQ(setup::RunBatch(options, env, in, o, e), 0) << e.str();
  out = o.str();
  EXPECT_NE(out.find("ファイルを結合しています。\n"), std::string::npos) << out;
  EXPECT_NE(out.find("2枚目のディスクに入れ替えてください。\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Press Enter when the disk is in the drive"), std::string::npos);
  EXPECT_NE(out.find("インストールは終了しました。\n"), std::string::npos);
  EXPECT_EQ(ReadFile(tmp / "dest/GAME.RPG"), rpg);
}

TEST_F(BatchTest, PartsInOneFolderNeedNoAnswers) {
  const std::string rpg = SampleText(3000, "one folder");
  const std::string whole = MakeArchive({{"GAME.RPG", rpg}});
  // The division rounds down and the last part takes the remainder: 100 bytes would become 33, 33
  // and 34. The parts must join to exactly the original bytes.
  const size_t third = whole.size() / 3;
  WriteFile(Medium("GAME.001"), whole.substr(0, third));
  WriteFile(Medium("GAME.002"), whole.substr(third, third));
  WriteFile(Medium("GAME.003"), whole.substr(2 * third));
  env.currentDisk = [&] { return setup::DiskInDrive{env.sourceFolder, std::nullopt}; };
  setup::BatchOptions options;
  options.destination = tmp / "dest";
  // With no input a disk prompt would end in a cancelled run, so status 0 already shows that no
  // answer was needed.
  EXPECT_EQ(Run(options, ""), 0) << err;
  EXPECT_EQ(out.find("Press Enter"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(tmp / "dest/GAME.RPG"), rpg);
}

TEST_F(BatchTest, EndOfInputAtADiskPromptCancels) {
  WriteFile(Medium("GAME.001"), "first part only");
  // The label 1 lacks the END mark, so a further disk is expected, and the empty input then ends
  // the prompt.
  env.currentDisk = [&] { return setup::DiskInDrive{env.sourceFolder, std::string("1")}; };
  setup::BatchOptions options;
  options.destination = tmp / "dest";
  EXPECT_EQ(Run(options, ""), 1);
  EXPECT_NE(err.find("cancelled"), std::string::npos);
}

TEST_F(BatchTest, FailuresExitNonZeroWithAMessage) {
  struct Case {
    const char* label;
    std::function<void()> prepare;
    bool registerOnly;
    std::string destination;
    int status;
  };
  // Status 2 is for an option that does not fit the data found, 1 for a run that fails. The
  // destination f/sub cannot be created because f is a regular file.
  const Case cases[] = {
      {"no data", [] {}, false, "", 1},
      {"bad destination",
       [&] {
         WriteFile(Medium("GAME.RPG"), "p");
         WriteFile(tmp / "f", "x");
       },
       false, tmp / "f/sub", 1},
      {"register-only on an archive", [&] { WriteFile(Medium("GAME.LZH"), "x"); }, true, "", 2},
      {"corrupt archive", [&] { WriteFile(Medium("GAME.LZH"), "not an archive"); }, false,
       tmp / "d", 1},
  };
  for (const Case& c : cases) {
    // Emptied for each case, or the GAME.RPG of an earlier case would still be found beside a
    // later GAME.LZH.
    std::filesystem::remove_all(env.sourceFolder);
    std::filesystem::create_directories(env.sourceFolder);
    c.prepare();
    setup::BatchOptions options;
    options.registerOnly = c.registerOnly;
    options.destination = c.destination;
    EXPECT_EQ(Run(options, ""), c.status) << c.label;
    // A message on either stream will do: this fails only when err is empty and out also lacks the
    // line about missing data files.
    EXPECT_FALSE(err.empty() && out.find("データファイルが見つかりません") == std::string::npos)
        << c.label;
  }
}

TEST_F(BatchTest, RegisterOnlyPrintsTheMenuEntry) {
  WriteFile(Medium("GAME.RPG"), "p");
  setup::BatchOptions options;
  options.registerOnly = true;
  EXPECT_EQ(Run(options, ""), 0) << err;
  // Only the start of the entry's path is compared; the rest of its name is left open.
  EXPECT_NE(out.find("ｼｮｰﾄｶｯﾄを作成しています。\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Menu entry: " + env.dataHome + "/applications/kivora-game-"),
            std::string::npos)
      << out;
}

// No player to start: the game is installed, the menu is left alone, and
// the run says how to install Kivora and ends with its own status.
TEST_F(BatchTest, InstalledWithoutAMenuEntryExitsNonZero) {
  WriteFile(Medium("GAME.RPG"), "project");
  env.gameProgram.clear();
  EXPECT_EQ(Run({}, ""), 3);
  EXPECT_NE(err.find("no menu entry was made"), std::string::npos) << err;
  EXPECT_NE(err.find("Install Kivora"), std::string::npos) << err;
  EXPECT_NE(out.find("メニューには登録しませんでした"), std::string::npos) << out;
  EXPECT_EQ(ReadFile(env.dataHome + "/Kivora/GAME/GAME.RPG"), "project");
  EXPECT_FALSE(Exists(env.dataHome + "/applications"));

  // A menu that cannot be written to ends the same way.
  env.gameProgram = tmp / "bin/kivora";
  // A regular file in the folder's place makes the menu step fail after the game is installed. It
  // has to come after the check above that nothing exists at this path.
  WriteFile(env.dataHome + "/applications", "a file where the menu folder goes");
  EXPECT_EQ(Run({}, ""), 3);
  EXPECT_NE(err.find("no menu entry was made: cannot"), std::string::npos) << err;
}

}  // namespace

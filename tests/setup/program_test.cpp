// kivora-setup as a program: the command line, the batch run and the window
// page driven by mouse and keyboard on the headless back end.
#include <gtest/gtest.h>

#include "SetupTestUtil.h"
#include "platform/Json.h"

using namespace setup_test;

namespace {

// The status stays -1 when the command could not be started or its shell did not exit normally, so
// it can't be mistaken for one of the exit codes the tests expect.
struct RunResult {
  int status = -1;
  std::string output;
};

class ProgramTest : public ::testing::Test {
 protected:
  // Only the medium and the temporary folder are made in advance. The data and config folders are
  // left for kivora-setup to create, which lets a test check that one of them is absent.
  ProgramTest() {
    std::filesystem::create_directories(tmp / "medium");
    std::filesystem::create_directories(tmp / "tmp");
  }

  // Runs kivora-setup (the one built, or a copy elsewhere) with a $PATH
  // that holds no player, so the one it finds is the one it should.
  RunResult Run(const std::string& args, const std::string& input = "",
                const std::string& exe = KIVORA_SETUP_EXE) {
    // Standard input is a file even when `input` is empty, so a program that reads it meets the
    // end at once instead of waiting on the terminal.
    WriteFile(tmp / "stdin.txt", input);
    // Home, data, config and temporary folders all point below `tmp`, which keeps a run away from
    // the real ones of the user. `args` goes to the shell as it is, so callers quote the paths in
    // it themselves. Standard error is merged into the output that the tests search.
    const std::string cmd = "HOME='" + tmp.Path() + "' XDG_DATA_HOME='" + (tmp / "data") +
                            "' XDG_CONFIG_HOME='" + (tmp / "config") + "' TMPDIR='" +
                            (tmp / "tmp") + "' PATH='" + (tmp / "no-player") +
                            ":/usr/bin:/bin' SDL_VIDEODRIVER=dummy '" + exe + "' " + args + " < '" +
                            (tmp / "stdin.txt") + "' 2>&1";
    RunResult r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buffer[1024];
      while (fgets(buffer, sizeof buffer, p)) r.output += buffer;
      // pclose returns a wait status, not an exit code. WEXITSTATUS has a meaning only when
      // WIFEXITED holds.
      const int status = pclose(p);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
  }

  // Reads the state that a run wrote through --dump-state to this fixed name. It uses EXPECT
  // because gtest's ASSERT can't be used in a function that returns a value, so the caller goes on
  // with whatever Parse returned.
  platform::Json Dump() {
    bool ok = false;
    platform::Json j = platform::Json::Parse(ReadFile(tmp / "state.json"), &ok);
    EXPECT_TRUE(ok) << ReadFile(tmp / "state.json");
    return j;
  }

  // Controls are keyed by their number as decimal text. A missing "setup" or "controls" gives
  // null, which Text and Flag accept, so the calls can be nested without checks in between.
  static const platform::Json* Control(const platform::Json& dump, int id) {
    const platform::Json* setup = dump.Find("setup");
    const platform::Json* controls = setup ? setup->Find("controls") : nullptr;
    return controls ? controls->Find(std::to_string(id)) : nullptr;
  }
  static std::string Text(const platform::Json* j, const char* key) {
    const platform::Json* v = j ? j->Find(key) : nullptr;
    return v && v->AsString() ? *v->AsString() : std::string();
  }
  // A missing control, a missing key and a value of false all read as false here. Tests of a
  // hidden control therefore also check another one that must be visible.
  static bool Flag(const platform::Json* j, const char* key) {
    const platform::Json* v = j ? j->Find(key) : nullptr;
    return v && v->Dump(0) == "true";
  }

  // Packs GAME.RPG from a source folder beside the medium, which is why the archive path starts
  // with "../medium". The text is generated a second time for the caller; SampleText has to give
  // the same result for the same arguments.
  std::string WithArchive() {
    const std::string src = tmp / "src";
    WriteFile(src + "/GAME.RPG", SampleText(400, "program"));
    EXPECT_TRUE(RunJlha(src, "co5q ../medium/GAME.LZH GAME.RPG"));
    return SampleText(400, "program");
  }

  TempDir tmp;
};

// The exit codes form a small scheme across these tests: 0 for success, 1 for a medium without
// game data, 2 for a wrong option or a missing source folder, and 3 for a game installed without a
// menu entry.
TEST_F(ProgramTest, HelpVersionAndBadOptions) {
  RunResult r = Run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("--batch"), std::string::npos);
  r = Run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind("kivora-setup ", 0), 0u);
  r = Run("--frobnicate");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("unknown option --frobnicate"), std::string::npos);
  r = Run("--batch --source '" + (tmp / "missing") + "'");
  EXPECT_EQ(r.status, 2);
}

TEST_F(ProgramTest, BatchInstallPrintsUtf8Status) {
  const std::string rpg = WithArchive();
  const RunResult r = Run("--batch --source '" + (tmp / "medium") + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Kivora-GAMEをｲﾝｽﾄｰﾙします。\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("圧縮ファイルを展開しています。\n"), std::string::npos);
  EXPECT_EQ(ReadFile(tmp / "data/Kivora/GAME/GAME.RPG"), rpg);
  EXPECT_TRUE(Exists(tmp / "config/Kivora/SETUP.INI"));
  // The run may use the temporary folder while it works, but nothing may remain there once it has
  // ended.
  EXPECT_TRUE(ListTree(tmp / "tmp").empty());
}

// Run from its build tree, kivora-setup's menu entry starts the player
// built in the same tree, by its full path; copied where no player is, it
// installs the game but makes no entry, says why and exits non-zero.
TEST_F(ProgramTest, MenuEntryStartsTheBuiltPlayerOrIsNotMade) {
  WithArchive();
  RunResult r = Run("--batch --source '" + (tmp / "medium") + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  // The path from the build may contain links or "..", so it is brought to its canonical form
  // before it is compared with the text in the entry.
  const std::string player =
      std::filesystem::weakly_canonical(KIVORA_PLAYER_EXE).lexically_normal().string();
  // Checked before the entry is examined, so that a player that was not built shows up as such and
  // not as a wrong menu entry.
  ASSERT_EQ(access(player.c_str(), X_OK), 0) << player;
  const std::vector<std::string> entries = ListTree(tmp / "data/applications");
  ASSERT_EQ(entries.size(), 1u);
  const std::string entry = ReadFile(tmp / "data/applications" + ("/" + entries[0]));
  // The line breaks at both ends pin down the whole line: the player by its full path, then the
  // game folder, each in quotes, with nothing before or after.
  EXPECT_NE(entry.find("\nExec=\"" + player + "\" \"" + (tmp / "data/Kivora/GAME/") + "\"\n"),
            std::string::npos)
      << entry;

  // The results of the first run are removed, so what the checks further down find can only come
  // from the copied program.
  std::filesystem::remove_all(tmp / "data");
  std::filesystem::remove_all(tmp / "config");
  std::filesystem::create_directories(tmp / "lonely");
  std::filesystem::copy_file(KIVORA_SETUP_EXE, tmp / "lonely/kivora-setup");
  // The empty second argument is there only to reach the third, the program to run.
  r = Run("--batch --source '" + (tmp / "medium") + "'", "", tmp / "lonely/kivora-setup");
  EXPECT_EQ(r.status, 3) << r.output;
  EXPECT_NE(r.output.find("Install Kivora"), std::string::npos) << r.output;
  EXPECT_TRUE(Exists(tmp / "data/Kivora/GAME/GAME.RPG"));
  // Not even the folder for menu entries may be created when there is no entry to put in it.
  EXPECT_FALSE(Exists(tmp / "data/applications"));
}

TEST_F(ProgramTest, BatchWithoutDataSaysSo) {
  // The medium is still the empty folder from the constructor. The message carries its caption in
  // brackets, as there is no window title to show it.
  const RunResult r = Run("--batch --source '" + (tmp / "medium") + "'");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("[Setup] データファイルが見つかりません。セットアップを中止します。"),
            std::string::npos);
}

// The window page on the headless display: Next with the mouse, OK with Enter.
TEST_F(ProgramTest, WindowPageInstallsWithMouseAndKeyboard) {
  const std::string rpg = WithArchive();
  // Each line of the script is a time and an action. The dump comes before Enter because pressing
  // OK closes the page, and the gap after the first click leaves time for the installation.
  WriteFile(tmp / "keys.txt",
            "100 click 396 426\n"  // Next>
            "8000 dump " +
                (tmp / "done.json") +
                "\n"
                "8100 key Enter\n");  // OK
  const RunResult r =
      Run("--headless --source '" + (tmp / "medium") + "' --input '" + (tmp / "keys.txt") +
          "' --until 20000 --dump-state '" + (tmp / "state.json") + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(tmp / "data/Kivora/GAME/GAME.RPG"), rpg);
  bool ok = false;
  const platform::Json done = platform::Json::Parse(ReadFile(tmp / "done.json"), &ok);
  ASSERT_TRUE(ok) << r.output;
  EXPECT_EQ(Text(Control(done, 112), "text"), "インストールは終了しました。");
  EXPECT_TRUE(Flag(Control(done, 105), "visible"));
  EXPECT_FALSE(Flag(Control(done, 103), "visible"));
  // The finished page says where the game went.
  EXPECT_TRUE(Flag(Control(done, 113), "visible"));
  EXPECT_EQ(Text(Control(done, 113), "text"), "ｲﾝｽﾄｰﾙ先: " + (tmp / "data/Kivora/GAME/"));
  const platform::Json* entry = done.Find("setup")->Find("menu_entry");
  // Covers both a missing key and a value that is not a string, either of which would make the
  // dereference below invalid.
  ASSERT_TRUE(entry && entry->AsString());
  EXPECT_TRUE(Exists(*entry->AsString()));
}

TEST_F(ProgramTest, WindowPageRecoversFromABadDestinationThroughTheFolderPicker) {
  WriteFile(tmp / "medium/GAME.RPG", "project");
  // A plain file where a folder is needed: "blocker/sub", given as --dest below, can't be created.
  WriteFile(tmp / "blocker", "x");
  // The state is dumped at 500, between the failure and the recovery. The folder for the picker is
  // given at 600, before the click at 700 that opens it, so the answer is ready in time.
  WriteFile(tmp / "keys.txt",
            "100 click 396 426\n"  // Next>: the destination fails
            "500 dump " +
                (tmp / "failed.json") +
                "\n"
                "600 dialog " +
                (tmp / "chosen") +
                "\n"
                "700 click 528 180\n"  // ブラウズ...
                "800 key Tab\n"
                "900 click 396 426\n"     // Next> again
                "9000 click 320 426\n");  // OK
  const RunResult r = Run("--headless --source '" + (tmp / "medium") + "' --dest '" +
                          (tmp / "blocker/sub") + "' --input '" + (tmp / "keys.txt") +
                          "' --until 20000 --dump-state '" + (tmp / "state.json") + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  bool ok = false;
  const platform::Json failed = platform::Json::Parse(ReadFile(tmp / "failed.json"), &ok);
  ASSERT_TRUE(ok) << r.output;
  // Taken right after the failed attempt: the controls needed for another try must still be there
  // and respond.
  EXPECT_TRUE(Flag(Control(failed, 101), "visible"));
  EXPECT_TRUE(Flag(Control(failed, 102), "enabled"));
  EXPECT_TRUE(Flag(Control(failed, 103), "enabled"));
  EXPECT_EQ(ReadFile(tmp / "chosen/GAME.RPG"), "project");
  const platform::Json state = Dump();
  // The picked path had no slash at its end; the page adds one.
  EXPECT_EQ(Text(state.Find("setup"), "destination"), tmp / "chosen/");
}

TEST_F(ProgramTest, DestinationIsEditedWithTheKeyboard) {
  WriteFile(tmp / "medium/GAME.RPG", "project");
  // The box starts with a path that ends in "GAME". Four times Backspace leaves ".../Kivora/", the
  // keys M I N E type "mine", and X with Shift held adds a capital, so the folder becomes "mineX".
  std::string keys = "100 click 200 180\n";  // into the box: the caret goes to the end
  int t = 200;
  for (const char* k : {"key Backspace", "key Backspace", "key Backspace", "key Backspace", "key M",
                        "key I", "key N", "key E", "down Shift", "key X", "up Shift"}) {
    // Eleven actions 20 apart run from 220 to 420, well before the Enter at 1000 that starts the
    // installation.
    t += 20;
    keys += std::to_string(t) + " " + k + "\n";
  }
  keys += "1000 key Enter\n9000 key Enter\n";  // Next> from the box, then OK
  WriteFile(tmp / "keys.txt", keys);
  const RunResult r =
      Run("--headless --source '" + (tmp / "medium") + "' --input '" + (tmp / "keys.txt") +
          "' --until 20000 --dump-state '" + (tmp / "state.json") + "'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(tmp / "data/Kivora/mineX/GAME.RPG"), "project");
}

}  // namespace

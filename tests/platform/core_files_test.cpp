/*
 * Builds a small folder tree on disk and checks how CP932 names with either kind of slash are
 * matched to the UTF-8 files in it, and which names are refused. The listing and whole-file tests
 * add their own files to the same tree, and two listings then serve to show which files are there.
 * The wildcard and path tests need no tree and work on strings alone, except that the user folders
 * are read from environment variables set just before each call.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/Cp932.h"
#include "platform/Files.h"

using namespace platform;

namespace {

// "表" in CP932 is 0x95 0x5C: its trail byte is a backslash.
const std::string kHyouCp932 = "\x95\x5C";
// "画像" (picture) in CP932.
const std::string kGazouCp932 = "\x89\xe6\x91\x9c";

// GoogleTest makes a new fixture object for each test, so each one starts from this same tree in a
// folder of its own and may add files freely.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kv_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // root/CHARA.bmp, root/Sys/SE/Hit.WAV, root/画像/表.txt, root/表/x.txt
    Touch("CHARA.bmp", "chara");
    // The folder has to exist before Touch, since an ofstream creates a file but not its parent
    // folders.
    ASSERT_TRUE(MakeDirectories(root_ + "/Sys/SE"));
    Touch("Sys/SE/Hit.WAV", "hit");
    ASSERT_TRUE(MakeDirectories(root_ + "/画像"));
    Touch("画像/表.txt", "hyou");
    ASSERT_TRUE(MakeDirectories(root_ + "/表"));
    Touch("表/x.txt", "x");
    ASSERT_TRUE(MakeDirectories(root_ + "/sub"));
    Touch("outside.txt", "secret");
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void Touch(const std::string& rel, const std::string& text) {
    std::ofstream(root_ + "/" + rel) << text;
  }
  std::string root_;
};

}  // namespace

TEST_F(FilesTest, ResolvesIgnoringAsciiCaseAndMatchingCp932AgainstUtf8) {
  struct Case {
    std::string name;
    std::string expected;  // relative to root
  } cases[] = {
      {"chara.BMP", "CHARA.bmp"},
      {"SYS\\se\\hit.wav", "Sys/SE/Hit.WAV"},
      {"sys/SE/HIT.wav", "Sys/SE/Hit.WAV"},
      {kGazouCp932 + "\\" + kHyouCp932 + ".TXT", "画像/表.txt"},
      // The 0x5C trail byte of "表" must not split the name.
      {kHyouCp932 + "\\x.txt", "表/x.txt"},
  };
  for (const Case& c : cases) {
    // In the fourth case the bytes are 89 E6 91 9C 5C 95 5C: the first 5C follows a complete
    // character and separates, the second is the trail byte of 表 and stays in the name.
    auto r = ResolveInFolder(root_, c.name);
    ASSERT_TRUE(r.has_value()) << c.expected;
    EXPECT_EQ(*r, root_ + "/" + c.expected);
  }
  EXPECT_FALSE(ResolveInFolder(root_, "missing.bmp").has_value());
  EXPECT_FALSE(ResolveInFolder(root_, "CHARA.bmp\\x").has_value());  // a file is no folder
}

TEST_F(FilesTest, RefusesNamesThatCouldLeaveTheFolder) {
  // Resolving starts in sub while outside.txt lies one level up, so "..\outside.txt" names a file
  // that exists and its refusal cannot be a mere miss.
  const std::string sub = root_ + "/sub";
  for (const char* bad : {"", ".", "..", "..\\outside.txt", "x\\..\\..\\outside.txt", "C:x",
                          "C:\\x", "\\abs", "/etc/passwd", "Sys\\\\SE", "Sys\\", "a:b"}) {
    EXPECT_FALSE(ResolveInFolder(sub, bad).has_value()) << bad;
    // With false a missing last component is acceptable, so a name like "a:b" has to be refused
    // for its form and not because no such file exists.
    EXPECT_FALSE(ResolveInFolder(sub, bad, false).has_value()) << bad;
  }
}

TEST_F(FilesTest, MissingLastComponentIsKeptForCreation) {
  // The folder part still takes the spelling found on disk (sys becomes Sys), while the new file
  // keeps the case it was asked for.
  auto r = ResolveInFolder(root_, "sys\\Save01.sav", false);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, root_ + "/Sys/Save01.sav");
  // A name that matches nothing on disk still comes back as UTF-8, not as the CP932 bytes passed
  // in.
  r = ResolveInFolder(root_, kGazouCp932 + "\\" + kGazouCp932 + ".sav", false);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(*r, root_ + "/画像/画像.sav");
  // Only the last component may be missing.
  EXPECT_FALSE(ResolveInFolder(root_, "nofolder\\x.sav", false).has_value());
}

TEST_F(FilesTest, ListFolderMatchesPatternsAndSortsByBytes) {
  Touch("b.RPG", "");
  Touch("A.rpg", "");
  Touch("c.rpgx", "");
  // 'A' (0x41) sorts before 'b' (0x62) although b.RPG was created first, and c.rpgx drops out
  // because the pattern has to cover the whole name.
  EXPECT_EQ(ListFolder(root_, "*.rpg"), (std::vector<std::string>{"A.rpg", "b.RPG"}));
  // Names come back as CP932 and folders are left out.
  EXPECT_EQ(ListFolder(root_ + "/画像", "*"), std::vector<std::string>{kHyouCp932 + ".txt"});
  EXPECT_TRUE(ListFolder(root_, "*.none").empty());
  EXPECT_TRUE(ListFolder(root_ + "/nowhere", "*").empty());
}

TEST(Wildcard, MatchesLikeFindFirstFile) {
  struct Case {
    const char* pattern;
    std::string name;
    bool match;
  } cases[] = {
      {"*.rpg", "game.RPG", true},
      {"*.rpg", "game.rpg.bak", false},
      {"eve?????.dat", "EVE00012.DAT", true},
      {"eve?????.dat", "eve0012.dat", false},
      {"*", "", true},
      {"*.*", "noext", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"?", "\x95\x5C", true},  // one character
      // Trail bytes are not case-folded: 0x83 0x41 (ア) differs from 0x83 0x61 (ダ).
      {"\x83\x41", "\x83\x61", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST_F(FilesTest, WholeFileWriteReplacesAtomicallyAndReadHonoursLimit) {
  const std::string path = root_ + "/save.dat";
  Bytes data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(WriteWholeFile(path, data));
  // Three bytes over 100000: a write that did not shorten the file would leave the old tail for
  // the next read to show.
  ASSERT_TRUE(WriteWholeFile(path, Bytes{1, 2, 3}));
  EXPECT_EQ(ReadWholeFile(path), (Bytes{1, 2, 3}));
  // A file of 3 bytes over a limit of 2 gives no value at all, not the first 2 bytes.
  EXPECT_FALSE(ReadWholeFile(path, 2).has_value());
  EXPECT_FALSE(ReadWholeFile(root_ + "/sub").has_value());  // a folder
  // No temporary files are left behind.
  EXPECT_EQ(ListFolder(root_, "save.dat*"), std::vector<std::string>{"save.dat"});
  // A write into a missing folder fails and says so.
  EXPECT_FALSE(WriteWholeFile(root_ + "/none/x.dat", data));
}

TEST(Paths, JoinParentAndName) {
  EXPECT_EQ(JoinPath("/a", "b"), "/a/b");
  EXPECT_EQ(JoinPath("/a/", "b"), "/a/b");
  EXPECT_EQ(ParentFolder("/a/b/c.txt"), "/a/b");
  EXPECT_EQ(ParentFolder("/c.txt"), "/");
  EXPECT_EQ(ParentFolder("c.txt"), ".");
  EXPECT_EQ(FileNameOf("/a/b/c.txt"), "c.txt");
}

TEST(Paths, UserFoldersFollowXdgVariables) {
  setenv("XDG_DATA_HOME", "/xdg/data", 1);
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/home/tester", 1);
  EXPECT_EQ(UserDataFolder(), "/xdg/data");
  // A relative path in the variable is ignored, so the result falls back to .config under HOME.
  EXPECT_EQ(UserConfigFolder(), "/home/tester/.config");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(UserDataFolder(), "/home/tester/.local/share");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(IsDirectory(ProgramFolder()));
}

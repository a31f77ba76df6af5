// LHA unpacking: real archives from jlha in every method it offers, names in
// Shift-JIS, and hand-made hostile archives that must not write outside.
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include "SetupTestUtil.h"

using namespace setup_test;

namespace {

// "表示.txt": the second byte of 表 is 0x5C, the DOS folder separator.
const std::string kHyoujiCp932 = "\x95\x5c\x8e\xa6.txt";
const std::string kHyoujiUtf8 = "\xe8\xa1\xa8\xe7\xa4\xba.txt";
// "ソ.wav": ソ is 0x83 0x5C.
const std::string kSoUtf8 = "\xe3\x82\xbd.wav";

TEST(ArchiveNames, ConvertsOrRefuses) {
  struct Case {
    std::string raw;
    std::string expected;  // "" = refused
  };
  const Case cases[] = {
      {"GAME.RPG", "GAME.RPG"},
      {"SYS\\SE\\a.wav", "SYS/SE/a.wav"},
      {"SYS/SE/a.wav", "SYS/SE/a.wav"},
      {kHyoujiCp932, kHyoujiUtf8},
      {"SYS\\\x83\x5c.wav", "SYS/" + kSoUtf8},
      {"./a//b", "a/b"},
      {"../evil", ""},
      {"a\\..\\..\\evil", ""},
      {"sub/../x", ""},
      {"/etc/passwd", ""},
      {"\\evil", ""},
      {"C:evil", ""},
      {"c:\\evil", ""},
      {"", ""},
      {"./", ""},
      {std::string("a\0b", 3), ""},
  };
  for (const Case& c : cases) {
    std::string reason;
    const auto path = platform::ArchiveNameToPath(c.raw, &reason);
    if (c.expected.empty()) {
      EXPECT_FALSE(path.has_value()) << c.raw;
      EXPECT_FALSE(reason.empty()) << c.raw;
    } else {
      EXPECT_EQ(path.value_or("<refused: " + reason + ">"), c.expected) << c.raw;
    }
  }
}

TEST(ArchiveNames, LinksMustStayInside) {
  struct Case {
    const char* link;
    const char* target;
    bool inside;
  };
  const Case cases[] = {
      {"a", "b", true},          {"d/a", "../b", true},     {"d/e/a", "../../b", true},
      {"a", "../b", false},      {"d/a", "../../b", false}, {"a", "/etc/passwd", false},
      {"a", "x/../../b", false}, {"d/a", "x/../b", false},  {"a", "", false},
      {"a", "./b/c", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::LinkStaysInside(c.link, c.target), c.inside)
        << c.link << " -> " << c.target;
}

// A folder with a compressible text, a Japanese name whose second byte is
// 0x5C and a sub-folder, archived with jlha in each method and header level.
// Every file is unpacked into the destination itself.
class JlhaArchives : public ::testing::TestWithParam<std::string> {};

TEST_P(JlhaArchives, UnpackEveryFileWithItsJapaneseName) {
  TempDir tmp;
  const std::string src = tmp / "src";
  const std::string text = SampleText(3000, "kivora");
  WriteFile(src + "/GAME.RPG", text);
  WriteFile(src + "/" + kHyoujiUtf8, "hyouji");
  WriteFile(src + "/SYS/SE/" + kSoUtf8, "so");
  ASSERT_TRUE(RunJlha(src, "c" + GetParam() + "yq ../t.lzh GAME.RPG " + kHyoujiUtf8 + " SYS"));
  const std::string archive = ReadFile(tmp / "t.lzh");
  // The archive really stores the CP932 bytes of the name.
  EXPECT_NE(archive.find("\x95\x5c\x8e\xa6"), std::string::npos);
  if (GetParam()[0] == 'o') {
    EXPECT_NE(archive.find("-lh" + GetParam().substr(1) + "-"), std::string::npos);
  }

  const std::string dest = tmp / "dest";
  std::filesystem::create_directories(dest);
  WriteFile(dest + "/GAME.RPG", "old contents");
  chmod((dest + "/GAME.RPG").c_str(), 0444);  // overwritten even when read-only

  const platform::ArchiveReport report = platform::ExtractArchive(tmp / "t.lzh", dest);
  EXPECT_TRUE(report.ok) << report.error;
  EXPECT_EQ(ReadFile(dest + "/GAME.RPG"), text);
  EXPECT_EQ(ReadFile(dest + "/" + kHyoujiUtf8), "hyouji");
  // Stored folders are dropped: the sound lands beside the project file.
  EXPECT_EQ(ReadFile(dest + "/" + kSoUtf8), "so");
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"GAME.RPG", kSoUtf8, kHyoujiUtf8}));
  EXPECT_EQ(report.written.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(MethodsAndLevels, JlhaArchives,
                         ::testing::Values("o5", "o6", "o7", "0", "1", "2"));

// One unsafe entry anywhere refuses the whole archive: every name and link
// is checked before the first file is written.
TEST(HostileArchives, NothingIsWrittenWhenAnyEntryIsUnsafe) {
  TempDir tmp;
  const std::string outside = tmp / "outside";
  std::filesystem::create_directories(outside);
  const std::string dest = tmp / "box/dest";
  std::filesystem::create_directories(dest);
  // A link the user had in the destination, pointing out of it.
  ASSERT_EQ(symlink(outside.c_str(), (dest + "/out").c_str()), 0);

  WriteFile(tmp / "evil.lzh", Level0Archive({
                                  {"good.txt", "fine"},
                                  {"inner|good.txt", "", 0120777},
                                  {"..\\evil1.txt", "x"},
                                  {"../../evil2.txt", "x"},
                                  {"sub\\..\\..\\evil3.txt", "x"},
                                  {tmp / "evil4.txt", "x"},
                                  {"up|../../..", "", 0120777},
                                  {"abs|" + outside, "", 0120777},
                                  {"dot|.", "", 0120777},
                                  {"out\\evil5.txt", "x"},
                              }));
  const platform::ArchiveReport report = platform::ExtractArchive(tmp / "evil.lzh", dest);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("evil1.txt"), std::string::npos) << report.error;
  // Four names that leave, two links that leave, one link to a folder.
  EXPECT_EQ(report.refused.size(), 7u);
  EXPECT_TRUE(report.written.empty());
  EXPECT_TRUE(ListTree(outside).empty());
  EXPECT_EQ(ListTree(tmp / "box"), (std::vector<std::string>{"dest", "dest/out"}));

  // A jlha archive whose last entry leaves the folder after good ones.
  const std::string src = tmp / "src";
  WriteFile(src + "/GAME.RPG", SampleText(200, "project"));
  WriteFile(src + "/CHARA.DAT", SampleText(200, "chara"));
  WriteFile(src + "/inner/keep", "");
  WriteFile(tmp / "evil.txt", "evil");
  ASSERT_TRUE(RunJlha(src, "co5q ../jlha.lzh GAME.RPG CHARA.DAT"));
  ASSERT_TRUE(RunJlha(src + "/inner", "ao5q ../../jlha.lzh ../../evil.txt"));
  std::filesystem::remove(tmp / "evil.txt");
  const platform::ArchiveReport jlha = platform::ExtractArchive(tmp / "jlha.lzh", dest);
  EXPECT_FALSE(jlha.ok);
  ASSERT_EQ(jlha.refused.size(), 1u);
  EXPECT_EQ(jlha.refused[0].rfind("../../evil.txt: ", 0), 0u) << jlha.refused[0];
  EXPECT_EQ(ListTree(tmp / "box"), (std::vector<std::string>{"dest", "dest/out"}));
  EXPECT_FALSE(Exists(tmp / "evil.txt"));
}

// A run that fails after files were unpacked (here the last file meets a
// folder of its name) leaves the folder as it was: no new files, and the
// old ones of an earlier installation untouched.
TEST(HostileArchives, FailedRunLeavesTheFolderAsItWas) {
  TempDir tmp;
  const std::string dest = tmp / "dest";
  WriteFile(dest + "/GAME.RPG", "old project");
  std::filesystem::create_directories(dest + "/MAP.DAT/x");
  WriteFile(
      tmp / "new.lzh",
      Level0Archive({{"GAME.RPG", "new project"}, {"CHARA.DAT", "chara"}, {"MAP.DAT", "map"}}));
  const platform::ArchiveReport report = platform::ExtractArchive(tmp / "new.lzh", dest);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("MAP.DAT"), std::string::npos) << report.error;
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"GAME.RPG", "MAP.DAT", "MAP.DAT/x"}));
  EXPECT_EQ(ReadFile(dest + "/GAME.RPG"), "old project");

  // Without the folder in the way the new files replace the old ones, and
  // what a killed run left (its unpacking folder) goes; a folder of the
  // user's that only looks alike stays.
  std::filesystem::remove_all(dest + "/MAP.DAT");
  WriteFile(dest + "/.kivora-unpack-Ab12Cd/GAME.RPG", "half");
  WriteFile(dest + "/.kivora-unpack-mine/notes", "mine");
  const platform::ArchiveReport again = platform::ExtractArchive(tmp / "new.lzh", dest);
  EXPECT_TRUE(again.ok) << again.error;
  EXPECT_EQ(ListTree(dest),
            (std::vector<std::string>{".kivora-unpack-mine", ".kivora-unpack-mine/notes",
                                      "CHARA.DAT", "GAME.RPG", "MAP.DAT"}));
  EXPECT_EQ(ReadFile(dest + "/GAME.RPG"), "new project");
}

// Folders in the archive are dropped; of two files with the same name (case
// ignored, as the game looks names up) the later one is kept, and links
// point at their target's new place beside them.
TEST(FlatExtraction, LaterEntryOfTheSameNameWins) {
  TempDir tmp;
  const std::string dest = tmp / "dest";
  std::filesystem::create_directories(dest);
  WriteFile(tmp / "flat.lzh", Level0Archive({
                                  {"first\\MAP.DAT", "first"},
                                  {"second\\deeper\\map.dat", "second"},
                                  {"SYS\\", "", 0, "-lhd-"},
                                  {"SYS\\SE\\a.wav", "wave"},
                                  {"SYS\\SE\\link|../../second/deeper/map.dat", "", 0120777},
                              }));
  const platform::ArchiveReport report = platform::ExtractArchive(tmp / "flat.lzh", dest);
  EXPECT_TRUE(report.ok) << report.error;
  EXPECT_EQ(ListTree(dest), (std::vector<std::string>{"a.wav", "link", "map.dat"}));
  EXPECT_EQ(ReadFile(dest + "/map.dat"), "second");
  EXPECT_EQ(ReadFile(dest + "/a.wav"), "wave");
  char target[64] = {};
  ASSERT_GT(readlink((dest + "/link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "map.dat");
  EXPECT_EQ(report.written, (std::vector<std::string>{"map.dat", "a.wav", "link"}));
}

TEST(DamagedArchives, ReportedWithoutHalfFiles) {
  TempDir tmp;
  const std::string src = tmp / "src";
  const std::string text = SampleText(4000, "data");
  WriteFile(src + "/A.DAT", text);
  ASSERT_TRUE(RunJlha(src, "co5q ../good.lzh A.DAT"));
  const std::string good = ReadFile(tmp / "good.lzh");
  ASSERT_GT(good.size(), 200u);

  struct Case {
    const char* label;
    std::string bytes;
  };
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  const Case cases[] = {
      {"truncated in the data", good.substr(0, good.size() / 2)},
      {"truncated in the header", good.substr(0, 12)},
      {"corrupt data", flipped},
      {"not an archive", "this is a plain text file, not an LHA archive at all\n"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const std::string dest = tmp / (std::string("dest-") + c.label);
    std::filesystem::create_directories(dest);
    WriteFile(tmp / "bad.lzh", c.bytes);
    const platform::ArchiveReport report = platform::ExtractArchive(tmp / "bad.lzh", dest);
    EXPECT_FALSE(report.ok) << c.label;
    EXPECT_FALSE(report.error.empty()) << c.label;
    EXPECT_TRUE(ListTree(dest).empty()) << c.label << ": a damaged file was left behind";
    std::string error;
    EXPECT_FALSE(
        platform::ScanArchive(platform::Bytes(c.bytes.begin(), c.bytes.end()), &error).has_value())
        << c.label;
  }
  std::string error;
  const auto entries = platform::ScanArchive(platform::Bytes(good.begin(), good.end()), &error);
  ASSERT_TRUE(entries.has_value()) << error;
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].name, "A.DAT");
  EXPECT_EQ((*entries)[0].size, text.size());
}

TEST(DamagedArchives, OldMethodsAreNamedInTheMessage) {
  TempDir tmp;
  const std::string dest = tmp / "dest";
  std::filesystem::create_directories(dest);
  WriteFile(tmp / "old.lzh", Level0Archive({{"OLD.DAT", "compressed the old way", 0, "-lh1-"},
                                            {"NEW.DAT", "stored", 0, "-lh0-"}}));
  const platform::ArchiveReport report = platform::ExtractArchive(tmp / "old.lzh", dest);
  EXPECT_FALSE(report.ok);
  EXPECT_NE(report.error.find("lh1"), std::string::npos) << report.error;
  EXPECT_TRUE(ListTree(dest).empty());
}

}  // namespace

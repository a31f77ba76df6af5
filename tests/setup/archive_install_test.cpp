// Installing from archives made with jlha: a game stored under a folder,
// split archives whose parts end on a file boundary, and damaged parts,
// which are reported by name instead of being asked for again.
#include <gtest/gtest.h>

#include "SetupPageFixture.h"
#include "setup/SetupTexts.h"

using namespace setup_test;
using setup::NextResult;

namespace {

std::string Utf8(int id, const setup::SetupDialog& page) {
  return platform::Cp932ToUtf8(page.Control(id).text);
}

// "表示.DAT": a Japanese file name, stored as Shift-JIS.
const std::string kHyoujiUtf8 = "\xe8\xa1\xa8\xe7\xa4\xba.DAT";

class ArchiveInstallTest : public SetupPageTest {
 protected:
  // One jlha archive of the files in this order, and where each file's
  // header starts (the last offset is the end mark). Archives of the first
  // k files are byte prefixes of the whole, which gives the boundaries.
  struct Layout {
    std::string whole;
    std::vector<size_t> starts;
  };
  Layout ArchiveWithBoundaries(const std::vector<std::pair<std::string, std::string>>& files) {
    const std::string src = tmp / "bounds-src";
    for (const auto& [name, content] : files) WriteFile(src + "/" + name, content);
    Layout layout;
    layout.starts.push_back(0);
    std::string names;
    for (size_t k = 0; k < files.size(); ++k) {
      names += " '" + files[k].first + "'";
      std::filesystem::remove(tmp / "bounds.lzh");
      EXPECT_TRUE(RunJlha(src, "co5yq ../bounds.lzh" + names));
      layout.whole = ReadFile(tmp / "bounds.lzh");
      layout.starts.push_back(layout.whole.size() - 1);
    }
    EXPECT_EQ(layout.whole.back(), '\0') << "jlha ends its archives with the end mark";
    return layout;
  }

  // Splits bytes at the given offsets into GAME.001, GAME.002, ... on the
  // medium; with labels, each part gets a folder (disk) of its own.
  static std::vector<std::string> Cut(const std::string& bytes, const std::vector<size_t>& cuts) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t i = 0; i <= cuts.size(); ++i) {
      const size_t to = i < cuts.size() ? cuts[i] : bytes.size();
      pieces.push_back(bytes.substr(from, to - from));
      from = to;
    }
    return pieces;
  }
  void WriteParts(const std::string& bytes, const std::vector<size_t>& cuts, bool ownDisks,
                  std::vector<std::string> labels = {}) {
    WritePieces(Cut(bytes, cuts), ownDisks, std::move(labels));
  }
  void WritePieces(const std::vector<std::string>& pieces, bool ownDisks,
                   std::vector<std::string> labels = {}) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "GAME.%03zu", i + 1);
      folders_.push_back(ownDisks && i > 0 ? tmp / ("disk" + std::to_string(i + 1))
                                           : env.sourceFolder);
      WriteFile(folders_.back() + "/" + name, pieces[i]);
    }
    labels_ = std::move(labels);
    env.currentDisk = [this] {
      const size_t at = std::min(inDrive_, folders_.size() - 1);
      return setup::DiskInDrive{folders_[at],
                                at < labels_.size() ? std::optional(labels_[at]) : std::nullopt};
    };
    // A prompt for a disk: the user puts in the next one, or cancels when
    // there is none (so a wrong request ends the test instead of looping).
    host.answer = [this](const ShownMessage& m) {
      if (m.text.find("枚目のディスク") == std::string::npos) return platform::IDOK;
      if (inDrive_ + 1 >= folders_.size()) return platform::IDCANCEL;
      ++inDrive_;
      return platform::IDOK;
    };
  }

  // Presses "Next>" until the page ends or stops on a cancelled prompt.
  NextResult PressUntilDone() {
    NextResult r = NextResult::NextDisk;
    for (int press = 0; press < 8 && r == NextResult::NextDisk; ++press) r = Page().OnNext();
    return r;
  }

  void ResetDisks() {
    folders_.clear();
    labels_.clear();
    inDrive_ = 0;
  }

  std::string Dest() const { return env.dataHome + "/Kivora/GAME/"; }

  // The one message box of a failed installation, line by line.
  std::vector<std::string> FailureLines() {
    std::vector<std::string> lines;
    for (const ShownMessage& m : host.messages) {
      if (m.text.rfind("圧縮ファイルの展開に失敗しました。", 0) != 0) continue;
      std::istringstream in(m.text);
      for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    return lines;
  }

  void ExpectNothingInstalled() {
    EXPECT_EQ(Utf8(setup::kStatusLine, Page()), "インストールを中止しました。");
    EXPECT_TRUE(Page().Control(setup::kOkButton).visible);
    EXPECT_FALSE(Page().Control(setup::kFolderLine).visible);
    EXPECT_FALSE(Exists(env.dataHome)) << "the folders made for the game are left behind";
    EXPECT_FALSE(Exists(env.configHome + "/Kivora/SETUP.INI"));
    EXPECT_TRUE(ListTree(env.tempFolder).empty()) << "the joined archive is removed";
  }

 private:
  std::vector<std::string> folders_;
  std::vector<std::string> labels_;
  size_t inDrive_ = 0;
};

// An archive that holds the game under one folder installs a game that
// starts: every file lands in the destination itself.
TEST_F(ArchiveInstallTest, GameUnderAFolderIsUnpackedIntoTheDestinationItself) {
  const std::string rpg = SampleText(300, "project");
  WriteFile(Medium("GAME.LZH"), MakeArchive({{"MyGame/GAME.RPG", rpg},
                                             {"MyGame/CHARA.DAT", "chara"},
                                             {"MyGame/SYS/SE/punch.wav", "punch"},
                                             {"MyGame/" + kHyoujiUtf8, "hyouji"}}));
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  EXPECT_EQ(ListTree(Dest()),
            (std::vector<std::string>{"CHARA.DAT", "GAME.RPG", "punch.wav", kHyoujiUtf8}));
  EXPECT_EQ(ReadFile(Dest() + "GAME.RPG"), rpg);
  EXPECT_EQ(ReadFile(Dest() + "punch.wav"), "punch");
  EXPECT_TRUE(host.messages.empty());
}

// The first part ends exactly where a file ends, so it reads as a whole
// archive on its own. Only the disk label or the next part file decides
// the last disk, and a joined archive without its end mark is incomplete.
TEST_F(ArchiveInstallTest, FirstPartEndingOnAFileBoundaryDoesNotInstallHalfAGame) {
  struct Case {
    const char* label;
    bool ownDisks;
    std::vector<std::string> labels;
    NextResult result;
  };
  const Case cases[] = {
      {"both parts on one medium", false, {}, NextResult::Finished},
      {"labelled 1 and END2", true, {"1", "END2"}, NextResult::Finished},
      {"second part on another unlabelled medium", true, {}, NextResult::Failed},
      {"first disk wrongly labelled END1", true, {"END1", "END2"}, NextResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(env.sourceFolder);
    std::filesystem::remove_all(env.dataHome);
    std::filesystem::remove_all(tmp / "disk2");
    std::filesystem::remove_all(env.configHome);
    const std::string a = SampleText(800, "first"), b = SampleText(800, "second");
    const Layout layout = ArchiveWithBoundaries({{"GAME.RPG", a}, {"MAP.DAT", b}});
    page.reset();
    host.messages.clear();
    ResetDisks();
    WriteParts(layout.whole, {layout.starts[1]}, c.ownDisks, c.labels);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(PressUntilDone(), c.result);
    if (c.result == NextResult::Finished) {
      EXPECT_EQ(ReadFile(Dest() + "GAME.RPG"), a);
      EXPECT_EQ(ReadFile(Dest() + "MAP.DAT"), b);
      continue;
    }
    ExpectNothingInstalled();
    const std::vector<std::string> lines = FailureLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "圧縮ファイルが GAME.001 で途切れています。");
    EXPECT_EQ(lines[2], "ディスクが足りないか、壊れています。");
    EXPECT_EQ(lines[3].front(), '(');  // the library's words, as a detail only
  }
}

// A damaged last part on an unlabelled medium: the page says what is
// damaged, and in which part when all of the damage lies in one, instead
// of asking for a fourth disk that does not exist.
TEST_F(ArchiveInstallTest, DamagedLastPartIsNamedInsteadOfAskingForAnotherDisk) {
  const std::string a = SampleText(900, "alpha"), b = SampleText(900, "beta");
  const std::string c = SampleText(900, "gamma");
  struct Case {
    const char* label;
    char where;      // which file's data are hit: 'b' spans parts 2 and 3, 'c' lies in part 3
    bool header;     // the file's header instead of its data
    bool truncated;  // the last part is cut short instead
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a file inside the last part",
       'c',
       false,
       false,
       {"GAME.003 の中のﾌｧｲﾙ " + kHyoujiUtf8 + " が壊れています。"}},
      {"a file over two parts",
       'b',
       false,
       false,
       {"ﾌｧｲﾙ MAP.DAT が壊れています。",
        "GAME.002、GAME.003 のディスクが違うか、順番が違うようです。"}},
      {"a header in the last part",
       'c',
       true,
       false,
       {"GAME.003 が壊れています。",
        "GAME.002、GAME.003 のディスクが違うか、順番が違うようです。"}},
      {"the last part cut short",
       'c',
       false,
       true,
       {"圧縮ファイルが GAME.003 で途切れています。", "ディスクが足りないか、壊れています。"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    std::filesystem::remove_all(env.sourceFolder);
    std::filesystem::remove_all(env.dataHome);
    const Layout layout =
        ArchiveWithBoundaries({{"GAME.RPG", a}, {"MAP.DAT", b}, {kHyoujiUtf8, c}});
    // Part 2 ends in the middle of MAP.DAT, part 3 holds the rest of it and
    // all of the third file.
    const size_t cut1 = layout.starts[1] + 10;
    const size_t cut2 = (layout.starts[1] + layout.starts[2]) / 2;
    std::string bytes = layout.whole;
    const size_t file = k.where == 'b' ? 1 : 2;
    if (k.truncated) {
      bytes.resize(layout.starts[2] + (layout.starts[3] - layout.starts[2]) / 2);
    } else if (k.header) {
      bytes[layout.starts[file] + 3] = 'x';  // "-lh5-" becomes "-xh5-"
    } else {
      const size_t at = k.where == 'b' ? (cut2 + layout.starts[2]) / 2
                                       : (layout.starts[2] + layout.starts[3]) / 2 + 10;
      for (size_t i = at; i < at + 4; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    }
    page.reset();
    host.messages.clear();
    ResetDisks();
    WriteParts(bytes, {cut1, cut2}, false);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
    EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
    EXPECT_EQ(Page().OnNext(), NextResult::Failed);
    EXPECT_EQ(Page().DiskNumber(), 3);
    for (const ShownMessage& m : host.messages)
      EXPECT_EQ(m.text.find("枚目のディスク"), std::string::npos) << "asked for another disk";
    ExpectNothingInstalled();
    std::vector<std::string> lines = FailureLines();
    ASSERT_EQ(lines.size(), k.expected.size() + 2);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), k.expected);
    EXPECT_EQ(lines.back().front(), '(');
    EXPECT_EQ(lines.back().back(), ')');
  }
}

// Parts joined in the wrong order, or one from another game's set, read as
// an archive that ends before its last part does, or that breaks where the
// wrong part begins: the page names the disk that seems wrong and installs
// nothing. A part ending where a file ends hides nothing either.
TEST_F(ArchiveInstallTest, PartsInTheWrongOrderOrFromAnotherSetAreRefusedNamingTheDisk) {
  const std::string a = SampleText(700, "alpha"), b = SampleText(700, "beta");
  const std::string c = SampleText(700, "gamma");
  const Layout layout = ArchiveWithBoundaries({{"GAME.RPG", a}, {"MAP.DAT", b}, {"EVE.DAT", c}});
  const Layout other = ArchiveWithBoundaries({{"GAME.RPG", SampleText(700, "other")},
                                              {"MAP.DAT", SampleText(700, "another")},
                                              {"EVE.DAT", SampleText(700, "game")}});
  const auto& s = layout.starts;
  // Cuts inside the second and the third file.
  const std::vector<size_t> inside = {(s[1] + s[2]) / 2, (s[2] + s[3]) / 2};
  const std::vector<std::string> atFiles = Cut(layout.whole, {s[1], s[2]});
  const std::vector<std::string> inFiles = Cut(layout.whole, inside);
  const std::vector<std::string> two = Cut(layout.whole, {inside[0]});
  struct Case {
    const char* label;
    std::vector<std::string> pieces;
    std::string expected;  // a line of the message
  };
  const Case cases[] = {
      {"cut where files end, disks 2 and 3 swapped",
       {atFiles[0], atFiles[2], atFiles[1]},
       "GAME.002、GAME.003 のディスクが違うか、順番が違うようです。"},
      {"cut inside files, disks 2 and 3 swapped",
       {inFiles[0], inFiles[2], inFiles[1]},
       "GAME.002 のディスクが違うか、順番が違うようです。"},
      {"two disks swapped", {two[1], two[0]}, "GAME.001 のディスクが違うか、順番が違うようです。"},
      {"disk 2 of another game",
       {inFiles[0], Cut(other.whole, inside)[1], inFiles[2]},
       "GAME.002 のディスクが違うか、順番が違うようです。"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    std::filesystem::remove_all(env.sourceFolder);
    std::filesystem::remove_all(env.dataHome);
    std::filesystem::remove_all(env.configHome);
    page.reset();
    host.messages.clear();
    ResetDisks();
    WritePieces(k.pieces, false);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(PressUntilDone(), NextResult::Failed);
    ExpectNothingInstalled();
    const std::vector<std::string> lines = FailureLines();
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    EXPECT_NE(std::find(lines.begin(), lines.end(), k.expected), lines.end()) << all;
  }
}

// A whole archive without a project file is not a game: nothing is
// installed and no menu entry made, for one archive as for a split one.
TEST_F(ArchiveInstallTest, ArchiveWithoutAProjectFileIsRefused) {
  const Layout layout = ArchiveWithBoundaries(
      {{"MAP.DAT", SampleText(500, "map")}, {"EVE.DAT", SampleText(500, "e")}});
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one archive");
    std::filesystem::remove_all(env.sourceFolder);
    page.reset();
    host.messages.clear();
    ResetDisks();
    if (split)
      WriteParts(layout.whole, {layout.starts[1] + 20}, false);
    else
      WriteFile(Medium("GAME.LZH"), layout.whole);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(PressUntilDone(), NextResult::Failed);
    ExpectNothingInstalled();
    const std::vector<std::string> lines = FailureLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "圧縮ファイルの中にゲームのﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙ(*.RPG)がありません。");
  }
}

// An entry that leaves the folder after good ones, in an archive made by
// jlha: refused before the good ones are written, for one archive and for
// a split one, and named in the message.
TEST_F(ArchiveInstallTest, UnsafeEntryAfterGoodOnesInstallsNothing) {
  const std::string src = tmp / "unsafe-src";
  WriteFile(src + "/GAME.RPG", SampleText(400, "project"));
  WriteFile(src + "/CHARA.DAT", SampleText(400, "chara"));
  WriteFile(src + "/inner/keep", "");
  WriteFile(tmp / "evil.txt", "evil");
  ASSERT_TRUE(RunJlha(src, "co5q ../unsafe.lzh GAME.RPG CHARA.DAT"));
  ASSERT_TRUE(RunJlha(src + "/inner", "ao5q ../../unsafe.lzh ../../evil.txt"));
  std::filesystem::remove(tmp / "evil.txt");
  const std::string bytes = ReadFile(tmp / "unsafe.lzh");
  for (const bool split : {false, true}) {
    SCOPED_TRACE(split ? "split" : "one archive");
    std::filesystem::remove_all(env.sourceFolder);
    page.reset();
    host.messages.clear();
    ResetDisks();
    if (split)
      WriteParts(bytes, {bytes.size() / 2}, false);
    else
      WriteFile(Medium("GAME.LZH"), bytes);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(PressUntilDone(), NextResult::Failed);
    ExpectNothingInstalled();
    EXPECT_FALSE(Exists(tmp / "evil.txt"));
    const std::vector<std::string> lines = FailureLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "ﾌｧｲﾙ ../../evil.txt はｲﾝｽﾄｰﾙ先の外を指しています。");
  }
}

// One archive that does not read: the file is named in Japanese, the
// library's English only as the detail line.
TEST_F(ArchiveInstallTest, DamagedEntryOfOneArchiveIsNamedInJapanese) {
  const Layout layout = ArchiveWithBoundaries(
      {{"GAME.RPG", SampleText(600, "project")}, {kHyoujiUtf8, SampleText(600, "hyouji")}});
  std::string damaged = layout.whole;
  const size_t at = (layout.starts[1] + layout.starts[2]) / 2;
  for (size_t i = at; i < at + 4; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
  struct Case {
    const char* label;
    std::string bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"damaged data", damaged, "GAME.LZH の中のﾌｧｲﾙ " + kHyoujiUtf8 + " が壊れています。"},
      {"an old method",
       Level0Archive({{"GAME.RPG", "p"}, {"OLD.DAT", "packed the old way", 0, "-lh1-"}}),
       "ﾌｧｲﾙ OLD.DAT の圧縮方式には対応していません。"},
      {"not an archive", "plain text, not an archive at all\n", "GAME.LZH が壊れています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    page.reset();
    host.messages.clear();
    WriteFile(Medium("GAME.LZH"), c.bytes);
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(Page().OnNext(), NextResult::Failed);
    ExpectNothingInstalled();
    const std::vector<std::string> lines = FailureLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], c.expected);
    EXPECT_EQ(lines[2].front(), '(');
  }
}

}  // namespace

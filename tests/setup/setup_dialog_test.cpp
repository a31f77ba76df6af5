// The installer page: finding the data, each kind of installation press by
// press, the disk changes, failures that keep the page usable, registration.
#include <gtest/gtest.h>

#include "SetupPageFixture.h"
#include "setup/SetupTexts.h"
#include "setup/VolumeLabel.h"

using namespace setup_test;
using setup::NextResult;
using setup::SourceKind;

namespace {

// The page keeps its texts in CP932, while the literals in this file are UTF-8, so a text is
// converted before it is compared.
std::string Utf8(int id, const setup::SetupDialog& page) {
  return platform::Cp932ToUtf8(page.Control(id).text);
}

TEST_F(SetupPageTest, FindSourceDataPicksKindAndName) {
  struct Case {
    std::vector<std::string> files;
    SourceKind kind;
    std::string name;
  };
  // The cases also fix how names are read: endings match in either case, as in "b.rpg" and
  // "quest.lzh", and the game name stops at the first dot, so "my.game.RPG" gives "my".
  const Case cases[] = {
      {{"GAME.001", "GAME.LZH"}, SourceKind::SplitArchive, "GAME"},  // split wins over one archive
      {{"GAME.LZH", "b.rpg"}, SourceKind::PlainFiles, "b"},  // the project file before an archive
      {{"my.game.RPG", "CHARA.DAT"}, SourceKind::PlainFiles, "my"},
      {{"quest.lzh"}, SourceKind::SingleArchive, "quest"},
      {{"B.RPG", "A.RPG"},
       SourceKind::PlainFiles,
       "A"},  // several matches: the first in name order
  };
  for (const Case& c : cases) {
    // The medium is emptied and the page dropped for each case, since a page that has already
    // found its data would carry the earlier kind and name along.
    std::filesystem::remove_all(env.sourceFolder);
    for (const std::string& f : c.files) WriteFile(Medium(f), "x");
    page.reset();
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(Page().Kind(), c.kind) << c.files[0];
    EXPECT_EQ(Page().GameName(), c.name);
    // The parts of a split archive must first be joined, so this is the only kind whose files are
    // not ready at once.
    EXPECT_EQ(Page().FilesReady(), c.kind != SourceKind::SplitArchive);
    EXPECT_EQ(Page().Control(setup::kRegisterOnlyBox).enabled, c.kind == SourceKind::PlainFiles);
    EXPECT_EQ(Page().Control(setup::kDestBox).text, env.dataHome + "/Kivora/" + c.name);
    EXPECT_EQ(Utf8(setup::kMessageLine, Page()), "Kivora-" + c.name + "をｲﾝｽﾄｰﾙします。");
    EXPECT_FALSE(Page().Control(setup::kBackButton).enabled);
    EXPECT_TRUE(Page().Control(setup::kNextButton).enabled);
    EXPECT_FALSE(Page().Control(setup::kStatusLine).visible);
  }
}

TEST_F(SetupPageTest, NoDataFileEndsSetupWithItsMessage) {
  // A file that is no game data must not count. The search returns false and shows exactly one
  // message, with only an OK button, as there is nothing to choose.
  WriteFile(Medium("readme.txt"), "x");
  EXPECT_FALSE(Page().FindSourceData());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, "データファイルが見つかりません。セットアップを中止します。");
  EXPECT_EQ(host.messages[0].caption, "Setup");
  EXPECT_EQ(host.messages[0].type, platform::MB_OK);
}

TEST_F(SetupPageTest, SingleArchiveInstallsInOnePressAndRegisters) {
  const std::string rpg = SampleText(500, "project");
  // The second file lies in a subfolder of the archive, to show that unpacking drops the folder
  // and puts a.wav directly into the game folder.
  WriteFile(Medium("GAME.LZH"), MakeArchive({{"GAME.RPG", rpg}, {"SYS/SE/a.wav", "wave"}}));
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);

  const std::string dest = env.dataHome + "/Kivora/GAME/";
  EXPECT_EQ(ReadFile(dest + "GAME.RPG"), rpg);
  EXPECT_EQ(ReadFile(dest + "a.wav"), "wave");  // beside the project file, where the game looks
  // The whole list is compared, so a status that is missing, repeated or out of order fails the
  // test.
  EXPECT_EQ(host.statuses, (std::vector<std::string>{
                               "ファイルのコピー中...", "圧縮ファイルを展開しています。",
                               "ｼｮｰﾄｶｯﾄを作成しています。", "インストールは終了しました。"}));
  EXPECT_EQ(host.waitedMs, 5000u);
  EXPECT_TRUE(host.messages.empty());

  // The finished page: only the status line and "OK".
  for (int id :
       {setup::kMessageLine, setup::kDestLabel, setup::kNextButton, setup::kBackButton,
        setup::kBrowseButton, setup::kDestBox, setup::kCancelButton, setup::kRegisterOnlyBox})
    EXPECT_FALSE(Page().Control(id).visible) << id;
  EXPECT_TRUE(Page().Control(setup::kOkButton).visible);
  EXPECT_TRUE(Page().Control(setup::kFolderLine).visible);
  EXPECT_EQ(Utf8(setup::kFolderLine, Page()), "ｲﾝｽﾄｰﾙ先: " + dest);
  // The page does not close by itself when the installation ends; it asks its host to close only
  // on OK.
  Page().OnOk();
  EXPECT_TRUE(host.closed);

  // SETUP.INI byte for byte, in the program's config folder.
  const std::string ini = ReadFile(env.configHome + "/Kivora/SETUP.INI");
  // GAME.EXE is named although the archive holds no such file: the path is built from the
  // destination and the game name. The group name is written as CP932 bytes and the lines end in
  // CR LF.
  EXPECT_EQ(ini, "[progman.groups]\r\ngroupX=Kivora\xb9\xde\xb0\xd1\r\n[groupX]\r\n\"GAME\",\"" +
                     dest + "GAME.EXE\",,,,\"" + dest + "\"\r\n");
  // Stops here if no entry was made, since the lines below read the file at that path.
  ASSERT_FALSE(Page().MenuEntryPath().empty());
  EXPECT_EQ(DesktopFileProblems(Page().MenuEntryPath()), "");
  const std::string entry = ReadFile(Page().MenuEntryPath());
  EXPECT_NE(entry.find("Exec=\"" + env.gameProgram + "\" \"" + dest + "\"\n"), std::string::npos)
      << entry;
  EXPECT_NE(entry.find("Name=GAME\n"), std::string::npos);
  EXPECT_TRUE(Exists(env.configHome + "/menus/applications-merged/kivora-games.menu"));
  EXPECT_NE(ReadFile(env.dataHome + "/desktop-directories/kivora-games.directory")
                .find("Name=Kivoraｹﾞｰﾑ"),
            std::string::npos);
}

TEST_F(SetupPageTest, DiskLabelsDecideTheRightAndTheLastDisk) {
  WriteFile(Medium("GAME.001"), "part");
  ASSERT_TRUE(Page().FindSourceData());
  struct Case {
    std::optional<std::string> label;
    bool partHere;
    bool right;
    bool last;
  };
  // No disk has been joined yet, so disk 1 is expected. A number in the label decides alone: "2"
  // is wrong although the part is there, "1" is right without it. "01" is not taken as "1". With
  // another label, or none, the presence of the part decides: "MYGAME" is right in the first case
  // and wrong in the second. "END2" marks a last disk, but not the one wanted now.
  const Case cases[] = {
      {"1", false, true, false},       {"END1", false, true, true},
      {"2", true, false, false},       {"01", true, false, false},
      {"END2", true, false, true},     {"MYGAME", true, true, false},
      {"MYGAME", false, false, false}, {std::nullopt, true, true, false},
  };
  // This folder stays empty and stands for a disk that does not hold the wanted part.
  const std::string other = tmp / "other-disk";
  std::filesystem::create_directories(other);
  for (const Case& c : cases) {
    const setup::DiskInDrive disk{c.partHere ? env.sourceFolder : other, c.label};
    EXPECT_EQ(Page().IsRightDisk(disk), c.right) << c.label.value_or("(none)");
    // `last` is compared only for labels with "END"; in the other rows its value is not checked.
    if (c.label && c.label->find("END") != std::string::npos) {
      EXPECT_EQ(Page().IsLastDisk(disk), c.last) << *c.label;
    }
  }
}

// Three disks labelled 1, 2 and END3, one part on each, swapped when asked.
TEST_F(SetupPageTest, SplitArchiveJoinsOneDiskPerPressInOrder) {
  const std::string a = SampleText(2000, "first"), b = SampleText(2000, "second");
  const std::string whole = MakeArchive({{"GAME.RPG", a}, {"MAP.DAT", b}});
  // Integer division rounds down, and the third part takes all that is left. An archive of 100
  // bytes would give 33, 33 and 34.
  const size_t third = whole.size() / 3;
  const std::string parts[3] = {whole.substr(0, third), whole.substr(third, third),
                                whole.substr(2 * third)};
  const char* labels[3] = {"1", "2", "END3"};
  std::vector<std::string> folders;
  for (int i = 0; i < 3; ++i) {
    // The first disk is the source folder itself, because the page looks for its data there. The
    // other two get folders of their own, so a part can be found only while its disk is in the
    // drive.
    folders.push_back(i == 0 ? env.sourceFolder : tmp / ("disk" + std::to_string(i + 1)));
    WriteFile(folders[i] + "/GAME.00" + std::to_string(i + 1), parts[i]);
  }
  // Shared by the two callbacks below: answering a message moves it on, and the next look at the
  // drive then sees the following folder and label. One prompt too many would run past the third
  // disk.
  int inDrive = 0;
  env.currentDisk = [&] { return setup::DiskInDrive{folders[inDrive], labels[inDrive]}; };
  host.answer = [&](const ShownMessage&) {
    ++inDrive;  // the user puts the next disk in and presses OK
    return platform::IDOK;
  };
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().Kind(), SourceKind::SplitArchive);

  // The first press joins disk 1, which is already in the drive, so no message appears. The number
  // moves to 2 only after that part has been taken.
  EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
  EXPECT_EQ(Page().DiskNumber(), 2);
  EXPECT_EQ(Utf8(setup::kStatusLine, Page()), "2枚目のディスクに入れ替えてください。");
  EXPECT_TRUE(Page().Control(setup::kNextButton).enabled);
  // This press asks for disk 2 and joins it; the next asks for disk 3, sees the label END3 and
  // goes on to unpack. That makes two messages for three disks.
  EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);

  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0].text, "2 枚目のディスクに入れ替えてください。");
  EXPECT_EQ(host.messages[0].caption, "Kivora");
  // The mask keeps the icon bits of the message type, so the test does not depend on which buttons
  // are shown.
  EXPECT_EQ(host.messages[0].type & 0xF0, platform::MB_ICONEXCLAMATION);
  EXPECT_EQ(host.messages[1].text, "3 枚目のディスクに入れ替えてください。");
  const std::string dest = env.dataHome + "/Kivora/GAME/";
  EXPECT_EQ(ReadFile(dest + "GAME.RPG"), a);
  EXPECT_EQ(ReadFile(dest + "MAP.DAT"), b);
  EXPECT_TRUE(ListTree(env.tempFolder).empty()) << "the joined archive is removed";
}

// Without labels, finding the next part in the folder is enough to accept the disk. Both presses
// find theirs on the same medium, so no message appears, and the second press finishes although no
// label says END.
TEST_F(SetupPageTest, SplitArchiveWithoutLabelsOnOneMediumNeedsNoPrompt) {
  const std::string a = SampleText(2000, "all");
  const std::string whole = MakeArchive({{"GAME.RPG", a}});
  const size_t half = whole.size() / 2;
  WriteFile(Medium("GAME.001"), whole.substr(0, half));
  WriteFile(Medium("GAME.002"), whole.substr(half));
  // A complete archive beside the parts must be ignored, since the split kind comes first.
  WriteFile(Medium("OTHER.LZH"), "not used");
  env.currentDisk = [&] { return setup::DiskInDrive{env.sourceFolder, std::nullopt}; };
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(ReadFile(env.dataHome + "/Kivora/GAME/GAME.RPG"), a);
}

TEST_F(SetupPageTest, CancelledDiskPromptEndsThePressOnly) {
  const std::string whole = MakeArchive({{"GAME.RPG", SampleText(2000, "x")}});
  // Only the first 100 bytes are there. That is enough, as the test ends before anything is
  // unpacked.
  WriteFile(Medium("GAME.001"), whole.substr(0, 100));
  // The drive reports label "1" at every look, so the second press finds the wrong disk and has to
  // ask.
  env.currentDisk = [&] { return setup::DiskInDrive{env.sourceFolder, std::string("1")}; };
  host.answer = [](const ShownMessage&) { return platform::IDCANCEL; };
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::NextDisk);
  EXPECT_EQ(Page().OnNext(), NextResult::DiskCancelled);
  // Cancelling neither advances nor resets the count: the page still waits for disk 2, and another
  // press can try again.
  EXPECT_EQ(Page().DiskNumber(), 2);
  EXPECT_TRUE(Page().Control(setup::kNextButton).enabled);
  // Setup closed there: neither the joined part nor the folder made for the
  // game is left behind.
  EXPECT_TRUE(Exists(env.dataHome + "/Kivora/GAME"));
  // Destroying the page does the cleaning up. The data folder was missing before the installation,
  // so the folders created above the game folder have to go as well, not just the game folder.
  page.reset();
  EXPECT_FALSE(Exists(env.dataHome));
  EXPECT_TRUE(ListTree(env.tempFolder).empty());
}

// The game's MIDI music and movies are copied too (the installed game would
// have no music otherwise).
TEST_F(SetupPageTest, PlainFilesAreCopiedByPatternWithMusicAndMovies) {
  // The names mix upper and lower case on purpose, as the patterns have to match both.
  const char* copied[] = {"GAME.EXE", "my.game.RPG", "CHARA.DAT",  "map01.atr",  "Title.bmp",
                          "se.WAV",   "field.mid",   "BATTLE.MID", "opening.avi"};
  // The installer itself matches the pattern for executables but is not part of the game, so it
  // must be left out in either spelling.
  const char* skipped[] = {"SETUP.EXE", "setup.exe", "readme.txt"};
  for (const char* f : copied) WriteFile(Medium(f), std::string("data of ") + f);
  for (const char* f : skipped) WriteFile(Medium(f), "x");
  chmod(Medium("CHARA.DAT").c_str(), 0444);  // as on a CD
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().GameName(), "my");
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);

  const std::string dest = env.dataHome + "/Kivora/my/";
  // The expected names are sorted because ListTree is compared with them as an ordered list.
  std::vector<std::string> expected(std::begin(copied), std::end(copied));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(dest), expected);
  for (const char* f : copied) EXPECT_EQ(ReadFile(dest + f), std::string("data of ") + f);
  EXPECT_EQ(access((dest + "CHARA.DAT").c_str(), W_OK), 0);
  // The mode is checked as well as access(), which reports a file as writable to root whatever its
  // permission bits say.
  struct stat st {};
  stat((dest + "CHARA.DAT").c_str(), &st);
  EXPECT_TRUE(st.st_mode & S_IWUSR);
  // The order of the patterns: executables, data, attributes, bitmaps, waves, the project.
  std::vector<std::string> copying;
  for (const std::string& s : host.statuses)
    if (s.rfind("ﾌｧｲﾙのｺﾋﾟｰ中 ", 0) == 0)
      copying.push_back(s.substr(std::string("ﾌｧｲﾙのｺﾋﾟｰ中 ").size()));
  // Music and movies follow the project file. Within one pattern the files go in name order, so
  // BATTLE.MID comes before field.mid although the medium was filled the other way round.
  EXPECT_EQ(copying,
            (std::vector<std::string>{"GAME.EXE", "CHARA.DAT", "map01.atr", "Title.bmp", "se.WAV",
                                      "my.game.RPG", "BATTLE.MID", "field.mid", "opening.avi"}));
  EXPECT_EQ(Utf8(setup::kFolderLine, Page()), "ｲﾝｽﾄｰﾙ先: " + dest);
}

// CD audio tracks are files beside the game or in its "cd" folder; the
// installed game plays them from the same places.
TEST_F(SetupPageTest, PlainFilesInstallCopiesTheCdTrackFiles) {
  const char* copied[] = {"GAME.RPG",    "track02.ogg",    "Track03.FLAC",
                          "TRACK10.mp3", "cd/track04.wav", "cd/track05.ogg"};
  // Each name misses in one respect: no track number, a different word before the number, an
  // ending that is not audio, a file in "cd" that is no track, and a track in another folder.
  const char* skipped[] = {"track.ogg", "tracks02.ogg", "track02.txt", "cd/notes.txt",
                           "other/track06.ogg"};
  for (const char* f : copied) WriteFile(Medium(f), std::string("data of ") + f);
  for (const char* f : skipped) WriteFile(Medium(f), "x");
  chmod(Medium("cd/track05.ogg").c_str(), 0444);
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  const std::string dest = env.dataHome + "/Kivora/GAME/";
  std::vector<std::string> expected(std::begin(copied), std::end(copied));
  // ListTree reports folders as entries of their own, so "cd" has to be in the list next to the
  // files inside it.
  expected.push_back("cd");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(dest), expected);
  for (const char* f : copied) EXPECT_EQ(ReadFile(dest + f), std::string("data of ") + f);
  EXPECT_EQ(access((dest + "cd/track05.ogg").c_str(), W_OK), 0);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SetupPageTest, FailedCopyAsksRetryOrCancel) {
  WriteFile(Medium("GAME.RPG"), "project");
  WriteFile(Medium("CHARA.DAT"), "chara");
  // A folder of the same name in the destination makes the copy fail.
  std::filesystem::create_directories(env.dataHome + "/Kivora/GAME/CHARA.DAT/x");
  // The first message is answered with Retry and the next with Cancel. The obstacle is still
  // there, so the retry fails too, and Cancel then skips this one file without ending the
  // installation.
  int asked = 0;
  host.answer = [&](const ShownMessage&) {
    return ++asked == 1 ? platform::IDRETRY : platform::IDCANCEL;
  };
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  ASSERT_EQ(host.messages.size(), 2u);  // asked, retried, asked again, skipped
  EXPECT_EQ(host.messages[0].text, "ﾌｧｲﾙ CHARA.DATのｺﾋﾟｰに失敗しました。");
  EXPECT_EQ(host.messages[0].type & 0x0F, platform::MB_RETRYCANCEL);
  EXPECT_EQ(ReadFile(env.dataHome + "/Kivora/GAME/GAME.RPG"), "project");  // the rest goes on
}

TEST_F(SetupPageTest, RegisterOnlyRegistersTheGameWhereItLies) {
  WriteFile(Medium("GAME.RPG"), "project");
  ASSERT_TRUE(Page().FindSourceData());
  // Has to be set before the press, which then copies nothing and uses the folder of the medium
  // itself as the game folder, both in SETUP.INI and in the menu entry.
  Page().SetRegisterOnly(true);
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  EXPECT_FALSE(Exists(env.dataHome + "/Kivora"));
  const std::string folder = env.sourceFolder + "/";
  EXPECT_EQ(ReadFile(env.configHome + "/Kivora/SETUP.INI"),
            "[progman.groups]\r\ngroupX=Kivora\xb9\xde\xb0\xd1\r\n[groupX]\r\n\"GAME\",\"" +
                folder + "GAME.EXE\",,,,\"" + folder + "\"\r\n");
  EXPECT_NE(ReadFile(Page().MenuEntryPath()).find("\"" + folder + "\""), std::string::npos);
  EXPECT_EQ(DesktopFileProblems(Page().MenuEntryPath()), "");
}

TEST_F(SetupPageTest, RegisterOnlyIsOfferedForPlainFilesOnly) {
  WriteFile(Medium("GAME.LZH"), MakeArchive({{"GAME.RPG", "p"}}));
  ASSERT_TRUE(Page().FindSourceData());
  // The request is ignored for an archive, because there is no playable folder on the medium to
  // register; the box stays unchecked.
  Page().SetRegisterOnly(true);
  EXPECT_FALSE(Page().Control(setup::kRegisterOnlyBox).checked);
}

TEST_F(SetupPageTest, UnwritableDestinationKeepsThePageUsable) {
  WriteFile(Medium("GAME.RPG"), "project");
  // "a-file" is a plain file, so no folder can be made below it and the press has to fail at the
  // destination, before anything is copied.
  WriteFile(tmp / "a-file", "x");
  ASSERT_TRUE(Page().FindSourceData());
  Page().SetDestinationText(tmp / "a-file/below");
  EXPECT_EQ(Page().OnNext(), NextResult::DestinationFailed);
  EXPECT_FALSE(Page().DestinationVerified());
  EXPECT_EQ(Page().Control(setup::kMessageLine).text, "");
  // The failure must leave the user able to correct the path: the box, Browse and Next all still
  // work, and Back, which is disabled on the first page, is enabled now.
  for (int id : {setup::kNextButton, setup::kBackButton, setup::kDestBox, setup::kBrowseButton})
    EXPECT_TRUE(Page().Control(id).visible && Page().Control(id).enabled) << id;

  // Browse picks another folder, typed without a trailing slash.
  host.picked = tmp / "games/mine";
  Page().OnBrowse();
  // The same page object goes on after the failure; it must verify the new destination instead of
  // keeping the earlier result.
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  EXPECT_EQ(Page().Destination(), tmp / "games/mine/");
  EXPECT_EQ(ReadFile(tmp / "games/mine/GAME.RPG"), "project");
  EXPECT_TRUE(ListTree(tmp / "games/mine") == std::vector<std::string>{"GAME.RPG"})
      << "no probe file left";
}

TEST_F(SetupPageTest, HostileArchiveIsRefusedAndNotRegistered) {
  // The second entry climbs out of the destination with backslashes. The first is harmless, so the
  // test shows that one bad entry is enough for the press to end as Failed.
  WriteFile(Medium("GAME.LZH"), Level0Archive({{"GAME.RPG", "p"}, {"..\\..\\..\\evil.txt", "x"}}));
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Failed);
  ASSERT_EQ(host.messages.size(), 1u);
  // The message starts with a fixed first line; what follows must name the entry that was refused.
  EXPECT_EQ(host.messages[0].text.rfind("圧縮ファイルの展開に失敗しました。\n", 0), 0u)
      << host.messages[0].text;
  EXPECT_NE(host.messages[0].text.find("evil.txt"), std::string::npos);
  EXPECT_EQ(Utf8(setup::kStatusLine, Page()), "インストールを中止しました。");
  EXPECT_TRUE(Page().Control(setup::kOkButton).visible);
  EXPECT_FALSE(Exists(env.configHome + "/Kivora/SETUP.INI"));
  // The whole temporary tree is searched and not just the destination, since a file that got out
  // would lie somewhere above it.
  for (const std::string& p : ListTree(tmp.Path()))
    EXPECT_EQ(p.find("evil"), std::string::npos) << p;
}

// Without a player a menu entry would start nothing: none is written, and
// the finished page says so and how to get Kivora.
TEST_F(SetupPageTest, NoPlayerMeansNoMenuEntryAndTheFinishedPageSaysSo) {
  WriteFile(Medium("GAME.RPG"), "project");
  // Two ways to have no player: no path known at all, and a path where nothing exists. Both still
  // install the game, but write neither the menu entry nor SETUP.INI.
  for (const std::string& program : {std::string(), tmp / "missing/kivora"}) {
    SCOPED_TRACE(program);
    env.gameProgram = program;
    page.reset();
    ASSERT_TRUE(Page().FindSourceData());
    EXPECT_EQ(Page().OnNext(), NextResult::Finished);
    EXPECT_TRUE(Page().PlayerMissing());
    EXPECT_EQ(ReadFile(env.dataHome + "/Kivora/GAME/GAME.RPG"), "project");
    EXPECT_TRUE(Page().MenuEntryPath().empty());
    EXPECT_FALSE(Exists(env.dataHome + "/applications"));
    EXPECT_FALSE(Exists(env.configHome + "/Kivora/SETUP.INI"));
    EXPECT_TRUE(Page().Control(setup::kNoticeLine).visible);
    const std::string notice = Utf8(setup::kNoticeLine, Page());
    EXPECT_NE(notice.find("見つからない"), std::string::npos) << notice;
    EXPECT_NE(notice.find("make install"), std::string::npos) << notice;
  }
  env.gameProgram = tmp / "bin/kivora";
  // With a player in place a new page registers normally. The data folder was not cleared in
  // between, so this also installs over the files of the earlier rounds.
  page.reset();
  ASSERT_TRUE(Page().FindSourceData());
  EXPECT_EQ(Page().OnNext(), NextResult::Finished);
  EXPECT_FALSE(Page().PlayerMissing());
  EXPECT_FALSE(Page().Control(setup::kNoticeLine).visible);
  EXPECT_NE(ReadFile(Page().MenuEntryPath()).find("Exec=\"" + env.gameProgram + "\" "),
            std::string::npos);
}

// Game names come from file names on the medium, which may hold anything.
TEST_F(SetupPageTest, AnyGameNameGivesAValidMenuEntry) {
  // None of these names contains a dot, because the game name would end there and no longer equal
  // the whole string.
  const char* names[] = {"say \"hi\"",  "line\nbreak", "100%",
                         "$(rm -rf ~)", "back\\slash", "tab\tx"};
  for (const char* name : names) {
    std::filesystem::remove_all(env.sourceFolder);
    // Clearing the data folder removes the entry of the name before, so the count of one at the
    // end of the loop is about this name alone.
    std::filesystem::remove_all(env.dataHome);
    WriteFile(Medium(std::string(name) + ".RPG"), "project");
    page.reset();
    ASSERT_TRUE(Page().FindSourceData()) << name;
    EXPECT_EQ(Page().GameName(), name);
    EXPECT_EQ(Page().OnNext(), NextResult::Finished) << name;
    const std::string dest = env.dataHome + "/Kivora/" + name + "/";
    EXPECT_EQ(ReadFile(dest + name + ".RPG"), "project");
    ASSERT_FALSE(Page().MenuEntryPath().empty()) << name << ": " << Page().LastError();
    EXPECT_EQ(DesktopFileProblems(Page().MenuEntryPath()), "") << name;
    EXPECT_EQ(ListTree(env.dataHome + "/applications").size(), 1u) << name;
  }
}

TEST(VolumeLabels, UdevEscapesAreUndone) {
  EXPECT_EQ(setup::DecodeUdevLabel("END3"), "END3");
  // udev writes such characters as "\x" and two hex digits: 20 is the space and, in the next line,
  // 2f the slash. When the digits are not hex, as in "\xZZ", the text stays as it is.
  EXPECT_EQ(setup::DecodeUdevLabel("MY\\x20GAME"), "MY GAME");
  EXPECT_EQ(setup::DecodeUdevLabel("a\\x2fb"), "a/b");
  EXPECT_EQ(setup::DecodeUdevLabel("bad\\xZZ"), "bad\\xZZ");
}

// The separator is added only when the folder does not already end in one. An empty folder gets
// none, since "/GAME.EXE" would point to the root instead of a relative file.
TEST_F(SetupPageTest, JoinPathAddsOneSeparator) {
  EXPECT_EQ(setup::JoinPath("/a/b", "GAME.EXE"), "/a/b/GAME.EXE");
  EXPECT_EQ(setup::JoinPath("/a/b/", "GAME.EXE"), "/a/b/GAME.EXE");
  EXPECT_EQ(setup::JoinPath("", "GAME.EXE"), "GAME.EXE");
}

}  // namespace

/*
 * Runs the game data loaders against real files in a temporary folder and checks both the loaded
 * tables and the message boxes shown. Each test writes just the files it needs, so a missing file
 * is simply one that was not put there. Some missing files stop the loading with a message, while
 * others are passed over silently and leave the tables as they were. The message log is shared by
 * all tests in the process, so the fixture counts from its length at the start of each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/state/GameDataLoad.h"
#include "platform/Dialogs.h"
#include "tests/data/Fixtures.h"

using namespace data;
using namespace game;
namespace fs = std::filesystem;

namespace {

// The game folder lies one level below the test's own root, which leaves a place outside it for
// files that must not be reached. The process number and test name keep runs side by side from
// sharing a folder.
class GameFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("kivora-data-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run may have left behind if it ended before TearDown.
    fs::remove_all(root_);
    folder_ = root_ / "game";
    fs::create_directories(folder_);
    boxesBefore_ = platform::MessageBoxLog().size();
  }
  void TearDown() override { fs::remove_all(root_); }

  void Put(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // A plain string picks this overload and lands in the game folder. Passing a path picks the
  // other one and can write elsewhere.
  void Put(const char* name, const Bytes& bytes) { Put(folder_ / name, bytes); }
  std::string Folder() const { return folder_.string(); }
  // Message boxes shown since the test began.
  std::vector<platform::MessageBoxRecord> Boxes() const {
    // A position in the log stays correct while the log grows, which a stored iterator might not.
    const auto& log = platform::MessageBoxLog();
    return {log.begin() + static_cast<std::ptrdiff_t>(boxesBefore_), log.end()};
  }

  fs::path root_, folder_;
  size_t boxesBefore_ = 0;
};

Bytes Sized(size_t n, uint8_t fill) { return Bytes(n, fill); }

}  // namespace

TEST_F(GameFolder, ProjectFileFoundWhateverItsCaseOrReportedMissing) {
  // Stored in lower case and asked for in upper case below, so on a case-sensitive file system the
  // loader has to search for the name.
  Put("game.rpg", fixtures::FixedPart());
  ProjectFile p;
  EXPECT_TRUE(LoadProjectFile(Folder(), "GAME.RPG", p));
  EXPECT_EQ(p.itemCap, 99u);
  EXPECT_TRUE(Boxes().empty());

  // The same object is used again on purpose. It still holds the cap of 99 from the first load,
  // which the failed load must replace with the default of 20.
  EXPECT_FALSE(LoadProjectFile(Folder(), "other.rpg", p));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Can't open file!!!");
  EXPECT_EQ(Boxes()[0].caption, Folder() + "/other.rpg");
  // The defaults are back and there are no maps.
  EXPECT_EQ(p.itemCap, 20u);
  EXPECT_TRUE(p.maps.empty());
}

TEST_F(GameFolder, TileAttributesStayInsideTheGameFolder) {
  // Each file is filled with its own number, so a value in the table tells which file it came
  // from. The two names to be refused have real files behind them: a wrongly accepted one would
  // show as 2 or 3, not 0.
  Put("field.atr", Sized(256, 1));
  Put("y.ATR", Sized(256, 2));
  Put(root_ / "outside.ATR", Sized(256, 3));
  fs::create_directories(folder_ / "sub");
  Put(folder_ / "sub" / "town.ATR", Sized(256, 4));
  MapRecord m;
  m.tileSetNames[0].text = "FIELD";
  m.tileSetNames[1].text = "C:\\rpg\\y";   // a drive: not read
  m.tileSetNames[2].text = "..\\outside";  // climbs out: not read
  m.tileSetNames[3].text = "sub\\town";
  TileAttributeTable table;
  // Old contents that must not survive: the sets that cannot be read have to become 0, not stay 9.
  table.terrain.fill(9);
  LoadTileAttributes(Folder(), m, table);
  // Each tile set owns 256 entries, so set 1 ends at 0x1FF, set 2 starts at 0x200 and set 3 ends
  // at 0x3FF.
  EXPECT_EQ(table.At(0x000), 1);
  EXPECT_EQ(table.At(0x1FF), 0);
  EXPECT_EQ(table.At(0x200), 0);
  EXPECT_EQ(table.At(0x3FF), 4);
  // Set 0 was filled with 1 by the load before, so this shows that a missing file clears its
  // range, and does so without a message.
  m.tileSetNames[0].text = "missing";
  LoadTileAttributes(Folder(), m, table);
  EXPECT_EQ(table.At(0x000), 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameFolder, EnemyPartiesAndPicturesMustBeThere) {
  const std::string kMissingEparty = "ﾌｧｲﾙ[EPARTY.DAT]が見つかりません";
  const std::string kMissingPictures = "ﾌｧｲﾙ[MONSTPIC.DAT]が見つかりません";
  DatabaseTables t;
  EXPECT_FALSE(LoadDatabases(Folder(), t));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, kMissingEparty);
  EXPECT_EQ(Boxes()[0].caption, "Kivora");

  Bytes parties = Sized(32000, 0);
  // Party records are 128 bytes and the count is at offset 4, so this sets the count of index 4.
  fixtures::Put32(parties, 128 * 4 + 4, 3);  // party 5 has three monsters
  Put("EPARTY.DAT", parties);
  Put("CHARA.DAT", Sized(18400, 1));
  EXPECT_FALSE(LoadDatabases(Folder(), t));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, kMissingPictures);
  // The parties were read before the missing pictures stopped the load, and they stay in the table
  // although the load failed.
  EXPECT_EQ(t.Party(4).count, 3);
  // The file is filled with ones, so the level would be 0x0101 if it had been read.
  EXPECT_EQ(t.Monster(0).level, 0);  // the set-up stopped before CHARA.DAT
}

TEST_F(GameFolder, MissingMonsterItemAndMagicFilesAreSilent) {
  Put("EPARTY.DAT", Sized(32000, 0));
  // An empty picture file is accepted, unlike a missing one, and its index holds the single offset
  // 0.
  Put("MONSTPIC.DAT", {});
  Put("MAGIC.DAT", Sized(2800, 2));
  DatabaseTables t;
  // A marker to show whether MAGIC.DAT was read; its own bytes would give 0x0202.
  t.magic[0].power = 77;
  EXPECT_TRUE(LoadDatabases(Folder(), t));
  EXPECT_EQ(t.pictureIndex, (std::vector<uint32_t>{0}));
  // Without ITEM.DAT the magic table is not read either.
  EXPECT_EQ(t.magic[0].power, 77);
  Put("ITEM.DAT", Sized(28 * 2, 3));  // a short file: two items
  // Item 5 lies past the two records in the file, so it must keep this price.
  t.items[5].price = 55;
  EXPECT_TRUE(LoadDatabases(Folder(), t));
  EXPECT_EQ(t.items[1].price, 0x0303);
  EXPECT_EQ(t.items[5].price, 55);
  EXPECT_EQ(t.magic[0].power, 0x0202);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(GameFolder, BattlePicturesBySlot) {
  fixtures::Builder pics;
  // Picture n is 2 wide and n + 1 high, with every pixel equal to n, so size and colour both
  // identify it. The lengths differ as well: 4 + 2 + 1024 = 1030 bytes, then 1032, so the third
  // begins at 2062 and can be found only through a correct index.
  for (uint16_t n = 0; n < 3; ++n)
    pics.u16(2).u16(n + 1).fill(2u * (n + 1), static_cast<uint8_t>(n)).fill(1024, 0);
  Put("EPARTY.DAT", Sized(32000, 0));
  Put("MONSTPIC.DAT", pics.b);
  DatabaseTables t;
  ASSERT_TRUE(LoadDatabases(Folder(), t));
  EnemyParty party;
  party.count = 4;
  party.slots[0].monster = 2;
  party.slots[1].monster = 2;   // the same monster twice: two copies
  party.slots[2].monster = 99;  // beyond the index: no picture
  party.slots[3].monster = -1;
  party.slots[4].monster = 0;  // beyond the count: not loaded
  std::array<MonsterPicture, kEnemySlots> out;
  ASSERT_TRUE(LoadMonsterPictures(Folder(), t, party, out));
  EXPECT_EQ(out[0].height, 3);
  // Monster 2 is 2 by 3, so six pixels of value 2.
  EXPECT_EQ(out[0].pixels, Bytes(6, 2));
  EXPECT_EQ(out[1], out[0]);
  EXPECT_EQ(out[2].width, 0);
  EXPECT_EQ(out[3].width, 0);
  EXPECT_EQ(out[4].width, 0);

  // The index in the tables is still valid, but the pixels are read from the file at each call, so
  // removing it must be reported.
  fs::remove(folder_ / "MONSTPIC.DAT");
  EXPECT_FALSE(LoadMonsterPictures(Folder(), t, party, out));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "ﾌｧｲﾙ[MONSTPIC.DAT]が見つかりません");
}

TEST_F(GameFolder, SystemTextFromStringsFileOrBuiltIn) {
  SystemText text;
  // The result tells only whether the file was found. The texts are filled with the built-in ones
  // either way.
  EXPECT_FALSE(LoadSystemText(Folder(), text));
  EXPECT_EQ(text[70], DefaultSystemText(70));
  // A single line replaces entry 0, without its line end, and the entries after it keep the
  // built-in text.
  Put("Strings.DAT", {'o', 'n', 'e', '\n'});
  EXPECT_TRUE(LoadSystemText(Folder(), text));
  EXPECT_EQ(text[0], "one");
  EXPECT_EQ(text[1], DefaultSystemText(1));
  EXPECT_TRUE(Boxes().empty());
}

// The party menu in headless runs of a fixture made from the demo's source
// with four members, a valuable item and a shield to carry: the main menu,
// a status window, an order change, an item used and a shield put on,
// judged by the state dumps taken on the way and at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/e2e/PlayerRun.h"

namespace {
namespace fs = std::filesystem;
using platform::Json;

// A file that can't be opened gives an empty string and no error, so a dump the player never wrote
// only shows up in what the caller checks next.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// the packer reads it.
void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// The root holds the edited source in src, the packed game, pack.log and the dumps a script asks
// for; folder is the packed game inside it, the path RunPlayer gets.
struct MenuGame {
  fs::path root;
  std::string folder;
};

// The demo with four members, or with アレン alone; the extras are added to
// the item and magic tables and the start, the edits (pattern, replacement)
// made to game.txt.
MenuGame MakeMenuGame(const std::string& tag, bool alone = false,
                      const std::string& extraItems = "", const std::string& extraMagic = "",
                      const std::string& extraStart = "",
                      const std::vector<std::pair<std::string, std::string>>& gameEdits = {}) {
  MenuGame g;
  g.root = e2e::MakeTempFolder(tag);
  const fs::path src = g.root / "src";
  fs::copy(fs::path(KIVORA_SOURCE_DIR) / "demo", src, fs::copy_options::recursive);
  fs::remove(src / "CMakeLists.txt");
  std::string game = ReadText(src / "game.txt");
  // Items 5 and 22 are the valuable ほしのかけら and the shield きのたて, which the tests look up by these
  // numbers. The pattern needs the exact start-gold line: without a match the text comes back
  // unchanged and nobody is told. The replacement is a regex format, so a $ in extraStart would be
  // read as a group reference.
  game = std::regex_replace(game, std::regex("\nstart-gold 120\n"),
                            "\nstart-gold 120\nstart-item 5 1\nstart-item 22 1\n" + extraStart);
  // This has to come before the step for a lone member, which looks for the "in-party yes" written
  // here.
  game = std::regex_replace(game, std::regex("in-party no"), "in-party yes");
  if (alone) {
    // Group 1 holds the graphic line and the words up to in-party, so only the answer changes:
    // "graphic 2" followed by "in-party yes" becomes "in-party no". Graphic 0 isn't in the class
    // [123], so that hero stays in the party.
    game = std::regex_replace(game, std::regex("(\n  graphic [123]\n  in-party) yes"), "$1 no");
  }
  // The edits run in the order given, each on the result of those before it, and see the start
  // items and party changes made above. One that matches nothing changes nothing, silently.
  for (const auto& [from, to] : gameEdits) game = std::regex_replace(game, std::regex(from), to);
  WriteText(src / "game.txt", game);
  // The extras are simply appended, so each must be a complete entry with its own heading line and
  // a newline at its end.
  WriteText(src / "db/items.txt", ReadText(src / "db/items.txt") + extraItems);
  WriteText(src / "db/magic.txt", ReadText(src / "db/magic.txt") + extraMagic);
  const fs::path out = g.root / "game";
  const std::string pack = std::string(KIVORA_BINARY_DIR) + "/tools/pack/kivora-pack " +
                           src.string() + " " + out.string() + " > " +
                           (g.root / "pack.log").string() + " 2>&1";
  // An ASSERT can't be used in a function that returns a value, so a failed pack is recorded here
  // and the test runs on. The log is read only when the check fails.
  EXPECT_EQ(std::system(pack.c_str()), 0) << ReadText(g.root / "pack.log");
  g.folder = out.string();
  return g;
}

// A dump that doesn't parse marks the test as failed but doesn't stop it; the caller still gets a
// value to search.
Json ReadDump(const fs::path& p) {
  bool ok = false;
  Json j = Json::Parse(ReadText(p), &ok);
  EXPECT_TRUE(ok) << p;
  return j;
}

// A missing key and a value that is no integer both give -1. The item test relies on this to see
// that an item has left the bag.
int64_t Int(const Json& j, const char* key) {
  const Json* v = j.Find(key);
  return v && v->AsInt() ? *v->AsInt() : -1;
}

// Takes the result of Find as it is, null included. Empty texts are dropped, so a position in the
// result is not a position in the dump.
std::vector<std::string> Strings(const Json* a) {
  std::vector<std::string> out;
  if (!a || !a->AsArray()) return out;
  for (const auto& v : *a->AsArray())
    if (v.AsString() && !v.AsString()->empty()) out.push_back(*v.AsString());
  return out;
}

// slot -> the window's non-empty texts.
std::map<int64_t, std::vector<std::string>> Windows(const Json& state) {
  // A state without a window list gives the same empty map as one with no window open. Should two
  // windows name the same slot, the later one replaces the earlier.
  std::map<int64_t, std::vector<std::string>> out;
  const Json* windows = state.Find("windows");
  if (!windows || !windows->AsArray()) return out;
  for (const auto& w : *windows->AsArray()) out[Int(w, "slot")] = Strings(w.Find("texts"));
  return out;
}

// Keeps the order of the dump's party array, which is what the tests of the order change compare.
// The numbers are the heroes' own, so they stay with a hero who changes place.
std::vector<int64_t> PartyHeroes(const Json& state) {
  std::vector<int64_t> out;
  const Json* party = state.Find("party");
  if (!party || !party->AsArray()) return out;
  for (const auto& m : *party->AsArray()) out.push_back(Int(m, "hero"));
  return out;
}

// Compares whole texts, not parts: "(3)" is found only where a window holds exactly that text.
bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// Title, new game.
const char kNewGame[] = "8000 key Enter\n9500 key Enter\n9600 key Enter\n9672 key Enter\n";

}  // namespace

// Walks down the main menu by counting key presses, so the entry order checked from main.json is
// also what makes the rest of the script land where it should.
TEST(PartyMenu, StatusWindowAndOrderChange) {
  const MenuGame g = MakeMenuGame("menu-order");
  // Makes one script line such as "12400 dump ROOT/main.json". The player writes the file during
  // the run; the test reads it only after the run has ended.
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  std::string script = kNewGame;
  script += "12000 key Escape\n" + dump(12400, "main.json");
  // Status of the first member.
  script += "12600 key Down\n12700 key Down\n12800 key Down\n12900 key Enter\n13200 key Enter\n";
  // The three presses of Down went from アイテム to ステータス, the fourth entry; the first Enter opened
  // the member list and the second chose アレン.
  script += dump(13600, "status.json");
  // Back to the main menu, then the order: members 3, 1 and 2.
  script += "14000 key Escape\n14200 key Escape\n14400 key Down\n14600 key Enter\n";
  // The order list starts on アレン, so two presses of Down reach ゴロウ. The dump is taken with him
  // alone placed.
  script += "14800 key Down\n14900 key Down\n15000 key Enter\n" + dump(15200, "placing.json");
  // Two presses of Up return to アレン, then one Down reaches ミナ. Only three members are chosen by
  // hand: ソラ, the one left over, must fill the fourth place without a key.
  script += "15400 key Up\n15500 key Up\n15600 key Enter\n15800 key Down\n15900 key Enter\n";
  script += dump(16300, "ordered.json") + "16500 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "18000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;

  const auto main = Windows(ReadDump(g.root / "main.json"));
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main.at(2), (std::vector<std::string>{"アイテム", "魔法", "装備", "ステータス",
                                                  "並び替え", "システム"}));

  const auto status = Windows(ReadDump(g.root / "status.json"));
  // This must stop the test when the window is missing, since at() below throws for an absent
  // slot.
  ASSERT_TRUE(status.count(9));
  const std::vector<std::string>& panel = status.at(9);
  // Has looks at presence alone, so this doesn't tie a value to its label. The 120 is the start
  // gold, which the fixture's edit leaves as it was.
  for (const char* text : {"アレン", "Level 1", "ﾚﾍﾞﾙUPまで:", "10", "経験値:", "ゴールド:", "120",
                           "武器:", "どうのつるぎ", "盾:", "---", "正常"})
    EXPECT_TRUE(Has(panel, text)) << text;
  // The member list in slot 6 stays open beside the status panel, still in the starting order.
  EXPECT_EQ(status.at(6), (std::vector<std::string>{"アレン", "ミナ", "ゴロウ", "ソラ"}));

  const auto placing = Windows(ReadDump(g.root / "placing.json"));
  ASSERT_TRUE(placing.count(10));
  // The second line is the next place to fill, shown by its number without a name.
  EXPECT_EQ(placing.at(10), (std::vector<std::string>{"1:ゴロウ", "2"}));

  const Json ordered = ReadDump(g.root / "ordered.json");
  // Heroes count from 0, so choosing ゴロウ, アレン, ミナ gives 2, 0, 1, and the remaining 3 comes last.
  EXPECT_EQ(PartyHeroes(ordered), (std::vector<int64_t>{2, 0, 1, 3}));
  const auto after = Windows(ordered);
  EXPECT_EQ(after.size(), 1u);  // both order windows closed, the main menu stays
  EXPECT_TRUE(after.count(2));

  // The menu closed; the new leader stands where the old one stood.
  EXPECT_TRUE(Windows(r.state).empty());
  // Checked again after the menu has closed, so the new order must outlast the windows that made
  // it.
  EXPECT_EQ(PartyHeroes(r.state), (std::vector<int64_t>{2, 0, 1, 3}));
  const Json* leader = r.state.Find("leader");
  ASSERT_TRUE(leader);
  EXPECT_EQ(Int(*leader, "x"), 14);
  EXPECT_EQ(Int(*leader, "y"), 11);
}

// Covers two ways an item can end: the valuable one is used and kept, the shield leaves the bag
// for a slot. The long waits after each choice give the messages time to run before the next key.
TEST(PartyMenu, ValuableItemStaysAndAShieldGoesOn) {
  const MenuGame g = MakeMenuGame("menu-items");
  std::string script = kNewGame;
  // Items: やくそう, どくけしそう, ほしのかけら (valuable), きのたて.
  script += "12000 key Escape\n12300 key Enter\n12500 key Down\n12600 key Down\n12700 key Enter\n";
  // Equipment: the first member, the shield slot, the shield.
  script += "17000 key Escape\n17300 key Down\n17400 key Down\n17500 key Enter\n17700 key Enter\n";
  // Two presses of Down reach the third slot, the one read back as index 2 of the equipment below.
  // The first Enter opens the choice for it, the second takes the shield.
  script += "17900 key Down\n18000 key Down\n18100 key Enter\n18300 key Enter\n";
  script += "23000 key Escape\n23200 key Escape\n23400 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "25000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;

  const std::vector<std::string> messages = Strings(r.state.Find("messages"));
  // The whole list is compared, so an additional message or another order fails too.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "アレンはほしのかけらを使った", "しかし何も起こらなかった",
                          "アレンはきのたてを装備した", "防御力が3ポイント上がった\n"}));
  const Json* items = r.state.Find("items");
  ASSERT_TRUE(items);
  EXPECT_EQ(Int(*items, "5"), 1);    // the valuable item stays in the bag
  EXPECT_EQ(Int(*items, "22"), -1);  // the one shield went on
  const Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray() && !party->AsArray()->empty());
  const Json& allen = party->AsArray()->front();
  // The message reports 3 points gained, so the value was 7 before the shield went on.
  EXPECT_EQ(Int(allen, "defence"), 10);
  const Json* equipment = allen.Find("equipment");
  // The size check comes before the index 2 is used; the third of the five slots holds the shield.
  ASSERT_TRUE(equipment && equipment->AsArray() && equipment->AsArray()->size() == 5);
  EXPECT_EQ(*(*equipment->AsArray())[2].AsInt(), 22);
  EXPECT_TRUE(Windows(r.state).empty());
}

// One run goes through a cancel, a refusal and a cast. Each part starts from where the one before
// left the cursor, so a key that goes astray early upsets everything after it.
TEST(PartyMenu, RefusalsCancelsAndAFieldMagic) {
  const MenuGame g = MakeMenuGame("menu-magic");
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  std::string script = kNewGame;
  // The item list and back: the main menu is the active window again.
  script += "12000 key Escape\n12300 key Enter\n" + dump(12600, "items.json");
  // The next Down and Enter must reach the main menu again, or the magic part below would never
  // open.
  script += "12800 key Escape\n" + dump(13000, "back.json");
  // Magic: アレン knows no field magic yet (a popup), ソラ casts ヒール on アレン.
  script += "13200 key Down\n13400 key Enter\n13600 key Enter\n" + dump(14000, "refused.json");
  // No key is sent to close the popup; the script waits until 15500 instead. The member list is
  // still on アレン, so three presses of Down reach ソラ.
  script += "15500 key Down\n15600 key Down\n15700 key Down\n15800 key Enter\n";
  // ヒール is the first row of the spell list, so Enter alone chooses it and opens the target list,
  // where the next Enter takes アレン.
  script += dump(16000, "spells.json") + "16200 key Enter\n" + dump(16500, "targets.json");
  script += "16700 key Enter\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "24000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;

  const auto items = Windows(ReadDump(g.root / "items.json"));
  ASSERT_TRUE(items.count(5));
  EXPECT_TRUE(Has(items.at(5), "ほしのかけら"));
  EXPECT_TRUE(Has(items.at(5), "(3)"));
  // This text carries the number of pages: one here, "/2 )" in the paging test with its fifteen
  // kinds.
  EXPECT_TRUE(Has(items.at(5), "/1 )"));
  EXPECT_EQ(Windows(ReadDump(g.root / "back.json")).size(), 1u);

  const auto refused = Windows(ReadDump(g.root / "refused.json"));
  ASSERT_TRUE(refused.count(12));
  EXPECT_EQ(refused.at(12), (std::vector<std::string>{"フィールド上の魔法を覚えていません"}));
  // The refusal opens on top of the member list, which stays where it was.
  ASSERT_TRUE(refused.count(6));
  EXPECT_TRUE(Has(refused.at(6), "MP"));

  const auto spells = Windows(ReadDump(g.root / "spells.json"));
  ASSERT_TRUE(spells.count(4));
  for (const char* text : {"ヒール", "3pts.", "キュア", "2pts."})
    EXPECT_TRUE(Has(spells.at(4), text)) << text;
  const auto targets = Windows(ReadDump(g.root / "targets.json"));
  ASSERT_TRUE(targets.count(11));
  EXPECT_TRUE(Has(targets.at(11), "HP"));
  EXPECT_TRUE(Has(targets.at(11), "32"));

  // Cast: ソラ's MP fell by the cost and the menu closed.
  const Json* party = r.state.Find("party");
  ASSERT_TRUE(party && party->AsArray() && party->AsArray()->size() == 4);
  // ソラ is still fourth, index 3. The demo gives 40 MP and ヒール costs 3, which leaves 37.
  EXPECT_EQ(Int((*party->AsArray())[3], "mp"), 37);
  EXPECT_TRUE(Windows(r.state).empty());
  const std::vector<std::string> messages = Strings(r.state.Find("messages"));
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "ソラはヒールの呪文を唱えた");
}

// Escape has two meanings in the order change: with members placed it takes back the last one,
// with none placed it leaves. The dumps catch the state after each.
TEST(PartyMenu, OrderCancelsTakeBackThenEndTheChange) {
  const MenuGame g = MakeMenuGame("menu-order-cancel");
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  std::string script = kNewGame;
  // Up wraps at the top of the main menu: from アイテム to システム, then to 並び替え.
  script += "12000 key Escape\n12200 key Up\n12300 key Up\n12400 key Enter\n";  // the order
  // ゴロウ, then ソラ placed; a cancel takes ソラ back.
  script += "12600 key Down\n12700 key Down\n12800 key Enter\n13000 key Down\n13100 key Enter\n";
  // With two placed, a single Escape must leave ゴロウ alone in the list, not close it.
  script += dump(13300, "two.json") + "13500 key Escape\n" + dump(13700, "one.json");
  // ソラ again is allowed; two cancels take both back and end the change.
  script += "13900 key Enter\n14100 key Escape\n14300 key Escape\n14500 key Escape\n";
  // Of the three Escapes before this dump, two emptied the list and the third closed it; the one
  // after it closes the main menu.
  script += dump(14800, "ended.json") + "15000 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "16000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;

  // Without a window in slot 10, at() throws, and the test framework reports that as a failure.
  EXPECT_EQ(Windows(ReadDump(g.root / "two.json")).at(10),
            (std::vector<std::string>{"1:ゴロウ", "2:ソラ", "3"}));
  EXPECT_EQ(Windows(ReadDump(g.root / "one.json")).at(10),
            (std::vector<std::string>{"1:ゴロウ", "2"}));
  const auto ended = Windows(ReadDump(g.root / "ended.json"));
  EXPECT_EQ(ended.size(), 1u);
  EXPECT_TRUE(ended.count(2));
  // Members placed and taken back leave no trace: the party keeps its starting order.
  EXPECT_EQ(PartyHeroes(r.state), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST(PartyMenu, AloneTheOrderIsGreyed) {
  const MenuGame g = MakeMenuGame("menu-alone", true);
  std::string script = kNewGame;
  // Two presses of Up must stop on the greyed 並び替え. If the cursor skipped it, Enter would fall on
  // ステータス and open the member list, and the window count below would fail.
  script += "12000 key Escape\n12200 key Up\n12300 key Up\n12400 key Enter\n";
  script += "12800 dump " + (g.root / "after.json").string() + "\n13000 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "14000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  // Also shows that the fixture's edit took the other three members out.
  EXPECT_EQ(PartyHeroes(r.state), (std::vector<int64_t>{0}));
  // Enter on the greyed entry opened nothing.
  const auto after = Windows(ReadDump(g.root / "after.json"));
  EXPECT_EQ(after.size(), 1u);
  EXPECT_TRUE(after.count(2));
}

TEST(PartyMenu, TheTargetListStandsWhereTheMouseChose) {
  const MenuGame g = MakeMenuGame("menu-mouse");
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  // The item list's first row (やくそう) chosen by keyboard, then by mouse.
  std::string script = kNewGame;
  // Enter on the first row opens the target list by keyboard; its position is dumped before Escape
  // returns to the item list.
  script += "12000 key Escape\n12300 key Enter\n12500 key Enter\n" + dump(12800, "keys.json");
  script += "13000 key Escape\n13300 move 160 93\n13400 click 160 93\n" + dump(13800, "mouse.json");
  // Three Escapes for three levels: the target list, the item list and the main menu.
  script += "14000 key Escape\n14200 key Escape\n14400 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "15000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  // Gives -1 when slot 11 isn't open, so a missing target list can't pass for a position.
  auto targetY = [](const Json& state) -> int64_t {
    const Json* windows = state.Find("windows");
    if (!windows || !windows->AsArray()) return -1;
    for (const auto& w : *windows->AsArray())
      if (Int(w, "slot") == 11) return Int(w, "y");
    return -1;
  };
  EXPECT_EQ(targetY(ReadDump(g.root / "keys.json")), 130);
  // The row is the same both times, yet the list's top is at 130 after the keyboard and at 83
  // after a click at y 93: the way of choosing places it, not the row.
  EXPECT_EQ(targetY(ReadDump(g.root / "mouse.json")), 83);
  EXPECT_TRUE(Windows(r.state).empty());
}

TEST(PartyMenu, BattleOnlyAndTeleportItemsAreRefused) {
  // Item 7 casts magic 7, so both extras are needed together, and the start items put it and the
  // battle-only item 6 in the bag.
  const MenuGame g = MakeMenuGame(
      "menu-refused", false, "item 7\n  name \"つばさ\"\n  kind casts 7\n  price 50\n",
      "magic 7\n  name \"テレポ\"\n  kind teleport\n  mp 5\n", "start-item 6 1\nstart-item 7 1\n");
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  // Items: やくそう, どくけしそう, ほしのかけら, ほのおのまきもの, つばさ, きのたて.
  std::string script = kNewGame;
  script += "12000 key Escape\n12300 key Enter\n12500 key Down\n12600 key Down\n12700 key Down\n";
  // The list runs by item number, so three presses of Down pass items 0 and 1 kinds and the
  // valuable 5 to reach 6, ほのおのまきもの.
  script += "12800 key Enter\n" + dump(13200, "battle-only.json");
  // One further Down goes to つばさ. The item list must have kept its cursor through the first
  // refusal.
  script += "14800 key Down\n14900 key Enter\n" + dump(15300, "no-towns.json");
  script += "17000 key Escape\n17200 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "18000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto battleOnly = Windows(ReadDump(g.root / "battle-only.json"));
  ASSERT_TRUE(battleOnly.count(12));
  EXPECT_EQ(battleOnly.at(12), (std::vector<std::string>{"戦闘時しか使用できません"}));
  const auto noTowns = Windows(ReadDump(g.root / "no-towns.json"));
  ASSERT_TRUE(noTowns.count(12));
  EXPECT_EQ(noTowns.at(12), (std::vector<std::string>{"移動先がありません"}));
  // The refusal comes instead of the window in slot 7, not on top of it.
  EXPECT_FALSE(noTowns.count(7));
  // Nothing was used up.
  const Json* items = r.state.Find("items");
  ASSERT_TRUE(items);
  // A use would lower the count or remove the key, and either would differ from 1.
  EXPECT_EQ(Int(*items, "6"), 1);
  EXPECT_EQ(Int(*items, "7"), 1);
  EXPECT_TRUE(Windows(r.state).empty());
}

TEST(PartyMenu, TheItemListPagesThroughItsEntries) {
  // Fifteen kinds of item carried: ten on the first page, five on the second.
  std::string start;
  // These thirteen kinds and the fixture's own 5 and 22 make fifteen. By number the tenth is 12,
  // so 20 to 24 fall on the second page.
  for (int n : {0, 1, 2, 3, 4, 6, 10, 11, 12, 20, 21, 23, 24})
    start += "start-item " + std::to_string(n) + " 2\n";
  const MenuGame g = MakeMenuGame("menu-pages", false, "", "", start);
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  std::string script = kNewGame;
  script += "12000 key Escape\n12300 key Enter\n" + dump(12500, "first.json");
  script += "12700 key Right\n" + dump(12900, "second.json");
  // A second Right on the last page must neither wrap to the first nor change the list.
  script += "13100 key Right\n" + dump(13300, "still.json");
  script += "13500 key Left\n" + dump(13700, "back.json");
  script += "14000 key Escape\n14200 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "15000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  // A closed item list comes back as an empty vector, which the checks for names on both pages
  // would catch.
  auto list = [&](const char* name) {
    const auto windows = Windows(ReadDump(g.root / name));
    return windows.count(5) ? windows.at(5) : std::vector<std::string>{};
  };
  const std::vector<std::string> first = list("first.json");
  EXPECT_TRUE(Has(first, "やくそう"));
  EXPECT_TRUE(Has(first, "せんのおの"));  // the tenth
  EXPECT_FALSE(Has(first, "きのたて"));
  EXPECT_TRUE(Has(first, "/2 )"));
  const std::vector<std::string> second = list("second.json");
  // The shield is the one kind on this page carried once, hence "(1)"; the plain "2" is the number
  // of the page.
  for (const char* text :
       {"かわのふく", "たびびとのローブ", "きのたて", "かわのぼうし", "まもりのゆびわ", "(1)", "2"})
    EXPECT_TRUE(Has(second, text)) << text;
  EXPECT_FALSE(Has(second, "やくそう"));
  EXPECT_EQ(list("still.json"), second);  // no page past the last
  EXPECT_EQ(list("back.json"), first);
}

TEST(PartyMenu, TheSystemListQuitsWithoutAQuestion) {
  const MenuGame g = MakeMenuGame("menu-system");
  std::string script = kNewGame;
  // One Up wraps from the first entry to システム, the last.
  script += "12000 key Escape\n12200 key Up\n12400 key Enter\n";
  script += "12700 dump " + (g.root / "system.json").string() + "\n";
  // The list opens on its first row, so Up wraps to 終了する and Enter chooses it.
  script += "12900 key Up\n13000 key Enter\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "20000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto system = Windows(ReadDump(g.root / "system.json"));
  ASSERT_TRUE(system.count(6));
  EXPECT_EQ(system.at(6),
            (std::vector<std::string>{"ゲームを保存する", "ゲームを読み込む",
                                      "スクリーンモードの変更", "バージョン情報", "終了する"}));
  EXPECT_LT(Int(r.state, "time_ms"), 20000);  // the game ended at the choice
  // A question before quitting would have been recorded among the message boxes.
  EXPECT_TRUE(e2e::MessageBoxTexts(r.state).empty());
}

// The edit's group takes ソラ's name line and exactly the four lines after it, so only an mp line in
// fifth place is changed and other heroes keep theirs. The two costs stand on either side of the
// limit: 3 is more than 2 MP, 2 is not.
TEST(PartyMenu, AMagicCostingMoreThanTheMpIsGreyedTheExactCostIsNot) {
  // ソラ with 2 MP: ヒール (3) is greyed, キュア (2) can be cast.
  const MenuGame g = MakeMenuGame("menu-mp", false, "", "", "",
                                  {{"(name \"ソラ\"\n(?:.*\n){4})  mp 40", "$1  mp 2"}});
  auto dump = [&](int ms, const char* name) {
    return std::to_string(ms) + " dump " + (g.root / name).string() + "\n";
  };
  std::string script = kNewGame;
  script += "12000 key Escape\n12200 key Down\n12400 key Enter\n";
  // Up wraps from アレン to ソラ at the end of the member list; the last Enter tries ヒール, the first
  // spell.
  script += "12600 key Up\n12800 key Enter\n13000 key Enter\n" + dump(13300, "greyed.json");
  script += "13500 key Down\n13700 key Enter\n" + dump(14000, "exact.json");
  script += "14200 key Escape\n14400 key Escape\n14600 key Escape\n14800 key Escape\n";
  const e2e::PlayerResult r = e2e::RunPlayer(g.folder, {"--seed", "3", "--until", "16000"}, script);
  ASSERT_EQ(r.exitStatus, 0) << r.stderrText;
  const auto greyed = Windows(ReadDump(g.root / "greyed.json"));
  ASSERT_TRUE(greyed.count(4));
  // A spell too dear is still listed, only not open to choice.
  EXPECT_TRUE(Has(greyed.at(4), "ヒール"));
  EXPECT_FALSE(greyed.count(11));  // Enter on ヒール sent nothing
  const auto exact = Windows(ReadDump(g.root / "exact.json"));
  // The target list opening for a cost of 2 with 2 MP shows that equality is enough.
  ASSERT_TRUE(exact.count(11));
  EXPECT_TRUE(Has(exact.at(11), "HP"));
  // No target was chosen, so four Escapes walk back through the targets, the spells, the members
  // and the main menu.
  EXPECT_TRUE(Windows(r.state).empty());
}

/*
 * Checks the table of system texts: its built-in wording, how a strings file with one line per
 * entry replaces it, and that writing the table back gives the bytes that were read. The file
 * tests build their input from two helpers, Numbered for lines that differ from each other and
 * Lines to join them into file bytes. Each then reads it into a fresh SystemText, which starts
 * with the built-in texts, looks at a few entries and compares WriteSystemText with the input. No
 * state is shared between the tests.
 */
#include <gtest/gtest.h>

#include "game/data/SystemText.h"
#include "platform/Cp932.h"
#include "tests/data/Fixtures.h"

using namespace data;

namespace {

// The built-in wording as readable text; the table in the program is the
// Shift-JIS form of exactly these.
const char* const kReadable[kSystemTextCount] = {
    "アイテム",
    "魔法",
    "装備",
    "ステータス",
    "並び替え",
    "戦う",
    "逃げる",
    "自動戦闘",
    "未使用",
    "未使用",
    "武器",
    "鎧",
    "盾",
    "兜",
    "その他",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "正常",
    "毒",
    "麻痺",
    "沈黙",
    "混乱",
    "眠る",
    "気絶",
    "未使用",
    "未使用",
    "未使用",
    "は毒に冒された",
    "はすでに毒に冒されている",
    "の体から毒が消えた",
    "は麻痺した",
    "はすでに麻痺している",
    "は麻痺から回復した",
    "は沈黙した",
    "はすでに沈黙している",
    "の沈黙が解けた",
    "は混乱した",
    "はすでに混乱している",
    "は正気を取り戻した",
    "は眠らされた",
    "はすでに眠っている",
    "は目を醒ました",
    "は気絶した",
    "は復帰した",
    "失敗！",
    "は気絶している",
    "は麻痺していて動けない",
    "は眠っている",
    "は混乱している",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "の呪文を唱えた",
    "しかし魔法は封じられている",
    "ＭＰが足りない！",
    "しかし不思議な力で呪文はかき消された！",
    "しかし何も起こらなかった",
    "しかし効果はなかった",
    "には効果がなかった",
    "には意味がなかった",
    "未使用",
    "未使用",
    "モンスターがあらわれた！",
    "会心の一撃！",
    "痛恨の一撃！",
    "はヒラリと身をかわした",
    "は素早くよけた",
    "は敵の攻撃を見切った",
    "は完全に防御した",
    "は攻撃を撥ね返した",
    "はダメージを受けない",
    "未使用",
    "はヒラリと身をかわした",
    "は素早くよけた",
    "はすばしっこく逃げ回る",
    "には歯が立たない！",
    "には全く効いていない！",
    "にダメージを与えられない！",
    "ﾎﾟｲﾝﾄのﾀﾞﾒｰｼﾞを受けた",
    "ﾎﾟｲﾝﾄのﾀﾞﾒｰｼﾞを与えた",
    "をやっつけた！",
    "未使用",
    "アイテムを持っていません",
    "装備できるアイテムを持っていません",
    "戦闘中に使用できるアイテムを持っていません",
    "戦闘時しか使用できません",
    "魔法を覚えていません",
    "フィールド上の魔法を覚えていません",
    "ここでは使えません",
    "移動先がありません",
    "未使用",
    "未使用",
    " 購入する ",
    " 売却する ",
    "やめる",
    "何をお買い上げになりますか？",
    "何をお売りになりますか？",
    "ほかにもご用がおありでしょうか",
    "売るアイテムはありません",
    "そのアイテムはもう持てません",
    "お金が足りません",
    "をお買い上げですね。",
    "そのｱｲﾃﾑを売ることはできません",
    "ですね。",
    " 泊まる ",
    " 泊まらない ",
    "気の毒だけどお金が足りないようだね。",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "を装備した",
    "を使った",
    "を使おうと思ったが、どこにも見当たらなかった",
    "は逃げ出した！",
    "逃げられない！",
    "しかし敵に回り込まれた！",
    "連続攻撃！",
    "は様子を見ている",
    "は逃げ出した",
    "モンスターはなにか落としていった",
    "を手に入れた！",
    "Go Go Go!",
    "は毒に冒されている",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
    "未使用",
};

// Ends every line with a line feed, the last one too, so Numbered(3) becomes
// "text0\ntext1\ntext2\n". The bytes are copied unchanged, which lets carriage returns and
// double-byte text reach the reader as they are.
Bytes Lines(const std::vector<std::string>& lines) {
  Bytes b;
  for (const std::string& l : lines) {
    b.insert(b.end(), l.begin(), l.end());
    b.push_back('\n');
  }
  return b;
}

// Each text carries its own index, so an entry that moved shows which line it came from.
std::vector<std::string> Numbered(size_t count) {
  std::vector<std::string> v;
  for (size_t n = 0; n < count; ++n) v.push_back("text" + std::to_string(n));
  return v;
}

}  // namespace

TEST(SystemText, BuiltInTextsAreTheShiftJisWording) {
  SystemText table;
  // kReadable is declared with kSystemTextCount elements: a string too many fails to compile, but
  // one too few leaves a null pointer at the end, which this loop would then pass on.
  for (size_t n = 0; n < kSystemTextCount; ++n)
    EXPECT_EQ(table[n], platform::Utf8ToCp932(kReadable[n])) << "[" << n << "]";
  // These bytes are written out by hand, so this check does not depend on Utf8ToCp932 as the loop
  // does.
  EXPECT_EQ(table[100], " \x8d\x77\x93\xfc\x82\xb7\x82\xe9 ");  // " 購入する " keeps its spaces
  // A file fills entries 0 to 149; index 150 lies past them and reads as an empty text.
  EXPECT_EQ(table[150], "");
}

TEST(SystemText, StringsFileReplacesEveryEntry) {
  std::vector<std::string> lines = Numbered(150);
  lines[70] = "\x93\x47\x82\xaa\x8f\x6f\x82\xbd";  // 敵が出た
  Bytes file = Lines(lines);
  SystemText table;
  ReadSystemText(file, table);
  EXPECT_EQ(table[70], lines[70]);
  EXPECT_EQ(table[0], "text0");
  EXPECT_EQ(table[149], "text149");
  EXPECT_EQ(table.linesStored, 150u);
  EXPECT_EQ(WriteSystemText(table), file);
}

TEST(SystemText, LineRules) {
  // The two lengths lie on either side of the limit. The closing "z" marks the byte that is
  // dropped: 254 times "y" and a "z" must come back as the "y"s alone.
  const std::string b254(254, 'x');
  const std::string b255 = std::string(254, 'y') + "z";
  struct Case {
    const char* what;
    std::string line;                 // the first line of the file, without its line feed
    std::vector<std::string> expect;  // entries 0, 1, 2 afterwards
  };
  const Case cases[] = {
      {"carriage return stays", "abc\r", {"abc\r", "text1", "text2"}},
      {"empty line", "", {"", "text1", "text2"}},
      {"254 bytes taken whole", b254, {b254, "text1", "text2"}},
      // 255 bytes are taken and the last dropped; the line feed then reads
      // as an empty entry of its own and every later line moves down one.
      {"255 bytes cut", b255, {std::string(254, 'y'), "", "text1"}},
      {"double-byte text",
       "\x83\x5c\x83\x74\x83\x67",
       {"\x83\x5c\x83\x74\x83\x67", "text1", "text2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Numbered(150);
    // Only the first line varies; the numbered lines after it show whether the rest stayed in
    // place or moved down.
    lines[0] = c.line;
    Bytes file = Lines(lines);
    SystemText table;
    ReadSystemText(file, table);
    for (size_t n = 0; n < 3; ++n) EXPECT_EQ(table[n], c.expect[n]) << n;
    // The cut line must also come back whole. There the extra empty entry pushes text148 into
    // entry 149, so text149 no longer fits the table and still has to be written.
    EXPECT_EQ(WriteSystemText(table), file);
  }
}

TEST(SystemText, ShortFileKeepsTheBuiltInTextsForTheRest) {
  Bytes file = Lines(Numbered(3));
  file.push_back('L');  // a last line without a line feed
  file.push_back('F');
  SystemText table;
  ReadSystemText(file, table);
  EXPECT_EQ(table[2], "text2");
  EXPECT_EQ(table[3], "L");  // its last byte is dropped like a line feed
  EXPECT_EQ(table[4], DefaultSystemText(4));
  EXPECT_EQ(table[149], DefaultSystemText(149));
  // Three whole lines and the unfinished fourth one make 4.
  EXPECT_EQ(table.linesStored, 4u);
  // Entry 3 reads "L", yet the file must end in "LF" again, with no line feed added.
  EXPECT_EQ(WriteSystemText(table), file);

  SystemText empty;
  ReadSystemText({}, empty);
  EXPECT_EQ(empty[0], DefaultSystemText(0));
}

TEST(SystemText, BytesAfterTheLastEntryAreKept) {
  // Two lines more than the table holds: "text150\ntext151\n" follows entry 149 and must survive
  // the round trip.
  Bytes file = Lines(Numbered(152));
  SystemText table;
  ReadSystemText(file, table);
  EXPECT_EQ(table[149], "text149");
  EXPECT_EQ(WriteSystemText(table), file);
}

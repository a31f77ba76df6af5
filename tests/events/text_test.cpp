// The `$` codes of event texts, the fields of a choice text, the lines of a
// shop's or inn's text and the goods of a shop.
#include <gtest/gtest.h>

#include "game/events/MessageWindow.h"
#include "game/events/Shop.h"
#include "game/events/TextExpansion.h"
#include "platform/Cp932.h"

namespace {

std::string S(const char* utf8) { return platform::Utf8ToCp932(utf8); }
std::string U(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

events::ExpansionValues Values(int partySize) {
  events::ExpansionValues v;
  v.firstMemberName = S("ベス");
  v.heroNames[0] = S("アレン");
  v.heroNames[7] = S("ハル");
  v.gold = 1234;
  v.currency = S("ゴールド");
  v.partySize = partySize;
  return v;
}

TEST(ExpandText, EveryCode) {
  struct Case {
    const char* text;
    int partySize;
    const char* want;
    int waitOverride;
  } cases[] = {
      {"$0さん、$Gの$Uだ", 3, "ベスさん、1234のゴールドだ", -1},
      {"$g $u", 1, "1234 ゴールド", -1},
      {"$1と$8と$2", 1, "アレンとハルと", -1},
      {"一$R二$r三", 1, "一\n二\n三", -1},
      {"$$5", 1, "$5", -1},
      {"$N人$n人", 3, "３人三人", -1},
      {"$N", 1, "１", -1},
      {"$N", 8, "８", -1},
      {"$n", 8, "八", -1},
      // The suffixes need a party of two or more; the digit goes either way.
      {"勇者$S1", 1, "勇者", -1},
      {"勇者$S1", 2, "勇者たち", -1},
      {"$S2$S3$S4", 4, "がたどもら", -1},
      {"$s1$s2$s3$s4", 4, "達方共等", -1},
      {"x$S5y$S0z", 4, "xyz", -1},
      // $W reads two characters, leading digits only, at most 99.
      {"待て$W00", 1, "待て", 0},
      {"$W5x!", 1, "!", 5},
      {"$W12$W3a", 1, "", 3},
      {"$Wxx.", 1, ".", 0},
      {"$W99", 1, "", 99},
      // Unknown codes vanish with their character; a cut code ends the text.
      {"a$Zb$あc", 1, "abc", -1},
      {"end$", 1, "end", -1},
      {"end$W1", 1, "end", -1},
      {"end$S", 2, "end", -1},
  };
  for (const Case& c : cases) {
    int override = 42;
    std::optional<std::string> out = events::ExpandText(S(c.text), Values(c.partySize), override);
    ASSERT_TRUE(out.has_value()) << c.text;
    EXPECT_EQ(U(*out), c.want) << c.text;
    EXPECT_EQ(override, c.waitOverride) << c.text;
  }
}

TEST(ExpandText, GrowingPastTheLimitFails) {
  events::ExpansionValues v = Values(1);
  v.firstMemberName = std::string(20, 'n');
  int override = 0;
  // 1000 bytes of text and one name: 1000 + 20 - 2 stays within 1024.
  std::string text = std::string(998, 'a') + "$0";
  EXPECT_TRUE(events::ExpandText(text, v, override).has_value());
  // Twelve more bytes of text: 1012 + 20 - 2 > 1024.
  text = std::string(1010, 'a') + "$0";
  EXPECT_FALSE(events::ExpandText(text, v, override).has_value());
  // Many short codes that together outgrow the output.
  text.clear();
  for (int i = 0; i < 100; ++i) text += "$0";
  EXPECT_FALSE(events::ExpandText(text, v, override).has_value());
  // Plain bytes are never refused.
  EXPECT_EQ(events::ExpandText(std::string(3000, 'a'), v, override)->size(), 3000u);
}

TEST(ChoiceField, FieldsSkipLeadingBlanksAndCountCharacters) {
  std::string out;
  const std::string text = S(" はい,\tいいえ ,,最後");
  EXPECT_EQ(events::ChoiceField(out, text, 0), 2);
  EXPECT_EQ(U(out), "はい");
  EXPECT_EQ(events::ChoiceField(out, text, 1), 4);
  EXPECT_EQ(U(out), "いいえ ");
  EXPECT_EQ(events::ChoiceField(out, text, 2), 0);
  EXPECT_EQ(events::ChoiceField(out, text, 3), 2);
  EXPECT_EQ(events::ChoiceField(out, text, 4), -1);
  EXPECT_EQ(out, "");
  // A trail byte that looks like a comma is no separator: "ー" is 81 5B, and
  // 0x2C never trails, but a lone lead byte at the end does not run past it.
  EXPECT_EQ(events::ChoiceField(out, "ab\x81", 0), 3);
}

TEST(ShopTexts, LinesAndGoods) {
  const std::string lines = "hello\nthanks\nbye";
  EXPECT_EQ(events::TextLine(lines, 0), "hello");
  EXPECT_EQ(events::TextLine(lines, 1), "thanks");
  EXPECT_EQ(events::TextLine(lines, 2), "bye");
  EXPECT_EQ(events::TextLine(lines, 3), "");
  EXPECT_EQ(events::TextLine("", 0), "");
  EXPECT_EQ(events::TextLine("one\n", 1), "");

  std::string goods(120, '.');
  goods[0] = goods[7] = goods[99] = goods[100] = 'X';
  goods[8] = 'x';
  EXPECT_EQ(events::ShopGoods(goods), (std::vector<int>{0, 7, 99}));
  EXPECT_TRUE(events::ShopGoods("").empty());
}

}  // namespace

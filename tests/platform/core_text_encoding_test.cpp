/*
 * Checks the conversion between CP932 and UTF-8, byte searches that respect double-byte
 * characters, the JSON writer and parser, and the table of key names. Conversions come in two
 * forms: the plain one puts a replacement in place of what it cannot convert, the strict one
 * returns no value. The JSON tests feed dumped text back to the parser and compare a second dump,
 * so writer and parser are held to each other.
 */
#include <gtest/gtest.h>

#include "platform/Cp932.h"
#include "platform/Json.h"
#include "platform/Keys.h"

using namespace platform;

TEST(Cp932, ConvertsBothWaysAndReplacesBadBytes) {
  // "はじめから", and half-width katakana "ﾌﾙ".
  const std::string hajime = "\x82\xcd\x82\xb6\x82\xdf\x82\xa9\x82\xe7";
  EXPECT_EQ(Cp932ToUtf8(hajime), "はじめから");
  EXPECT_EQ(Utf8ToCp932("はじめから"), hajime);
  EXPECT_EQ(Cp932ToUtf8("\xcc\xd9"), "ﾌﾙ");
  EXPECT_EQ(Cp932ToUtf8("a\\b"), "a\\b");
  // A lone lead byte at the end and an undefined byte become U+FFFD.
  EXPECT_EQ(Cp932ToUtf8("A\x82"), "A\xEF\xBF\xBD");
  // The literal is split because a hex escape takes in every hex digit that follows, and the B
  // would become part of it.
  EXPECT_EQ(Cp932ToUtf8("A\xFF"
                        "B"),
            "A\xEF\xBF\xBD"
            "B");
  // Only the stray 0xC3 is replaced; the '(' after it is no continuation byte and is kept as a
  // character of its own.
  EXPECT_EQ(Utf8ToCp932("x\xC3(y"), "x?(y");  // broken UTF-8
  EXPECT_EQ(Utf8ToCp932("😀"), "?");           // no CP932 form
  EXPECT_FALSE(Cp932ToUtf8Strict("A\x82").has_value());
  EXPECT_FALSE(Utf8ToCp932Strict("😀").has_value());
  EXPECT_EQ(Utf8ToCp932Strict("表"), std::optional<std::string>("\x95\x5C"));
}

TEST(Cp932, SearchesStepOverDoubleByteCharacters) {
  // "表\x.txt": the trail byte of 表 is 0x5C, the real separator comes after it.
  const std::string name = "\x95\x5C\\x.txt";
  EXPECT_EQ(FindFirstSingleByte(name, '\\'), 2u);
  EXPECT_EQ(FindLastSingleByte(name, '\\'), 2u);
  EXPECT_EQ(FindLastSingleByte("\x95\x5C", '\\'), std::string::npos);
  // The search starts on the lead byte 0x81 at 2, steps over its trail 0x2C at 3 and finds the
  // real comma at 4.
  EXPECT_EQ(FindFirstSingleByte("a,\x81\x2c,b", ',', 2), 4u);  // 0x81 0x2C is not a comma pair
  EXPECT_EQ(FindFirstSingleByte("a,b", ',', 2), std::string::npos);
  // Eight bytes but seven characters, as 表 takes two.
  EXPECT_EQ(CharCount(name), 7u);
  EXPECT_EQ(CharCount("\xb1\xb2"), 2u);  // half-width katakana are single bytes
  EXPECT_EQ(CharCount("ab\x82"), 3u);    // a lone lead byte at the end counts
}

TEST(Json, DumpEscapesControlsAndKeepsUtf8AndOrder) {
  Json j = Json::MakeObject();
  j.Set("z", 1);
  j.Set("a", "é\"\\\n\x01");
  // Set returns the value stored inside j, so Push fills that array and not a copy.
  j.Set("list", Json::MakeArray()).Push(true);
  j.Set("z", 2);  // replaces, keeps its place
  j.Set("bad", std::string("\xff"));
  EXPECT_EQ(j.Dump(0),
            "{\"z\":2,\"a\":\"é\\\"\\\\\\n\\u0001\",\"list\":[true],\"bad\":\"\xEF\xBF\xBD\"}");
  EXPECT_EQ(Json::MakeObject().Dump(), "{}");
  EXPECT_EQ(Json(1.5).Dump(), "1.5");
  // A whole double keeps its ".0", which tells it from an integer in the text.
  EXPECT_EQ(Json(2.0).Dump(), "2.0");
}

TEST(Json, ParseRoundTripsAndRejectsBrokenText) {
  Json j = Json::MakeObject();
  // Too large for 32 bits, so it comes back right only if integers are kept in 64.
  j.Set("time_ms", int64_t{1234567890123});
  j.Set("name", "アレックス");
  j.Set("neg", -5);
  j.Set("r", 0.25);
  j.Set("n", nullptr);
  Json& party = j.Set("party", Json::MakeArray());
  party.Push(Json::MakeObject()).Set("hp", 10);
  party.Push(Json::MakeArray());
  for (int indent : {0, 2}) {
    bool ok = false;
    Json back = Json::Parse(j.Dump(indent), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(back.Dump(), j.Dump());
  }
  bool ok = true;
  // The two escapes d83d and de00 are a surrogate pair for one character: 0x10000 + 0x3D * 0x400 +
  // 0x200 = U+1F600. Half a pair is an error, as the list below shows.
  Json u = Json::Parse("\"\\u00e9\\ud83d\\ude00\"", &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(*u.AsString(), "é😀");
  for (const char* bad :
       {"", "{", "[1,]", "{\"a\" 1}", "01", "\"\\ud83d\"", "1 2", "\"a\nb\"", "tru", "-"}) {
    Json::Parse(bad, &ok);
    EXPECT_FALSE(ok) << bad;
  }
  Json::Parse(std::string(100000, '['), &ok);  // deep nesting fails instead of overflowing
  EXPECT_FALSE(ok);
}

TEST(Keys, ScriptNamesMapToVirtualKeysAndBack) {
  struct Case {
    const char* name;
    int vk;
  } cases[] = {{"Up", VK_UP},
               {"Down", VK_DOWN},
               {"Left", VK_LEFT},
               {"Right", VK_RIGHT},
               {"Enter", VK_RETURN},
               {"Space", VK_SPACE},
               {"Escape", VK_ESCAPE},
               {"Shift", VK_SHIFT},
               {"F4", VK_F4},
               {"Break", VK_CANCEL},
               {"Num2", VK_NUMPAD2},
               {"Num4", VK_NUMPAD4},
               {"Num6", VK_NUMPAD6},
               {"Num8", VK_NUMPAD8},
               {"Z", 'Z'},
               {"7", '7'}};
  for (const Case& c : cases) {
    EXPECT_EQ(KeyFromName(c.name), c.vk) << c.name;
    // Each name in the table is also the one spelling KeyName gives back, so changing it breaks
    // this direction too.
    EXPECT_STREQ(KeyName(c.vk), c.name);
  }
  // Reading ignores case, for single letters as well as for words.
  EXPECT_EQ(KeyFromName("x"), 'X');
  EXPECT_EQ(KeyFromName("enter"), VK_RETURN);
  for (const char* bad : {"", "Nope", "F13", "F0", "!"}) EXPECT_EQ(KeyFromName(bad), -1) << bad;
}

// The lead bytes of CP932 at the ends of both ranges: 0x81 and 0x9F, 0xE0 and
// 0xFC start a double-byte character (檗 and 沾 begin with 0x9F), the bytes
// beside them do not. Counting, searching and file names all follow that.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/Cp932.h"
#include "platform/Files.h"

using namespace platform;

namespace {

TEST(Cp932Lead, TheEndsOfBothRangesAreLeadBytesAndTheirNeighboursAreNot) {
  struct Case {
    uint8_t byte;
    bool lead;
  } cases[] = {{0x40, false}, {0x7F, false}, {0x80, false}, {0x81, true},
               {0x9F, true},  {0xA0, false}, {0xA1, false}, {0xDF, false},
               {0xE0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsCp932LeadByte(c.byte), c.lead) << std::hex << int(c.byte);
    // With a trail byte of '\': one character, or two with a real backslash.
    const std::string text{static_cast<char>(c.byte), '\\'};
    EXPECT_EQ(Cp932CharLength(text, 0), c.lead ? 2u : 1u) << std::hex << int(c.byte);
    EXPECT_EQ(CharCount(text), c.lead ? 1u : 2u) << std::hex << int(c.byte);
    EXPECT_EQ(FindFirstSingleByte(text, '\\'), c.lead ? std::string::npos : 1u)
        << std::hex << int(c.byte);
  }
  // 檗沾: two characters, and they convert as two.
  EXPECT_EQ(CharCount("\x9F\x40\x9F\x9E"), 2u);
  EXPECT_EQ(Cp932ToUtf8("\x9F\x40\x9F\x9E"), "檗沾");
}

class Cp932NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv_lead_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  void Touch(const std::string& name) { std::ofstream(root_ + "/" + name) << name; }
  std::string root_;
};

TEST_F(Cp932NamesTest, ATrailByteOfEveryLeadIsNeitherASeparatorNorALetter) {
  for (const char lead : {'\x81', '\x9F', '\xE0', '\xFC'}) {
    SCOPED_TRACE(testing::Message() << std::hex << (int(lead) & 0xFF));
    // Stored as the raw CP932 bytes, as an old archive may leave them.
    const std::string slash = std::string{lead, '\x5C'} + ".bmp";
    const std::string lower = std::string{lead, '\x61'} + ".bmp";
    Touch(slash);
    Touch(lower);
    EXPECT_EQ(ResolveInFolder(root_, slash), root_ + "/" + slash);
    // Only what follows the character folds.
    EXPECT_EQ(ResolveInFolder(root_, std::string{lead, '\x61'} + ".BMP"), root_ + "/" + lower);
    EXPECT_EQ(ResolveInFolder(root_, std::string{lead, '\x41'} + ".bmp"), std::nullopt);
  }
}

TEST_F(Cp932NamesTest, NamesWith0x9FCharactersFindTheirUtf8Files) {
  Touch("檗沾.bmp");
  Touch("歃.wav");  // 0x9F 0x5C
  EXPECT_EQ(ResolveInFolder(root_, "\x9F\x40\x9F\x9E.BMP"), root_ + "/檗沾.bmp");
  EXPECT_EQ(ResolveInFolder(root_, "\x9F\x5C.wav"), root_ + "/歃.wav");
  // 蘗 (0x9F 0x41) is not 歛 (0x9F 0x61), whatever the case of the trail.
  Touch("歛.bmp");
  EXPECT_EQ(ResolveInFolder(root_, "\x9F\x61.bmp"), root_ + "/歛.bmp");
  EXPECT_EQ(ResolveInFolder(root_, "\x9F\x41.bmp"), std::nullopt);
}

}  // namespace

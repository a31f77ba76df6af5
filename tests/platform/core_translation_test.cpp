// The player's own texts in the player's language: which language a setting
// and the desktop's variables choose, the English and Japanese catalogues as
// built (each for the texts written in the other language), and catalogues
// that are missing or damaged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/Translation.h"

namespace {

using platform::Language;

struct LanguageCase {
  const char* setting;
  std::map<std::string, std::string> env;
  Language expected;
};

TEST(Translation, TheSettingWinsAndTheDesktopChoosesOtherwise) {
  const LanguageCase cases[] = {
      {"ja", {{"LANG", "en_US.UTF-8"}}, Language::Japanese},
      {"en", {{"LANG", "ja_JP.UTF-8"}}, Language::English},
      {"", {{"LANG", "ja_JP.UTF-8"}}, Language::Japanese},
      {"", {{"LANG", "en_US.UTF-8"}}, Language::English},
      {"", {{"LANG", "de_DE.UTF-8"}}, Language::English},
      // C and POSIX choose no language, nor does a desktop without any
      // variable: the texts as written.
      {"", {{"LANG", "C.UTF-8"}}, Language::AsWritten},
      {"", {{"LANG", "C"}}, Language::AsWritten},
      {"", {{"LC_ALL", "POSIX"}, {"LANG", "en_US.UTF-8"}}, Language::AsWritten},
      {"", {}, Language::AsWritten},
      {"ja", {{"LANG", "C.UTF-8"}}, Language::Japanese},
      {"en", {}, Language::English},
      // The first variable that is set decides: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
      {"", {{"LANGUAGE", "en"}, {"LC_ALL", "ja_JP.UTF-8"}}, Language::English},
      {"", {{"LC_MESSAGES", "ja_JP.eucJP"}, {"LANG", "en_GB.UTF-8"}}, Language::Japanese},
      {"", {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
  };
  for (const LanguageCase& c : cases) {
    auto env = [&](const char* name) -> const char* {
      auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    bool known = false;
    EXPECT_EQ(platform::ChooseLanguage(c.setting, env, &known), c.expected)
        << c.setting << " " << (c.env.empty() ? "" : c.env.begin()->second);
    EXPECT_TRUE(known);
  }
  bool known = true;
  EXPECT_EQ(platform::ChooseLanguage("fr", nullptr, &known), Language::AsWritten);
  EXPECT_FALSE(known);
}

TEST(Translation, TheEnglishCatalogueTranslatesTheInstallersTexts) {
  platform::SetCatalogueFolder(std::string(KIVORA_BINARY_DIR) + "/locale");
  // "ｷｬﾝｾﾙ" and "ﾌｧｲﾙ %s が壊れています。" in the installer's code page.
  const std::string cancel = "\xb7\xac\xdd\xbe\xd9";
  const std::string damaged = platform::Utf8ToCp932("ﾌｧｲﾙ %s が壊れています。");
  platform::SetLanguage(Language::Japanese);
  EXPECT_EQ(platform::Tr(cancel), cancel);
  platform::SetLanguage(Language::English);
  EXPECT_EQ(platform::Tr(cancel), "Cancel");
  EXPECT_EQ(platform::Tr(damaged), "The file %s is damaged.");
  // A text the catalogue lacks, and one already translated, stay as they are.
  const std::string other = platform::Utf8ToCp932("カタログにない文");
  EXPECT_EQ(platform::Tr(other), other);
  EXPECT_EQ(platform::Tr("Cancel"), "Cancel");
  platform::SetLanguage(Language::AsWritten);
  platform::SetCatalogueFolder("");
}

// Each family of texts goes its own way: the Japanese-written ones (CP932
// for Tr, UTF-8 for TrUtf8) are translated only under English, the
// English-written messages only under Japanese, and no language chosen keeps
// both as written.
TEST(Translation, EachCatalogueTranslatesTheTextsWrittenInTheOtherLanguage) {
  platform::SetCatalogueFolder(std::string(KIVORA_BINARY_DIR) + "/locale");
  const std::string cancel = "\xb7\xac\xdd\xbe\xd9";  // "ｷｬﾝｾﾙ"
  const std::string normal = "通常の速さ";
  const std::string unknown = "unknown option %s";
  struct Case {
    Language language;
    std::string tr, trUtf8Japanese, trUtf8English;
  };
  const Case cases[] = {
      {Language::AsWritten, cancel, normal, unknown},
      {Language::Japanese, cancel, normal, "%s というオプションはありません"},
      {Language::English, "Cancel", "normal speed", unknown},
  };
  for (const Case& c : cases) {
    platform::SetLanguage(c.language);
    EXPECT_EQ(platform::Tr(cancel), c.tr) << static_cast<int>(c.language);
    EXPECT_EQ(platform::TrUtf8(normal), c.trUtf8Japanese) << static_cast<int>(c.language);
    EXPECT_EQ(platform::TrUtf8(unknown), c.trUtf8English) << static_cast<int>(c.language);
  }
  // Tr never reads the Japanese catalogue, even for a text it holds.
  platform::SetLanguage(Language::Japanese);
  EXPECT_EQ(platform::Tr(unknown), unknown);
  platform::SetLanguage(Language::AsWritten);
  platform::SetCatalogueFolder("");
}

TEST(Translation, FillInPutsTheValuesIntoTheTranslatedFormat) {
  using platform::FillIn;
  EXPECT_EQ(FillIn("%s の %s 行目: %s", {"kivora.ini", "3", "bad"}), "kivora.ini の 3 行目: bad");
  // A value is never read as a format, and missing values leave the mark.
  EXPECT_EQ(FillIn("%s and %s", {"%s", "x"}), "%s and x");
  EXPECT_EQ(FillIn("%s and %s", {"a"}), "a and %s");
  EXPECT_EQ(FillIn("no marks", {"a"}), "no marks");
  EXPECT_EQ(FillIn("%s", {}), "%s");
}

TEST(Translation, UsageRowsLineTheDescriptionsUpByDisplayWidth) {
  using platform::DisplayWidth;
  using platform::UsageRow;
  EXPECT_EQ(DisplayWidth("--scale N"), 9u);
  EXPECT_EQ(DisplayWidth("全画面で"), 8u);
  EXPECT_EQ(DisplayWidth("ｶﾀｶﾅ (既定)"), 11u);  // half-width kana take one column
  EXPECT_EQ(DisplayWidth("\xe3\x81"), 1u);      // a cut character is one column
  struct Case {
    const char *option, *description, *expected;
  } cases[] = {
      {"--window", "ウィンドウで始める", "  --window            ウィンドウで始める\n"},
      {"--fast-forward-speed N", "x", "  --fast-forward-speed N  x\n"},
      {"--pad A", "一行目\n二行目", "  --pad A             一行目\n                      二行目\n"},
      {"", "続き", "                      続き\n"},
      {"--help, --version", "", "  --help, --version\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(UsageRow(c.option, c.description), c.expected) << c.option;
  EXPECT_EQ(UsageRow("--batch", "端末で", 21), "  --batch            端末で\n");
}

TEST(Translation, AMissingOrDamagedCatalogueLeavesTheTexts) {
  const std::string cancel = "\xb7\xac\xdd\xbe\xd9";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kv_mo_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "en/LC_MESSAGES");
  const std::string mo = (dir / "en/LC_MESSAGES/kivora.mo").string();
  // The real catalogue, then cut short and with a wrong magic number.
  const std::optional<platform::Bytes> good =
      platform::ReadWholeFile(std::string(KIVORA_BINARY_DIR) + "/locale/en/LC_MESSAGES/kivora.mo");
  ASSERT_TRUE(good);
  platform::Bytes cut(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(good->size() / 2));
  platform::Bytes wrong = *good;
  wrong[0] ^= 0xFF;
  platform::SetLanguage(Language::English);
  for (const platform::Bytes* bytes : {&cut, &wrong}) {
    ASSERT_TRUE(platform::WriteWholeFile(mo, *bytes));
    platform::SetCatalogueFolder(dir.string());
    EXPECT_EQ(platform::Tr(cancel), cancel);
  }
  platform::SetCatalogueFolder((dir / "nothing").string());
  EXPECT_EQ(platform::Tr(cancel), cancel);
  platform::SetLanguage(Language::AsWritten);
  platform::SetCatalogueFolder("");
  std::filesystem::remove_all(dir);
}

}  // namespace

// Game texts out to a PO catalogue and back in: the catalogue's reading and
// writing, the round trip that must leave a game byte for byte as it was,
// translations put into the right files, and the refusals and fit warnings
// a translator sees.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/data/EventFile.h"
#include "game/data/ProjectFile.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/tools/ToolsTestUtil.h"
#include "tools/pack/Compiler.h"
#include "tools/texts/GameTexts.h"
#include "tools/texts/Po.h"
#include "tools/texts/TextsCommand.h"

namespace {

using toolstest::ReadTree;
using toolstest::TempDir;
using toolstest::WriteFile;

// KIVORA_SOURCE_DIR has to be defined by the build. The tests compile or copy from this folder and
// write their results into a TempDir.
const std::string kDemoSource = std::string(KIVORA_SOURCE_DIR) + "/demo";

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string and no failure, so callers have to check the content.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The demo compiled once for every test of this file.
const std::string& DemoGame() {
  // dir comes before game because game's initialiser compiles into it. The path is returned even
  // when the compile failed, and that failure is reported only in the first test that calls this.
  static TempDir dir;
  static const std::string game = [] {
    const std::string g = dir.Sub("demo");
    pack::CompileResult r = pack::CompileGame(kDemoSource, g);
    EXPECT_TRUE(r.ok) << r.error;
    return g;
  }();
  return game;
}

texts::PoCatalogue DemoCatalogue() {
  // Each call loads the texts again and returns a new catalogue, so a test may edit its copy
  // freely. EXPECT is used because gtest's ASSERT macros need a function that returns void.
  texts::LoadResult loaded = texts::LoadGameTexts(DemoGame());
  EXPECT_TRUE(loaded.game) << loaded.error;
  return texts::TextsCatalogue(loaded.texts, "demo");
}

// Returns the first entry whose context starts with the prefix, or null. The pointer goes into
// po.entries, so adding an entry may invalidate it.
texts::PoEntry* Find(texts::PoCatalogue& po, const std::string& contextPrefix) {
  for (texts::PoEntry& e : po.entries)
    if (e.context.rfind(contextPrefix, 0) == 0) return &e;
  return nullptr;
}

// The first event message of the demo, whatever its event and slot.
texts::PoEntry* FirstMessage(texts::PoCatalogue& po) {
  // Messages are recognised by the extracted comment, since the context does not tell them from
  // other event texts here.
  for (texts::PoEntry& e : po.entries)
    for (const std::string& c : e.extracted)
      if (c.find(": message") != std::string::npos) return &e;
  return nullptr;
}

TEST(PoCatalogue, WritesAndReadsBackEveryForm) {
  texts::PoCatalogue po;
  po.header = "Content-Type: text/plain; charset=UTF-8\n";
  // The values are, in order: extracted comments, references, fuzzy flag, context, id, translation
  // and line. The three entries cover a multi-line text, a fuzzy entry, and escapes with an empty
  // translation.
  po.entries.push_back({{"where"},
                        {"eve00001.dat"},
                        false,
                        "event 00001 text 1",
                        "一行目\n二行目",
                        "line one\nline two",
                        0});
  po.entries.push_back({{}, {}, true, "hero 0 name", "アレン", "Allen", 0});
  po.entries.push_back({{}, {}, false, "quotes", "a \"q\" \\ \t", "", 0});
  const std::string text = texts::WritePo(po, false);
  // A multi-line id starts with an empty string, then gives each line its own string, with the
  // line feed written as \n at its end.
  EXPECT_NE(text.find("msgid \"\"\n\"一行目\\n\"\n\"二行目\""), std::string::npos) << text;
  texts::PoCatalogue back;
  std::string error;
  ASSERT_TRUE(texts::ReadPo(text, back, &error)) << error;
  EXPECT_EQ(back.header, po.header);
  ASSERT_EQ(back.entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.entries[i].context, po.entries[i].context);
    EXPECT_EQ(back.entries[i].id, po.entries[i].id);
    EXPECT_EQ(back.entries[i].str, po.entries[i].str);
    EXPECT_EQ(back.entries[i].fuzzy, po.entries[i].fuzzy);
  }
  EXPECT_EQ(back.entries[0].extracted, std::vector<std::string>{"where"});
  // A template leaves every translation empty.
  ASSERT_TRUE(texts::ReadPo(texts::WritePo(po, true), back, &error));
  for (const texts::PoEntry& e : back.entries) EXPECT_EQ(e.str, "");
}

TEST(PoCatalogue, SyntaxErrorsNameTheirLine) {
  // In turn: an unclosed string, a msgstr with no msgid, a plural form, an unknown word, and a
  // msgid with no msgstr, which is reported at the msgid's own line.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"msgid \"a\"\nmsgstr \"b\nmsgid \"c\"\nmsgstr \"\"\n", "2:"},
      {"msgstr \"b\"\n", "1:"},
      {"msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n", "2:"},
      {"msgid \"a\"\nmsgstr \"b\"\nnonsense\n", "3:"},
      {"msgid \"a\"\n", "1:"},
  };
  for (const auto& c : cases) {
    texts::PoCatalogue po;
    std::string error;
    EXPECT_FALSE(texts::ReadPo(c.text, po, &error)) << c.text;
    // A position of 0 means the message begins with the line number; finding it further in would
    // not do.
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << c.text << " -> " << error;
  }
}

TEST(GameTexts, ExportThenImportWithoutTranslationsIsByteIdentical) {
  TempDir t;
  texts::CommandResult out = texts::ExportTexts(DemoGame(), t.Sub("demo.pot"));
  ASSERT_TRUE(out.ok) << out.error;
  const std::string pot = ReadText(t.Sub("demo.pot"));
  // Every kind of text is there, with where it is shown.
  for (const char* context :
       {"msgctxt \"currency\"", "msgctxt \"hero 0 name\"", "msgctxt \"map 1 name\"",
        "msgctxt \"item ", "msgctxt \"magic ", "msgctxt \"monster ", "msgctxt \"system text 0\"",
        "msgctxt \"event "})
    EXPECT_NE(pot.find(context), std::string::npos) << context;
  EXPECT_NE(pot.find("#. shown in the message window"), std::string::npos);
  // $ codes stay as they are written.
  EXPECT_NE(pot.find("$0"), std::string::npos);

  // The template has only empty translations, so the import must keep every original text.
  texts::CommandResult in = texts::ImportTexts(t.Sub("demo.pot"), DemoGame(), t.Sub("same"));
  ASSERT_TRUE(in.ok) << in.error;
  // Comparing whole trees also catches a file that is missing or extra, not just changed bytes.
  EXPECT_EQ(ReadTree(t.Sub("same")), ReadTree(DemoGame()));
}

TEST(GameTexts, TranslationsLandInTheirFilesAndNothingElseChanges) {
  TempDir t;
  texts::PoCatalogue po = DemoCatalogue();
  texts::PoEntry* message = FirstMessage(po);
  texts::PoEntry* hero = Find(po, "hero 0 name");
  texts::PoEntry* system = Find(po, "system text 0");
  ASSERT_TRUE(message && hero && system);
  message->str = "Welcome, $0!";
  hero->str = "Allen";
  system->str = "Start";
  const std::string eventFile = message->references.at(0);
  // The slot is the last word of the context: "event 00001 text 1" gives "1", so slot 1.
  const int slot = std::stoi(message->context.substr(message->context.rfind(' ') + 1));
  // The currency entry is copied and added a second time. The message, hero and system pointers
  // must not be used after the push_back, which may move the entries.
  texts::PoEntry fuzzy = *Find(po, "currency");
  po.entries.push_back(fuzzy);
  po.entries.back().str = "Gold";
  po.entries.back().fuzzy = true;  // a fuzzy entry is not taken

  texts::TranslateResult r = texts::TranslateGame(DemoGame(), po, "en.po", t.Sub("en"));
  ASSERT_TRUE(r.ok) << r.error;
  // The message, the hero and the system text count; the fuzzy "Gold" and the entries left empty
  // do not.
  EXPECT_EQ(r.translated, 3);
  auto before = ReadTree(DemoGame());
  auto after = ReadTree(t.Sub("en"));
  ASSERT_TRUE(after.count("strings.dat"));
  // "Start" and its line feed make six bytes, so system text 0 is the first line of strings.dat.
  EXPECT_EQ(std::string(after["strings.dat"].begin(), after["strings.dat"].begin() + 6), "Start\n");
  for (const auto& [name, bytes] : before) {
    // These three files hold the translated texts and are checked separately. For the others,
    // after[name] yields empty bytes if the file is missing, so losing a file that had content
    // fails too.
    if (name == eventFile || name == "game.rpg" || name == "strings.dat") continue;
    EXPECT_EQ(after[name], bytes) << name << " changed";
  }
  data::EventFile ev;
  ASSERT_EQ(data::ReadEventFile(after[eventFile], ev), data::EventReadResult::Ok);
  ASSERT_TRUE(ev.texts[slot]);
  EXPECT_EQ(*ev.texts[slot], "Welcome, $0!");
  data::ProjectFile project;
  ASSERT_TRUE(data::ReadProjectFile(after["game.rpg"], project));
  EXPECT_EQ(project.heroes[0].name.View(), "Allen");
  // The original currency name shows that the fuzzy "Gold" was not applied.
  EXPECT_EQ(platform::Cp932ToUtf8(project.currency.View()), "ゴールド");
}

TEST(GameTexts, RefusalsNameTheEntryAndWriteNothing) {
  // The first name is 27 bytes, too long for its field. The second holds an emoji, which CP932
  // cannot encode. The third has a line feed, which is what ends a text in strings.dat.
  const struct {
    const char* context;
    const char* translation;
    const char* says;
  } cases[] = {
      {"hero 0 name", "Allen the Very Brave Knight", "hero 0 name: 27 bytes"},
      {"hero 0 name", "Al\xF0\x9F\x98\x80", "no character for \"\xF0\x9F\x98\x80\""},
      {"system text 0", "two\nlines", "a line feed"},
  };
  for (const auto& c : cases) {
    TempDir t;
    texts::PoCatalogue po = DemoCatalogue();
    texts::PoEntry* e = Find(po, c.context);
    ASSERT_TRUE(e);
    e->str = c.translation;
    // The catalogue was built in memory, so the line is set by hand. The error must join it to the
    // name passed below, as "en.po:42: ".
    e->line = 42;
    texts::TranslateResult r = texts::TranslateGame(DemoGame(), po, "en.po", t.Sub("out"));
    EXPECT_FALSE(r.ok) << c.translation;
    EXPECT_NE(r.error.find("en.po:42: "), std::string::npos) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // Not even an empty folder may be left. Each case has its own TempDir, so an earlier case
    // cannot affect this check.
    EXPECT_FALSE(std::filesystem::exists(t.Sub("out")));
  }
}

TEST(GameTexts, ALineTooLongForTheMessageWindowIsAWarningWithItsLine) {
  TempDir t;
  texts::PoCatalogue po = DemoCatalogue();
  texts::PoEntry* message = FirstMessage(po);
  ASSERT_TRUE(message);
  message->line = 7;
  // Fits: a short line, with $0 at the longest name.
  message->str = "Hello, $0.";
  texts::TranslateResult fits = texts::TranslateGame(DemoGame(), po, "en.po", t.Sub("a"));
  ASSERT_TRUE(fits.ok) << fits.error;
  // Other warnings are allowed here; only one about the fit would be wrong.
  for (const std::string& w : fits.warnings)
    EXPECT_EQ(w.find("does not fit"), std::string::npos) << w;
  // Too many lines: written all the same, with a warning naming the line.
  std::string longText;
  // Twelve copies of 42 characters make 504 without a single line feed, so the line count can only
  // come from wrapping.
  for (int i = 0; i < 12; ++i) longText += "This line is far too long for the window. ";
  message->str = longText;
  texts::TranslateResult r = texts::TranslateGame(DemoGame(), po, "en.po", t.Sub("b"));
  ASSERT_TRUE(r.ok) << r.error;
  bool warned = false;
  // One single warning has to meet all three conditions; parts spread over several warnings do not
  // count.
  for (const std::string& w : r.warnings)
    warned |= w.rfind("en.po:7: ", 0) == 0 && w.find("does not fit") != std::string::npos &&
              w.find("lines") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(GameTexts, ASourceTextsFolderTranslatesTheCompiledGame) {
  TempDir t;
  // A copy of the demo source with a texts/ folder holding one catalogue.
  std::filesystem::copy(kDemoSource, t.Sub("src"), std::filesystem::copy_options::recursive);
  texts::PoCatalogue po = DemoCatalogue();
  texts::PoEntry* hero = Find(po, "hero 0 name");
  ASSERT_TRUE(hero);
  hero->str = "Allen";
  WriteFile(t.Sub("src/texts/en.po"), texts::WritePo(po, false));
  // The compile has to come first, because ApplySourceTexts changes the compiled game folder in
  // place.
  pack::CompileResult c = pack::CompileGame(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(c.ok) << c.error;
  texts::CommandResult r = texts::ApplySourceTexts(t.Sub("src"), t.Sub("game"));
  ASSERT_TRUE(r.ok) << r.error;
  data::ProjectFile project;
  ASSERT_TRUE(data::ReadProjectFile(*platform::ReadWholeFile(t.Sub("game/game.rpg")), project));
  EXPECT_EQ(project.heroes[0].name.View(), "Allen");
  // After success neither of these two siblings of the game folder may remain.
  EXPECT_FALSE(std::filesystem::exists(t.Sub("game.texts")));
  EXPECT_FALSE(std::filesystem::exists(t.Sub("game.untranslated")));
}

}  // namespace

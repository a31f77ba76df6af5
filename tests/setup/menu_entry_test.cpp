// SETUP.INI and the desktop menu files made from it, with game names that
// carry quotes, line breaks, '%', '$' and backslashes.
#include <gtest/gtest.h>

#include "SetupPageFixture.h"
#include "setup/MenuEntry.h"
#include "setup/PlayerProgram.h"

using namespace setup_test;

namespace {

// Reads an Exec value back the way a desktop does: string escapes first,
// then the quoting of arguments, then "%%".
std::vector<std::string> ReadExec(const std::string& value) {
  // The first pass undoes the string escapes of the file format. An escaped character outside the
  // list stands for itself, so two backslashes give one, and a single backslash at the very end is
  // kept.
  std::string unescaped;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      unescaped += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
    } else {
      unescaped += value[i];
    }
  }
  // The second pass splits on spaces outside quotes. `any` records that an argument has begun,
  // which `cur` alone can't tell: a pair of quotes with nothing inside still counts as one empty
  // argument, while a run of spaces adds none.
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false, any = false;
  for (size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    // This test has to come before the one for '"': inside quotes a backslash takes the next
    // character literally, so an escaped quote joins the argument instead of closing it.
    if (quoted && c == '\\' && i + 1 < unescaped.size()) {
      cur += unescaped[++i];
    } else if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else if (c == '%' && i + 1 < unescaped.size() && unescaped[i + 1] == '%') {
      cur += '%';
      ++i;
    } else {
      cur += c;
      any = true;
    }
  }
  // The last argument has no space after it to push it, so it is added here.
  if (any) args.push_back(cur);
  return args;
}

// Finds a key only at the start of a line, by searching for the line break before it. The offset
// skips that break and the '=': for "Exec" it is 4 + 2 = 6. A missing key gives "", and a value
// without a closing line break runs to the end of the text.
std::string ValueOf(const std::string& text, const std::string& key) {
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const size_t start = at + key.size() + 2;
  return text.substr(start, text.find('\n', start) - start);
}

const char* const kHostileNames[] = {
    "plain",      "with \"quotes\"", "line\nbreak",
    "100% done",  "$HOME `id`",      "back\\slash",
    "semi;colon", "tab\there",       "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0",  // ゲーム
};

// Each name is used both as the title and as a folder in the path, so the escapes of a plain value
// and the extra quoting of Exec are both put to the test.
TEST(DesktopEntry, HostileNamesGiveAValidEntryThatStartsTheRightFolder) {
  TempDir tmp;
  for (const char* name : kHostileNames) {
    const std::string folder = "/home/user/.local/share/Kivora/" + std::string(name) + "/";
    const std::string text = setup::DesktopEntryText(name, folder, "/usr/bin/kivora");
    const std::string path = tmp / setup::DesktopFileName(name, folder);
    WriteFile(path, text);
    EXPECT_EQ(DesktopFileProblems(path), "") << name << "\n" << text;
    EXPECT_EQ(ReadExec(ValueOf(text, "Exec")),
              (std::vector<std::string>{"/usr/bin/kivora", folder}))
        << name;
    // One line per key: a line break in the name never starts a new key.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << name;
  }
}

TEST(DesktopEntry, FileNameIsStablePerFolder) {
  const std::string a = setup::DesktopFileName("My Game", "/games/a/");
  EXPECT_EQ(a, setup::DesktopFileName("My Game", "/games/a/"));
  EXPECT_NE(a, setup::DesktopFileName("My Game", "/games/b/"));
  // A zero result from rfind at position 0 means "starts with". "My Game" gives "mygame": lower
  // case, without the space. What follows the second dash has to differ between /games/a/ and
  // /games/b/, as the test above demands.
  EXPECT_EQ(a.rfind("kivora-mygame-", 0), 0u);
  // A '/' that got through from the title would place the menu file in another folder.
  EXPECT_EQ(setup::DesktopFileName("\"../..\"", "/x/").find('/'), std::string::npos);
}

TEST(SetupIni, RoundTripsThroughTheConverter) {
  struct Case {
    std::string title;
    bool exactTitle;  // the format has no escapes: '","' in a title cannot come back whole
  };
  const Case cases[] = {{"GAME", true},
                        {"\x83\x51\x81\x5b\x83\x80", true},
                        {"a\"b", true},
                        {"two\r\nlines", true},
                        {"a\",\"b", false}};
  for (const Case& c : cases) {
    // The title goes into the program path and the folder as well, so quotes and line breaks have
    // to survive in all three fields. The group is CP932 bytes, which must come back unchanged.
    const setup::MenuItem item{"Kivora\xb9\xde\xb0\xd1", c.title, "/g/" + c.title + "/GAME.EXE",
                               "/g/" + c.title + "/"};
    const auto back = setup::ParseSetupIni(setup::SetupIniText(item));
    ASSERT_TRUE(back.has_value()) << c.title;
    EXPECT_EQ(back->group, item.group);
    // The folder is compared for the inexact title too: even when '","' splits the title, the
    // entry still has to point to the right place.
    EXPECT_EQ(back->folder, item.folder) << c.title;
    if (c.exactTitle) {
      EXPECT_EQ(back->title, item.title);
      EXPECT_EQ(back->program, item.program);
    }
  }
  // A group section that lists no group, and an empty text, give no item at all rather than one
  // with empty fields.
  EXPECT_FALSE(setup::ParseSetupIni("[progman.groups]\r\n").has_value());
  EXPECT_FALSE(setup::ParseSetupIni("").has_value());
}

TEST(SetupIni, ConverterWritesTheMenuFiles) {
  TempDir tmp;
  // The folder exists on disk under its UTF-8 name while SETUP.INI holds the CP932 form, so the
  // converter must translate back before the Exec line can match `folder`.
  const std::string folder =
      tmp / "games/\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0/";  // ゲーム, stored as CP932
  std::filesystem::create_directories(folder);
  const setup::MenuItem item{"Kivora\xb9\xde\xb0\xd1", "\x83\x51\x81\x5b\x83\x80",
                             platform::Utf8ToCp932(folder + "GAME.EXE"),
                             platform::Utf8ToCp932(folder)};
  WriteFile(tmp / "SETUP.INI", setup::SetupIniText(item));
  // The three folders receive the entry, the .directory file and the menu file. The last field is
  // the player command, which comes back as the first Exec argument.
  setup::MenuLocations where{tmp / "apps", tmp / "dirs", tmp / "menus", "kivora"};
  std::string entry, error;
  ASSERT_TRUE(setup::ConvertGroups(tmp / "SETUP.INI", where, &entry, &error)) << error;
  const std::string text = ReadFile(entry);
  EXPECT_EQ(ReadExec(ValueOf(text, "Exec")), (std::vector<std::string>{"kivora", folder}));
  EXPECT_EQ(ValueOf(text, "Name"), "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0");
  // The category ties the files together: the menu selects entries by it, so the entry and the
  // .menu file checked below must carry the same X-Kivora-Games.
  EXPECT_NE(ValueOf(text, "Categories").find("X-Kivora-Games"), std::string::npos);
  const std::string menu = ReadFile(tmp / "menus/kivora-games.menu");
  EXPECT_NE(menu.find("<Name>Kivoraｹﾞｰﾑ</Name>"), std::string::npos);
  EXPECT_NE(menu.find("<Category>X-Kivora-Games</Category>"), std::string::npos);
  EXPECT_EQ(DesktopFileProblems(tmp / "dirs/kivora-games.directory"), "");

  // The group list names groupX but no [groupX] section follows, so there is nothing to convert.
  // The call must fail and leave a message in `error`.
  WriteFile(tmp / "BROKEN.INI", "[progman.groups]\r\ngroupX=x\r\n");
  EXPECT_FALSE(setup::ConvertGroups(tmp / "BROKEN.INI", where, &entry, &error));
  EXPECT_FALSE(error.empty());
}

// The menu entry outlives the medium: it starts an existing player by its
// full path, the installed one beside kivora-setup first, then one on
// $PATH, then the one built in the same build tree; none gives "".
TEST(GameProgram, NamesAnExistingPlayerThatStays) {
  TempDir tmp;
  // The file is written before chmod, which needs it to exist. The execute bit is the only
  // difference between a usable player and one to be passed by.
  auto program = [&](const std::string& path, bool executable) {
    WriteFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
  };
  program(tmp / "usr/bin/kivora", true);
  program(tmp / "noexec/kivora", false);
  std::filesystem::create_directories(tmp / "dir/kivora");  // a folder, not a program
  // The players on the stick and the medium are executable, so only the `onRemovable` callback can
  // rule them out.
  program(tmp / "stick/kivora", true);
  program(tmp / "medium/kivora", true);
  program(tmp / "prefix/bin/kivora", true);
  program(tmp / "prefix/bin/kivora-setup", true);
  program(tmp / "build/game/app/kivora", true);
  std::filesystem::create_directories(tmp / "build/setup");
  std::filesystem::create_directories(tmp / "lonely");
  const std::string removable = tmp / "medium";
  const std::string stick = tmp / "stick";
  // A plain prefix test is enough here, since none of the other folders made above starts with
  // either of these two paths.
  auto onRemovable = [&](const std::string& folder) {
    return folder.rfind(removable, 0) == 0 || folder.rfind(stick, 0) == 0;
  };
  struct Case {
    const char* label;
    std::string path;
    std::string setupFolder;
    std::string expected;
  };
  const std::string usrBin = tmp / "usr/bin";
  // In the second case "bin" and "." are relative, noexec/kivora lacks the execute bit, dir/kivora
  // is a folder and "::" is an empty entry. That leaves "usr/bin/", whose trailing slash must not
  // show up doubled in the result. The setup folder there is the medium, so the player beside
  // kivora-setup is passed by as well.
  const Case cases[] = {
      {"installed beside kivora-setup, before $PATH", usrBin, tmp / "prefix/bin",
       tmp / "prefix/bin/kivora"},
      {"relative entries, programs that cannot run and folders are passed by",
       "bin:.:" + (tmp / "noexec") + ":" + (tmp / "dir") + "::" + (tmp / "usr/bin/"), removable,
       tmp / "usr/bin/kivora"},
      {"a $PATH entry on a stick goes away with it", stick + ":" + usrBin, removable,
       tmp / "usr/bin/kivora"},
      {"$PATH before the build tree", usrBin, tmp / "build/setup", tmp / "usr/bin/kivora"},
      {"the player built in the same tree", tmp / "noexec", tmp / "build/setup",
       tmp / "build/game/app/kivora"},
      {"never the one on the medium", "", removable, ""},
      {"none anywhere", tmp / "noexec", tmp / "lonely", ""},
      {"nothing known", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(setup::ChooseGameProgram(c.path, c.setupFolder, onRemovable), c.expected) << c.label;
}

}  // namespace

// The player's own file and folder dialog: what it lists, how keys, typing,
// clicks and the joystick move through it, and what it returns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Keys.h"
#include "platform/backends/FileDialogPanel.h"

namespace platform::detail {
namespace {

namespace fs = std::filesystem;
using Focus = FileDialogPanel::Focus;
using State = FileDialogPanel::State;

// A small tree:
//   root/ a.sav  B.SAV  notes.txt  .hidden.sav  セーブ.sav  saves/ (x.sav)  Zeta/  .cache/
class DialogFolder : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable array
  // and is copied into root_ only after the call. If it fails, the fatal assertion keeps the test
  // body from running.
  void SetUp() override {
    char pattern[] = "/tmp/kv-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    for (const char* f :
         {"a.sav", "B.SAV", "notes.txt", ".hidden.sav", "\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96.sav"})
      Touch(root_ + "/" + f);
    fs::create_directories(root_ + "/saves");
    fs::create_directories(root_ + "/Zeta");
    fs::create_directories(root_ + "/.cache");
    Touch(root_ + "/saves/x.sav");
  }
  // The error_code overload does not throw, so a test may remove or rename parts of the tree
  // itself without upsetting the cleanup.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // The temporary stream is closed at the end of the statement, so the file is on disk before a
  // panel lists the folder. The parent folder must exist already; otherwise no file appears and
  // nothing reports it.
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  // The slash after folder names lets one comparison of string lists check order, name and kind
  // together; the parent entry comes out as "../".
  static std::vector<std::string> Names(const FileDialogPanel& p) {
    std::vector<std::string> out;
    for (const auto& e : p.Entries()) out.push_back(e.folder ? e.name + "/" : e.name);
    return out;
  }
  static FileDialogRequest Request(bool save, bool folder, const std::string& at,
                                   const std::string& pattern = "*.sav") {
    FileDialogRequest r;
    r.save = save;
    r.folder = folder;
    r.initialFolder = at;
    r.pattern = pattern;
    return r;
  }
  // Passes one byte per Char call, which is right for ASCII only. Longer UTF-8 sequences have to
  // be decoded first, as the save name test does.
  static void Type(FileDialogPanel& p, const std::string& ascii) {
    for (char c : ascii) p.Char(static_cast<unsigned char>(c));
  }
  static Point Middle(Rect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  // Holds no trailing slash; the tests build the paths they expect by appending "/name" to it.
  std::string root_;
};

// The order is the parent, then folders, then files, with case ignored within a group: a.sav comes
// before B.SAV and saves before Zeta, where plain byte order would reverse both pairs. Names
// starting with a dot are left out, even with an empty pattern, which lets the other files
// through.
TEST_F(DialogFolder, ListsParentFoldersThenMatchingFilesIgnoringCase) {
  const std::string kSave = "\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96.sav";  // セーブ.sav
  struct Case {
    bool folderMode;
    std::string pattern;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {false, "*.sav", {"../", "saves/", "Zeta/", "a.sav", "B.SAV", kSave}},
      {false, "*.SAV", {"../", "saves/", "Zeta/", "a.sav", "B.SAV", kSave}},
      {false, "*.txt;*.sav", {"../", "saves/", "Zeta/", "a.sav", "B.SAV", "notes.txt", kSave}},
      {false, "?.sav", {"../", "saves/", "Zeta/", "a.sav", "B.SAV"}},
      // '?' is one character, even one of three bytes.
      {false, "???.sav", {"../", "saves/", "Zeta/", kSave}},
      {false, "", {"../", "saves/", "Zeta/", "a.sav", "B.SAV", "notes.txt", kSave}},
      {true, "*.sav", {"../", "saves/", "Zeta/"}},
  };
  for (const Case& c : cases) {
    // The last argument asks for files, so it is the opposite of folder mode. With it false the
    // pattern no longer matters and only folders remain.
    const std::optional<std::vector<FileDialogEntry>> listed =
        ListDialogFolder(root_, c.pattern, !c.folderMode);
    ASSERT_TRUE(listed.has_value());
    std::vector<std::string> names;
    for (const auto& e : *listed) names.push_back(e.folder ? e.name + "/" : e.name);
    EXPECT_EQ(names, c.names) << "pattern " << c.pattern << (c.folderMode ? " (folders)" : "");
  }
  // A folder that cannot be listed gives no value at all, which callers can tell apart from a list
  // that is merely empty.
  EXPECT_FALSE(ListDialogFolder(root_ + "/missing", "*", true).has_value());
  const auto top = ListDialogFolder("/", "*", false);
  ASSERT_TRUE(top.has_value());
  ASSERT_FALSE(top->empty());
  EXPECT_NE(top->front().name, "..") << "the root has no parent entry";
}

// The asked path need not be tidy or exist. Dots and a trailing slash are resolved, and the three
// missing levels of not/yet/made lead back to root_. The free function and the panel's constructor
// must agree on the answer.
TEST_F(DialogFolder, StartsInTheNearestExistingFolder) {
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::string asked;
    std::string expected;
  };
  const Case cases[] = {
      {root_, root_},
      {root_ + "/", root_},
      {root_ + "/saves/../saves/./", root_ + "/saves"},
      {root_ + "/not/yet/made", root_},  // the installer's proposed destination
      {root_ + "/a.sav", root_},         // a file: its folder
      {"", cwd},
      {"/", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExistingFolderFor(c.asked), c.expected) << c.asked;
    EXPECT_EQ(FileDialogPanel(Request(false, true, c.asked)).Folder(), c.expected) << c.asked;
  }
}

TEST_F(DialogFolder, KeysMoveTheSelectionWithinTheListAndScrollIt) {
  // With the tree's six visible entries this makes 46. Starting the numbers at 100 keeps them all
  // three digits long, so name order is also number order.
  for (int i = 0; i < 40; ++i) Touch(root_ + "/f" + std::to_string(100 + i) + ".sav");
  FileDialogPanel p(Request(false, false, root_));
  const int n = static_cast<int>(p.Entries().size());
  const int rows = p.VisibleRows();
  // The wheel check below expects row 6 at the top. The furthest the list can scroll is n - rows,
  // so that has to be at least 6, or the result would be clamped.
  ASSERT_GT(n, rows + 5);
  struct Step {
    int vk;
    int selected;
  };
  // The steps build on one another in a single panel. A page moves the selection by rows - 1,
  // keeping one row of overlap: from 1 to rows, then to 2 * rows - 1, and back from n - 1 to n -
  // rows.
  const Step steps[] = {
      {VK_UP, 0},  // stays at the top
      {VK_DOWN, 1},         {VK_NEXT, rows}, {VK_NEXT, 2 * rows - 1}, {VK_END, n - 1},
      {VK_DOWN, n - 1},  // stays at the end
      {VK_PRIOR, n - rows}, {VK_HOME, 0},    {VK_NUMPAD2, 1},         {VK_NUMPAD8, 0},
  };
  for (const Step& s : steps) {
    p.Key(s.vk);
    EXPECT_EQ(p.Selected(), s.selected) << "key " << s.vk;
    EXPECT_GE(p.Selected(), p.TopRow()) << "the selection stays in view";
    EXPECT_LT(p.Selected(), p.TopRow() + rows);
  }
  // The last key left row 0 selected and in view, so the list is at its top. Two notches down then
  // give 2 * 3 = 6, and the oversized turns stop at n - rows and at 0.
  p.Wheel(-2);
  EXPECT_EQ(p.TopRow(), 6) << "three rows a notch";
  p.Wheel(-1000);
  EXPECT_EQ(p.TopRow(), n - rows);
  p.Wheel(1000);
  EXPECT_EQ(p.TopRow(), 0);
  EXPECT_EQ(p.GetState(), State::Open);
}

TEST_F(DialogFolder, EnterOpensFoldersBackspaceGoesUpAndAFileIsChosen) {
  FileDialogPanel p(Request(false, false, root_));
  // ../ saves/ Zeta/ a.sav ...
  p.Key(VK_DOWN);
  p.Key(VK_RETURN);
  EXPECT_EQ(p.Folder(), root_ + "/saves");
  EXPECT_EQ(Names(p), (std::vector<std::string>{"../", "x.sav"}));
  // Backspace goes to the parent from wherever the selection is, with no need to select ".."
  // first.
  p.Key(VK_BACK);
  EXPECT_EQ(p.Folder(), root_);
  EXPECT_EQ(p.Entries()[static_cast<size_t>(p.Selected())].name, "saves")
      << "coming back up selects the folder we were in";
  p.Key(VK_HOME);
  p.Key(VK_RETURN);  // ".."
  EXPECT_EQ(p.Folder(), fs::path(root_).parent_path().string());
  p.Key(VK_ESCAPE);
  EXPECT_EQ(p.GetState(), State::Cancelled);
  EXPECT_FALSE(p.Result().has_value());

  // The selection starts on row 0, the parent entry, so three steps down pass saves/ and Zeta/ and
  // land on the first file.
  FileDialogPanel open(Request(false, false, root_));
  open.Key(VK_DOWN);
  open.Key(VK_DOWN);
  open.Key(VK_DOWN);  // a.sav
  open.Key(VK_RETURN);
  EXPECT_EQ(open.GetState(), State::Accepted);
  EXPECT_EQ(open.Result(), root_ + "/a.sav");
}

TEST_F(DialogFolder, ANameInRawShiftJisBytesIsListedAndChosenAsItIsOnDisk) {
  // These bytes are not valid UTF-8, as 0x83 cannot begin a character. The name must therefore
  // travel from the listing to the result byte for byte; any conversion on the way would yield a
  // path that names no file.
  const std::string raw = "\x83\x5a\x81\x5b\x83\x75.sav";  // セーブ.sav in CP932 bytes
  // The folder is emptied and made again so that the raw name is the only file, and End is sure to
  // select it.
  fs::remove_all(root_);
  fs::create_directories(root_);
  Touch(root_ + "/" + raw);
  FileDialogPanel p(Request(false, false, root_));
  ASSERT_EQ(Names(p), (std::vector<std::string>{"../", raw}));
  p.Key(VK_END);
  p.Key(VK_RETURN);
  EXPECT_EQ(p.Result(), root_ + "/" + raw);
  std::vector<uint32_t> frame;
  p.Paint(frame);  // drawn without tripping over the bytes
}

TEST_F(DialogFolder, AFolderThatCannotBeReadLeavesANoteAndTheListAsItWas) {
  // The panel has to be built before Zeta is removed, so that its list still offers a folder that
  // is gone. Enter on that entry must leave the current folder in place and the dialog open.
  FileDialogPanel p(Request(false, true, root_));
  // Gone since it was listed (a folder without read rights does the same,
  // except to root).
  fs::remove(root_ + "/Zeta");
  p.Key(VK_DOWN);
  p.Key(VK_DOWN);  // Zeta/
  p.Key(VK_RETURN);
  EXPECT_EQ(p.Folder(), root_);
  EXPECT_FALSE(p.Note().empty());
  EXPECT_EQ(p.GetState(), State::Open);
}

TEST_F(DialogFolder, FolderModeChoosesTheFolderItIsIn) {
  // OK is "choose this folder": reached with Tab (or the joystick's right).
  FileDialogPanel p(Request(false, true, root_ + "/not-made-yet"));
  // Opening on a folder not made yet falls back to root_, and folder mode hides a.sav and B.SAV
  // although the request's pattern matches them.
  EXPECT_EQ(Names(p), (std::vector<std::string>{"../", "saves/", "Zeta/"}));
  p.Key(VK_DOWN);
  p.Key(VK_RETURN);  // into saves
  // Folder mode has no name box, so Tab goes from the list straight to OK.
  p.Key(VK_TAB);
  EXPECT_EQ(p.GetFocus(), Focus::Ok);
  p.Key(VK_RIGHT);
  EXPECT_EQ(p.GetFocus(), Focus::Cancel);
  p.Key(VK_LEFT);
  // Left has brought the focus back to OK, so Enter presses the button instead of opening the
  // selected entry. The result is the folder being shown, saves, whose list holds nothing but the
  // parent entry.
  p.Key(VK_RETURN);
  EXPECT_EQ(p.GetState(), State::Accepted);
  EXPECT_EQ(p.Result(), root_ + "/saves");

  // Without a name box a letter jumps to the next entry starting with it.
  FileDialogPanel q(Request(false, true, root_));
  struct Jump {
    char typed;
    int selected;
  };
  // The rows are ../ 0, saves/ 1 and Zeta/ 2. The search ignores case and wraps, so S after z goes
  // back to 1, and a second s stays on the only match. A dot does not jump to the parent entry,
  // and q, which matches nothing, leaves the selection alone.
  for (const Jump& j : {Jump{'z', 2}, Jump{'S', 1}, Jump{'s', 1}, Jump{'.', 1}, Jump{'q', 1}}) {
    q.Char(static_cast<unsigned char>(j.typed));
    EXPECT_EQ(q.Selected(), j.selected) << j.typed;
  }
  EXPECT_EQ(q.Name(), "");
  q.Key(VK_TAB);
  q.Key(VK_TAB);
  EXPECT_EQ(q.GetFocus(), Focus::Cancel);
  q.Key(VK_SPACE);
  EXPECT_EQ(q.GetState(), State::Cancelled);
}

TEST_F(DialogFolder, SaveNamesAreTypedEditedAndGetTheDefaultExtension) {
  struct Case {
    std::string typed;
    std::vector<int> keys;  // after typing
    std::optional<std::string> result;
  };
  // An untouched suggestion is replaced whole by the first typed character and cleared whole by
  // Backspace, while End turns it into text to edit. In the gxme case Home and Right put the caret
  // after g, Delete takes the x, and a fills the gap. Backspace removes whole characters, not
  // bytes, and save01.sav9 counts as having its own extension, so nothing is added.
  const Case cases[] = {
      {"game1", {}, "game1.sav"},
      {"  game1  ", {}, "game1.sav"},  // blanks at the ends dropped
      {"game1.dat", {}, "game1.dat"},  // an extension of its own is kept
      {"gamex", {VK_BACK, '2'}, "game2.sav"},
      {"ame", {VK_HOME, 'g'}, "game.sav"},
      {"gxme", {VK_HOME, VK_RIGHT, VK_DELETE, 'a'}, "game.sav"},
      {"a/b", {}, "ab.sav"},  // no separators in a name
      {"\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96\xef\xbc\x92",
       {},
       "\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96\xef\xbc\x92.sav"},
      {"\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96x", {VK_BACK, VK_BACK}, "\xe3\x82\xbb\xe3\x83\xbc.sav"},
      {".profile", {}, std::nullopt},      // hidden names are refused
      {"", {}, "save01.sav"},              // the suggested name
      {"", {VK_BACK}, std::nullopt},       // cleared: nothing to save as
      {"", {VK_END, '9'}, "save01.sav9"},  // kept and edited
  };
  for (const Case& c : cases) {
    // A fresh panel for each case, because the first key uses up the suggestion's special state.
    FileDialogPanel p(Request(true, false, root_));
    EXPECT_EQ(p.GetFocus(), Focus::Name);
    // Characters come one code point at a time, as WM_CHAR brings them.
    for (size_t i = 0; i < c.typed.size();) {
      const auto b = static_cast<unsigned char>(c.typed[i]);
      // The lead byte tells the length of the UTF-8 sequence, and each further byte adds six bits.
      // For E3 82 BB, n is 3 and cp goes from 0x3 to 0xC2 to 0x30BB. The names in the table must
      // be complete sequences, since the following bytes are read without a check.
      const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
      for (size_t k = 1; k < n; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(c.typed[i + k]) & 0x3F);
      p.Char(cp);
      i += n;
    }
    // The table mixes characters and key codes in one list. Lower-case letters and digits go in as
    // characters, so a key code in those ranges cannot be used here; the numeric keypad's codes,
    // for one, overlap the letters.
    for (int k : c.keys) {
      if (k >= 'a' && k <= 'z')
        p.Char(static_cast<uint32_t>(k));
      else if (k >= '0' && k <= '9')
        p.Char(static_cast<uint32_t>(k));
      else
        p.Key(k);
    }
    p.Key(VK_RETURN);
    if (c.result) {
      EXPECT_EQ(p.GetState(), State::Accepted) << c.typed;
      EXPECT_EQ(p.Result(), root_ + "/" + *c.result) << c.typed;
    } else {
      EXPECT_EQ(p.GetState(), State::Open) << c.typed;
    }
  }
}

TEST_F(DialogFolder, TheSuggestedNameIsFreeInTheFolderShown) {
  Touch(root_ + "/save01.sav");
  Touch(root_ + "/save02.sav");
  struct Case {
    std::string pattern;
    std::string suggested;
  };
  // The extension comes from the first pattern in the list, so with *.txt first, save01.txt is
  // free even though save01.sav exists. A bare * gives no extension, and neither does .s?v, which
  // holds a wildcard.
  for (const Case& c : {Case{"*.sav", "save03.sav"}, Case{"*.txt;*.sav", "save01.txt"},
                        Case{"*", "save01"}, Case{"game*.s?v", "save01"}}) {
    FileDialogPanel p(Request(true, false, root_, c.pattern));
    EXPECT_EQ(p.Name(), c.suggested) << c.pattern;
    EXPECT_TRUE(p.NameIsSuggestion());
  }
  // Going into another folder suggests anew; a name of the user's stays.
  FileDialogPanel p(Request(true, false, root_));
  // Down works from the name box, where a save dialog starts: it moves the focus to the list and
  // the selection to row 1 in one press.
  p.Key(VK_DOWN);
  p.Key(VK_RETURN);  // saves/
  EXPECT_EQ(p.Name(), "save01.sav");
  p.Key(VK_TAB);
  p.Key(VK_END);  // taken as the user's own
  EXPECT_FALSE(p.NameIsSuggestion());
  // Since End made the text the user's own, Backspace takes one letter here instead of clearing
  // the whole name.
  p.Key(VK_BACK);
  EXPECT_EQ(p.Name(), "save01.sa");
  p.Key(VK_HOME);
  p.Key(VK_RETURN);  // Enter in the name box saves what it holds
  // The remaining .sa counts as an extension, so .sav is not added to it.
  EXPECT_EQ(p.Result(), root_ + "/saves/save01.sa");
}

TEST_F(DialogFolder, TheSuggestionFollowsTheHighestSaveAndLoadsStartOnTheNewest) {
  struct Case {
    std::vector<std::string> files;
    std::string suggested;
  };
  // In the second row save2.sav counts as 2 without its leading zero, while the upper-case
  // SAVE09.sav and the .txt file do not raise the number, so 03 follows.
  const Case cases[] = {
      {{"save01.sav", "save05.sav"}, "save06.sav"},  // after the highest, not in the gap
      {{"save2.sav", "SAVE09.sav", "save10.txt"}, "save03.sav"},
      {{"save999.sav"}, "save01.sav"},  // no number after 999: the first free one
  };
  for (const Case& c : cases) {
    // A folder of its own for each case keeps earlier saves from changing the highest number.
    // TearDown clears only root_, so the loop removes these itself.
    char pattern[] = "/tmp/kv-suggest-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    for (const std::string& f : c.files) Touch(std::string(pattern) + "/" + f);
    FileDialogPanel p(Request(true, false, pattern));
    EXPECT_EQ(p.Name(), c.suggested) << c.files.front();
    fs::remove_all(pattern);
  }

  // Each file row has its time and the game's line; folders have neither.
  const auto setTime = [&](const std::string& name, std::time_t t) {
    fs::last_write_time(root_ + "/" + name, fs::file_time_type::clock::now() +
                                                std::chrono::seconds(t - std::time(nullptr)));
  };
  setTime("a.sav", 1700000000);
  setTime("B.SAV", 1700000900);  // the newest
  setTime("\xe3\x82\xbb\xe3\x83\xbc\xe3\x83\x96.sav", 1600000000);
  FileDialogRequest load = Request(false, false, root_);
  load.startOnNewest = true;
  // Declared before the panel that holds the callback, so the list it writes to outlives the
  // panel.
  std::vector<std::string> described;
  load.describe = [&](const std::string& path) {
    described.push_back(path);
    return std::string("about ") + path.substr(path.rfind('/') + 1);
  };
  FileDialogPanel p(load);
  ASSERT_EQ(Names(p)[static_cast<size_t>(p.Selected())], "B.SAV");
  // Only the three files matching the pattern were described, once each and by full path; folders
  // and notes.txt were not.
  EXPECT_EQ(described.size(), 3u);
  for (int i = 0; i < static_cast<int>(p.Entries().size()); ++i) {
    const FileDialogEntry& e = p.Entries()[static_cast<size_t>(i)];
    EXPECT_EQ(p.Detail(i), e.folder ? "" : "about " + e.name) << e.name;
    EXPECT_EQ(p.When(i).empty(), e.folder) << e.name;
    if (!e.folder) {
      EXPECT_EQ(p.When(i).size(), 16u) << p.When(i);
    }
  }
  // Coming back up from a folder selects that folder, as before.
  p.Key(VK_HOME);
  // Home came first because the panel opened on B.SAV; from the top, one step down is saves/.
  p.Key(VK_DOWN);  // saves/
  p.Key(VK_RETURN);
  p.Key(VK_BACK);
  // The wish for the newest file applies when the dialog opens. Here it would pick B.SAV again and
  // lose the user's place.
  EXPECT_EQ(Names(p)[static_cast<size_t>(p.Selected())], "saves/");
  // Without the wish, the list starts on its first entry.
  FileDialogPanel plain(Request(false, false, root_));
  EXPECT_EQ(plain.Selected(), 0);
}

TEST_F(DialogFolder, SavingOverAFileAsksFirst) {
  struct Case {
    std::vector<int> answer;
    State state;
  };
  // The question starts on No, with Yes to its left, so Left then Right is back on No and Space
  // declines. Y and N answer at once, and Escape closes the question without cancelling the
  // dialog.
  const Case cases[] = {
      {{VK_RETURN}, State::Open},  // No is the default
      {{VK_LEFT, VK_RETURN}, State::Accepted},
      {{'Y'}, State::Accepted},
      {{'N'}, State::Open},
      {{VK_ESCAPE}, State::Open},
      {{VK_LEFT, VK_RIGHT, VK_SPACE}, State::Open},
  };
  for (const Case& c : cases) {
    FileDialogPanel p(Request(true, false, root_));
    p.Key(VK_DOWN);
    p.Key(VK_DOWN);
    p.Key(VK_DOWN);
    EXPECT_EQ(p.Name(), "a.sav") << "a file chosen in the list names the save";
    p.Key(VK_TAB);  // to the name box
    p.Key(VK_RETURN);
    ASSERT_TRUE(p.Question().has_value());
    EXPECT_EQ(p.GetState(), State::Open);
    for (int k : c.answer) p.Key(k);
    EXPECT_EQ(p.GetState(), c.state) << c.answer.front();
    if (c.state == State::Accepted) {
      EXPECT_EQ(p.Result(), root_ + "/a.sav");
    } else {
      EXPECT_FALSE(p.Question().has_value());
      EXPECT_EQ(p.GetFocus(), Focus::Name) << "back to the name to change it";
    }
  }
  // The question's buttons take clicks too.
  FileDialogPanel clicked(Request(true, false, root_));
  // The name becomes a.sav before the folder is checked, which is why a bare "a" runs into the
  // existing file.
  Type(clicked, "a");
  clicked.Key(VK_RETURN);
  ASSERT_TRUE(clicked.Question().has_value());
  // Yes is the first button. Its rectangle is copied because both the press and the release need
  // it, and the release answers the question.
  const Rect yes = clicked.Question()->buttons[0].rect;
  clicked.MouseDown(Middle(yes));
  clicked.MouseUp(Middle(yes));
  EXPECT_EQ(clicked.Result(), root_ + "/a.sav");

  // Typing a new name saves without a question; Enter on a listed file asks.
  FileDialogPanel fresh(Request(true, false, root_));
  Type(fresh, "new");
  fresh.Key(VK_RETURN);
  EXPECT_FALSE(fresh.Question().has_value());
  EXPECT_EQ(fresh.Result(), root_ + "/new.sav");
  FileDialogPanel listed(Request(true, false, root_));
  // Down moves the focus from the name box to the list first; End would otherwise only move the
  // caret in the name.
  listed.Key(VK_DOWN);
  listed.Key(VK_END);  // セーブ.sav
  listed.Key(VK_RETURN);
  EXPECT_TRUE(listed.Question().has_value());

  // A typed name that is a folder opens it instead.
  FileDialogPanel p(Request(true, false, root_));
  // The folder check uses the name as typed; with the extension added first, this would have saved
  // a file called saves.sav.
  Type(p, "saves");
  p.Key(VK_RETURN);
  EXPECT_EQ(p.Folder(), root_ + "/saves");
  EXPECT_EQ(p.Name(), "save01.sav") << "a fresh suggestion for the folder";
  EXPECT_EQ(p.GetState(), State::Open);
}

TEST_F(DialogFolder, MouseSelectsOpensScrollsAndPressesButtons) {
  FileDialogPanel p(Request(false, false, root_));
  // These rectangles also serve the folder panel q further down, so OK and Cancel must sit in the
  // same places in both modes.
  const auto& l = p.GetLayout();
  // Rows are 18 pixels high and start 2 below the list's top edge. The middle of row 2 is
  // therefore 2 + 36 + 9 = 47 pixels down.
  const Point row2{l.list.left + 40, l.list.top + 2 + 2 * 18 + 9};  // Zeta/
  EXPECT_EQ(p.EntryAt(row2), 2);
  EXPECT_EQ(p.EntryAt({l.list.left + 40, l.list.bottom - 4}), -1) << "below the last entry";
  EXPECT_EQ(p.EntryAt(Middle(l.scrollUp)), -1) << "the scroll bar is no row";
  p.MouseDown(row2);
  p.MouseUp(row2);
  EXPECT_EQ(p.Selected(), 2);
  EXPECT_EQ(p.Folder(), root_);
  const Point row1{row2.x, row2.y - 18};  // saves/
  p.MouseDown(row1);
  p.MouseUp(row1);
  // The double click arrives as a second press with the flag set, after an ordinary click that
  // only selected the row.
  p.MouseDown(row1, true);
  p.MouseUp(row1);
  EXPECT_EQ(p.Folder(), root_ + "/saves") << "a double click opens";
  const Point file{row1.x, l.list.top + 2 + 9};  // row 0 is "..", row 1 x.sav
  // A double click on a file accepts it on the press itself, with no release needed, unlike the
  // buttons.
  p.MouseDown({file.x, file.y + 18}, true);
  EXPECT_EQ(p.GetState(), State::Accepted);
  EXPECT_EQ(p.Result(), root_ + "/saves/x.sav");

  // A button acts when let go over it, not when the press slides off.
  FileDialogPanel q(Request(false, true, root_));
  q.MouseDown(Middle(l.cancel));
  q.MouseUp({l.cancel.left - 30, l.cancel.top - 30});
  EXPECT_EQ(q.GetState(), State::Open);
  q.MouseDown(Middle(l.ok));
  q.MouseUp(Middle(l.ok));
  EXPECT_EQ(q.GetState(), State::Accepted);
  EXPECT_EQ(q.Result(), root_);

  for (int i = 0; i < 40; ++i) Touch(root_ + "/f" + std::to_string(100 + i) + ".sav");
  FileDialogPanel s(Request(false, false, root_));
  // The scroll arrows and the track act on the press, so no release is sent between these checks.
  s.MouseDown(Middle(s.GetLayout().scrollDown));
  EXPECT_EQ(s.TopRow(), 1);
  // Near the top of a long list the thumb is high up, so a point 2 pixels above the track's end
  // lies below it. From row 1 a page of rows - 1 ends at row rows, and the up arrow then takes one
  // off.
  s.MouseDown({Middle(s.GetLayout().scrollTrack).x, s.GetLayout().scrollTrack.bottom - 2});
  EXPECT_EQ(s.TopRow(), 1 + s.VisibleRows() - 1) << "the track below the thumb pages";
  s.MouseDown(Middle(s.GetLayout().scrollUp));
  EXPECT_EQ(s.TopRow(), s.VisibleRows() - 1);
  EXPECT_EQ(s.Selected(), 0) << "scrolling leaves the selection";

  // The thumb dragged to the ends of the track, and let go.
  const Rect track = s.GetLayout().scrollTrack;
  const Rect thumb = s.Thumb();
  ASSERT_FALSE(thumb.Empty());
  // The largest top row, at which the last entry sits on the last visible line. Dragging 50 pixels
  // past either end of the track must stop at this row or at 0.
  const int most = static_cast<int>(s.Entries().size()) - s.VisibleRows();
  s.MouseDown(Middle(thumb));
  s.MouseMove({thumb.left, track.bottom + 50});
  EXPECT_EQ(s.TopRow(), most);
  EXPECT_EQ(s.Thumb().bottom, track.bottom);
  s.MouseMove({thumb.left, track.top - 50});
  EXPECT_EQ(s.TopRow(), 0);
  EXPECT_EQ(s.Thumb().top, track.top);
  s.MouseUp({thumb.left, track.top});
  s.MouseMove({thumb.left, track.bottom});
  EXPECT_EQ(s.TopRow(), 0) << "no longer dragged";
  // The saves folder has two entries, which fit without scrolling, so there is no thumb to draw or
  // drag.
  EXPECT_TRUE(FileDialogPanel(Request(false, false, root_ + "/saves")).Thumb().Empty());
}

TEST_F(DialogFolder, LayoutKeepsEveryPartInsideTheFrame) {
  for (bool save : {false, true})
    for (bool folder : {false, true}) {
      const FileDialogPanel p(Request(save, folder, root_));
      const auto& l = p.GetLayout();
      // A rectangle lies inside another exactly when intersecting the two gives it back unchanged;
      // the loop below tests the parts against the frame the same way.
      EXPECT_EQ(l.frame.Intersect({0, 0, 640, 480}), l.frame);
      for (Rect r : {l.titleBar, l.folderBox, l.list, l.scrollBar, l.ok, l.cancel, l.nameBox,
                     l.patternLabel}) {
        // Parts that a mode does not have are empty rectangles, such as the name box in the two
        // folder modes and when opening a file.
        if (r.Empty()) continue;
        EXPECT_EQ(r.Intersect(l.frame), r);
      }
      EXPECT_EQ(l.nameBox.Empty(), !(save && !folder));
      EXPECT_EQ(l.patternLabel.Empty(), folder);
      EXPECT_TRUE(l.list.Intersect(l.ok).Empty());
      EXPECT_TRUE(l.list.Intersect(l.nameBox).Empty());
      EXPECT_GE(p.VisibleRows(), 8);
      // The fill is a marker colour: a pixel that still has it after Paint was not touched.
      std::vector<uint32_t> frame(640 * 480, 0x123456);
      p.Paint(frame);
      EXPECT_EQ(frame[0], 0x123456u) << "outside the dialog the picture stays";
      EXPECT_EQ(frame[static_cast<size_t>(l.titleBar.top + 2) * 640 + l.titleBar.right - 4],
                0x000080u);
    }
}

TEST(JoystickKeys, DirectionsRepeatButtonsActOnPressAndHeldInputIsIgnored) {
  auto js = [](uint32_t x, uint32_t y, uint32_t buttons) { return JoystickState{x, y, buttons}; };
  using P = JoystickKeys::Press;
  // One reader takes all the steps, because it remembers what was held and since when; their order
  // and rising times are part of the test.
  JoystickKeys keys;
  struct Step {
    JoystickState state;
    uint32_t at;
    std::vector<P> expected;
  };
  const uint32_t mid = 32767;
  // Down is reported at 700, not again at 1000, but at 1100 once 400 have passed, and then after a
  // further 120. Sideways moves do not repeat, and true marks the Tab that goes back. At 2100 a
  // direction and a button arrive in one read and give two presses, direction first; at 2200 the
  // button is still down and gives none.
  const Step steps[] = {
      {js(mid, 0, 2), 0, {}},      // held as the dialog opened
      {js(mid, 0, 2), 500, {}},    // still held: nothing, no repeat
      {js(mid, mid, 0), 600, {}},  // let go
      {js(mid, 65535, 0), 700, {{VK_DOWN, false}}},
      {js(mid, 65535, 0), 1000, {}},  // before the repeat delay
      {js(mid, 65535, 0), 1100, {{VK_DOWN, false}}},
      {js(mid, 65535, 0), 1220, {{VK_DOWN, false}}},
      {js(0, mid, 0), 1300, {{VK_TAB, true}}},                           // left: back a part
      {js(0, mid, 0), 2000, {}},                                         // no repeat sideways
      {js(65535, mid, 8), 2100, {{VK_TAB, false}, {VK_RETURN, false}}},  // X confirms too
      {js(mid, mid, 8), 2200, {}},
      {js(mid, mid, 1), 2300, {{VK_ESCAPE, false}}},
  };
  for (const Step& s : steps) EXPECT_EQ(keys.Read(s.state, s.at), s.expected) << "at " << s.at;
}

}  // namespace
}  // namespace platform::detail

// The player's own file and folder dialog: listing, input, layout, painting.
#include "platform/backends/FileDialogPanel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/Canvas.h"
#include "platform/Cp932.h"
#include "platform/Keys.h"
#include "platform/Text.h"
#include "platform/Translation.h"
#include "platform/Window.h"
#include "platform/backends/PanelDrawing.h"

namespace platform::detail {

namespace {

namespace fs = std::filesystem;

// "ファイルを開く", "名前を付けて保存", "フォルダの選択"
constexpr char kOpenTitle[] = "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8a\x4a\x82\xad";
constexpr char kSaveTitle[] = "\x96\xbc\x91\x4f\x82\xf0\x95\x74\x82\xaf\x82\xc4\x95\xdb\x91\xb6";
constexpr char kFolderTitle[] = "\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xcc\x91\x49\x91\xf0";
constexpr char kFolderLabel[] = "\x8f\xea\x8f\x8a\x3a";                        // 場所:
constexpr char kNameLabel[] = "\x83\x74\x83\x40\x83\x43\x83\x8b\x96\xbc\x3a";  // ファイル名:
constexpr char kPatternLabel[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xcc\x8e\xed\x97\xde\x3a";  // ファイルの種類:
constexpr char kOpenButton[] = "\x8a\x4a\x82\xad";                   // 開く
constexpr char kSaveButton[] = "\x95\xdb\x91\xb6";                   // 保存
constexpr char kCancelButton[] = "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b";  // キャンセル
// "このフォルダは開けません。"
constexpr char kCannotOpen[] =
    "\x82\xb1\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xcd\x8a\x4a\x82\xaf\x82\xdc\x82\xb9"
    "\x82\xf1\x81\x42";
// "この名前は使えません。"
constexpr char kBadName[] =
    "\x82\xb1\x82\xcc\x96\xbc\x91\x4f\x82\xcd\x8e\x67\x82\xa6\x82\xdc\x82\xb9\x82\xf1\x81\x42";
// "は既に存在します。" and "上書きしますか?"
constexpr char kExists[] =
    "\x82\xcd\x8a\xf9\x82\xc9\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb7\x81\x42";
constexpr char kOverwrite[] = "\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x3f";

constexpr int kWidth = 480;
constexpr int kHeight = 380;
constexpr int kMargin = 12;
// Holds the 14 pixel high icon with 2 pixels above and below it.
constexpr int kRowHeight = 18;
constexpr int kBoxHeight = 22;
constexpr int kLineHeight = 18;
// Also the height of the two arrow buttons, which makes them square.
constexpr int kScrollWidth = 16;
constexpr int kWheelRows = 3;
// Counted in UTF-8 bytes, not characters: 85 kana of three bytes each fill it.
constexpr size_t kMaxNameBytes = 255;
constexpr int kNameColumn = 120;  // the name's share of a row that has facts

// One font serves measuring and drawing, made at first use and kept. FitRight and FitPathLeft rely
// on the widths they measure being the ones drawn.
const Font& TextFont() {
  static std::shared_ptr<Font> font = Font::Create(FontSpec{-12, 400, ""});
  return *font;
}

// Touches A to Z alone, so the bytes of multi-byte UTF-8 characters pass through unchanged and
// names can be compared byte by byte.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Byte length of the UTF-8 character at pos (1 for a stray byte).
size_t Utf8Length(std::string_view s, size_t pos) {
  // pos must lie inside s. The lead byte gives the wanted length, cut to what is left of s, and a
  // missing continuation byte ends the character early: E3 81 followed by 'a' counts as 2. Damaged
  // names therefore still advance without swallowing the next character.
  const auto c = static_cast<unsigned char>(s[pos]);
  size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  n = std::min(n, s.size() - pos);
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[pos + k]) & 0xC0) != 0x80) return k;
  return n;
}

// Steps back over continuation bytes (10xxxxxx) to a lead byte: from the end of E3 81 82 it passes
// 82 and 81 and stops at E3.
size_t PreviousUtf8Start(std::string_view s, size_t pos) {
  if (pos == 0) return 0;
  size_t p = pos - 1;
  while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) --p;
  return p;
}

// '*' and '?' over the characters of a UTF-8 name, ASCII case ignored.
bool MatchOne(std::string_view pattern, std::string_view name) {
  // Taken as the bare star, so names without a dot match too.
  if (pattern == "*.*") pattern = "*";
  size_t p = 0, n = 0;
  // The latest star: the pattern position after it, and the name position up to which it has been
  // stretched. Going back to that one star is enough, so no recursion is needed.
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += Utf8Length(name, n);
    } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the star swallows one more character and the rest is tried again. With "a*c"
      // on "abcc" the star first takes nothing, then "b", then "bc", and the last c matches.
      p = starP;
      starN += Utf8Length(name, starN);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up; once trailing stars are skipped, nothing of the pattern may be left.
  return p == pattern.size();
}

bool MatchesPattern(std::string_view patterns, std::string_view name) {
  // No pattern takes any name, but a pattern of nothing but separators and blanks takes none,
  // since empty pieces are skipped.
  if (patterns.empty()) return true;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string_view::npos) end = patterns.size();
    std::string_view one = patterns.substr(start, end - start);
    while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
    while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
    if (!one.empty() && MatchOne(one, name)) return true;
    // After the last piece this is size + 1, which ends the loop.
    start = end + 1;
  }
  return false;
}

// Letter case is ignored first, then a shorter name goes before a longer one it begins, and exact
// bytes settle the rest, so Save and save keep a fixed order however the folder is read. Digits
// compare as characters: save10 comes before save2.
bool NameLess(const FileDialogEntry& a, const FileDialogEntry& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = AsciiLower(a.name[i]), y = AsciiLower(b.name[i]);
    // Compared unsigned, so that bytes from 0x80 up sort after ASCII even where char is signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

std::string Join(const std::string& folder, const std::string& name) {
  // The root already ends in a slash: "/" and "a" give "/a", not "//a".
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The root is its own parent, where the climbing loops stop; "/a" gives "/" and "/a/b" gives "/a".
// Expects a path without a trailing slash, as CleanAbsolute makes it.
std::string Parent(const std::string& folder) {
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return folder.substr(0, slash);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // Fails when the folder was removed or its path does not fit the buffer; the root stands in
  // then.
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

// "/a/./b//c/../d" -> "/a/b/d"; never above the root.
std::string CleanAbsolute(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "..") {
      // A purely textual step: in "/a/link/.." the link is dropped without asking where it points.
      // With no parts left, ".." does nothing.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool IsFolder(const std::string& path) {
  // The error_code form reports failure without throwing; a path that cannot be examined counts as
  // no folder.
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool Exists(const std::string& path) {
  // Follows links, so a link to nothing counts as missing, and so does a path that cannot be
  // examined.
  std::error_code ec;
  return fs::exists(path, ec);
}

// ---- painting helpers -----------------------------------------------------------

// The sunken well of an edit box or a list.
void Sunken(Canvas& c, Rect r, Rgb fill) {
  // The two rings take 2 pixels on each side, which is why the list's rows and the name box's clip
  // start 2 pixels in.
  c.FillRgb(r, fill);
  Ring(c, r, GetSysColor(SysColor::ButtonShadow), GetSysColor(SysColor::ButtonHighlight));
  Ring(c, Inset(r, 1), GetSysColor(SysColor::WindowFrame), GetSysColor(SysColor::ButtonFace));
}

// A small triangle pointing up or down, for the scroll arrows.
void Arrow(Canvas& c, Rect r, bool up) {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    // The rows are 1, 3, 5 and 7 pixels wide from the tip on. Both directions cover cy - 2 to cy +
    // 1 and differ in the end where the tip lies.
    const int y = up ? cy - 2 + i : cy + 1 - i;
    c.FillRgb({cx - i, y, cx + i + 1, y + 1}, {0, 0, 0});
  }
}

// A manila folder, or a page with a turned corner, 16x14 at (x, y).
void EntryIcon(Canvas& c, int x, int y, bool folder) {
  const Rgb ink{0, 0, 0};
  if (folder) {
    const Rgb body{255, 224, 96};
    c.FillRgb({x + 1, y + 1, x + 7, y + 3}, body);
    Ring(c, {x, y, x + 8, y + 3}, ink, ink);
    c.FillRgb({x, y + 3, x + 16, y + 14}, body);
    Ring(c, {x, y + 3, x + 16, y + 14}, ink, ink);
  } else {
    c.FillRgb({x + 2, y, x + 14, y + 14}, {255, 255, 255});
    Ring(c, {x + 2, y, x + 14, y + 14}, ink, ink);
    for (int i = 0; i < 4; ++i)
      c.FillRgb({x + 5, y + 4 + 2 * i, x + 11, y + 5 + 2 * i}, {96, 96, 96});
  }
}

// The head of a long text, shown as "head..." so that it fits.
std::string FitRight(const std::string& cp932, int width) {
  if (TextFont().MeasureWidth(cp932) <= width) return cp932;
  std::string shown;
  size_t pos = 0;
  while (pos < cp932.size()) {
    // Whole characters are added, so a two-byte one is not split; at least one byte per turn keeps
    // the loop moving on damaged text.
    const size_t n = std::max<size_t>(1, Cp932CharLength(cp932, pos));
    if (TextFont().MeasureWidth(cp932.substr(0, pos + n) + "...") > width) break;
    pos += n;
  }
  // Where not one character fits, the dots stand alone.
  return cp932.substr(0, pos) + "...";
}

// The tail of a long path, shown as "...tail" so that it fits.
std::string FitPathLeft(const std::string& cp932, int width) {
  if (TextFont().MeasureWidth(cp932) <= width) return cp932;
  size_t pos = 0;
  while (pos < cp932.size()) {
    // Drops characters from the front until the rest fits behind the dots, so the innermost folder
    // names stay readable.
    pos += std::max<size_t>(1, Cp932CharLength(cp932, pos));
    std::string shown = "..." + cp932.substr(pos);
    if (TextFont().MeasureWidth(shown) <= width) return shown;
  }
  return "...";
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Length by the top bits of the lead byte; 0 marks a byte that cannot start a character. The
    // Shift-JIS pair 83 74 fails here, as 83 is a continuation byte in UTF-8.
    const size_t n = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
    // Utf8Length stops at a missing continuation byte, so a smaller count than the lead byte
    // promises means a broken character.
    if (n == 0 || Utf8Length(s, i) != n) return false;
    i += n;
  }
  return true;
}

// A label's text for a file system name, shown as it is: UTF-8 names in our
// code page ('?' for characters it lacks); a name that is no UTF-8 but
// Shift-JIS (unpacked from an old archive as raw bytes) as those bytes.
std::string Shown(const std::string& name) {
  // For display alone: entries_ and name_ keep the file system's own bytes, from which paths are
  // built.
  if (!IsUtf8(name) && Cp932ToUtf8Strict(name)) return name;
  return Utf8ToCp932(name);
}

}  // namespace

// ---- listing --------------------------------------------------------------------

std::optional<std::vector<FileDialogEntry>> ListDialogFolder(const std::string& folder,
                                                             std::string_view pattern,
                                                             bool withFiles) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // No value means that the folder cannot be read; an empty folder that can be read still gives a
  // list, with at most ".." in it.
  if (ec) return std::nullopt;
  std::vector<FileDialogEntry> folders, files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // A failure part way through keeps the entries read so far.
    if (ec) break;
    std::string name = it->path().filename().string();
    // Hidden names are left out; AcceptName refuses a leading dot as well.
    if (name.empty() || name[0] == '.') continue;
    std::error_code statError;
    // Links count as what they point at; a broken one is left out.
    const fs::file_status st = fs::status(it->path(), statError);
    if (statError) continue;
    if (fs::is_directory(st)) {
      // Folders are listed whatever the pattern. Sockets, devices and the like fit neither branch
      // and are left out.
      folders.push_back({std::move(name), true});
    } else if (withFiles && fs::is_regular_file(st) && MatchesPattern(pattern, name)) {
      files.push_back({std::move(name), false});
    }
  }
  std::sort(folders.begin(), folders.end(), NameLess);
  std::sort(files.begin(), files.end(), NameLess);
  std::vector<FileDialogEntry> out;
  // The root has no way up. Cleaning first lets "//" or "/." count as the root as well.
  if (CleanAbsolute(folder) != "/") out.push_back({"..", true});
  out.insert(out.end(), folders.begin(), folders.end());
  out.insert(out.end(), files.begin(), files.end());
  return out;
}

// Climbs from the wanted path to the nearest folder that exists: "/a/gone/deep" becomes "/a" when
// just that is left. An empty or relative path starts from the current directory. Parent reaches
// "/" in the end, so the loop stops.
std::string ExistingFolderFor(const std::string& path) {
  std::string p = path.empty()     ? CurrentDirectory()
                  : path[0] == '/' ? path
                                   : Join(CurrentDirectory(), path);
  p = CleanAbsolute(p);
  while (p != "/" && !IsFolder(p)) p = Parent(p);
  return p;
}

// ---- joystick -------------------------------------------------------------------

std::vector<JoystickKeys::Press> JoystickKeys::Read(const JoystickState& state, uint32_t now) {
  // The limits lie symmetric in 0 to 65535 (16384 + 49151 = 65535), so the middle half of an axis
  // counts as centred. The vertical axis is tested first: a diagonal is up or down.
  constexpr uint32_t kLow = 16384, kHigh = 49151;
  int direction = 0;
  if (state.y < kLow)
    direction = VK_UP;
  else if (state.y > kHigh)
    direction = VK_DOWN;
  else if (state.x < kLow)
    direction = VK_LEFT;
  else if (state.x > kHigh)
    direction = VK_RIGHT;
  // Buttons 2 and 4 confirm, 1 and 3 cancel, as in the game.
  const bool confirm = (state.buttons & 0xAu) != 0;
  const bool cancel = (state.buttons & 0x5u) != 0;

  std::vector<Press> out;
  if (first_) {
    // Whatever is held as the dialog opens belongs to the game.
    first_ = false;
    direction_ = direction;
    // UINT32_MAX stands for no repeat: a direction held since before the opening gives nothing
    // until it changes.
    nextRepeat_ = UINT32_MAX;
    confirm_ = confirm;
    cancel_ = cancel;
    return out;
  }
  // Left and right become Tab with and without Shift, so a controller can walk through the parts
  // of a panel; up and down stay arrow keys.
  auto press = [&](int vk) {
    if (vk == VK_LEFT)
      out.push_back({VK_TAB, true});
    else if (vk == VK_RIGHT)
      out.push_back({VK_TAB, false});
    else
      out.push_back({vk, false});
  };
  if (direction != direction_) {
    direction_ = direction;
    if (direction != 0) press(direction);
    // Set at a release too, which also does away with the UINT32_MAX of the first call.
    nextRepeat_ = now + kRepeatDelayMs;
  } else if ((direction == VK_UP || direction == VK_DOWN) && nextRepeat_ != UINT32_MAX &&
             static_cast<int32_t>(now - nextRepeat_) >= 0) {
    // The signed difference survives the clock's wrap: with the repeat due at 5 and now at
    // 0xFFFFFFF0 it is -21, so not yet due. Left and right do not repeat.
    press(direction);
    nextRepeat_ = now + kRepeatMs;
  }
  // Acts on the change from up to down, so a held button confirms once.
  if (confirm && !confirm_) out.push_back({VK_RETURN, false});
  if (cancel && !cancel_) out.push_back({VK_ESCAPE, false});
  confirm_ = confirm;
  cancel_ = cancel;
  return out;
}

// ---- the panel ------------------------------------------------------------------

FileDialogPanel::FileDialogPanel(const FileDialogRequest& request) : request_(request) {
  // The panel's own texts come in the player's language; a title the game
  // gives is its own to translate.
  title_ = !request.title.empty() ? request.title
           : request.folder       ? Tr(kFolderTitle)
           : request.save         ? Tr(kSaveTitle)
                                  : Tr(kOpenTitle);
  // Must come before Enter, which scrolls to the selection and needs the height of the list for
  // that.
  LayOut();
  std::string start = ExistingFolderFor(request.initialFolder);
  // A folder that exists but cannot be read: go up until one can be.
  while (!Enter(start) && start != "/") start = Parent(start);
  // Not even the root could be read: the panel opens on it with an empty list.
  if (folder_.empty()) folder_ = "/";
  if (request_.folder) focus_ = Focus::List;
  // folder outranks save, here and in the tests below: a request for a folder has no name box even
  // with save set.
  if (request_.save && !request_.folder) focus_ = Focus::Name;
  // Failed tries on the way up left a note that no longer fits.
  note_.clear();
}

// Places the parts in display coordinates, the ones mouse points are compared with; Paint shifts
// them to its own canvas. y grows down from the title while bottom climbs up from the buttons, and
// the list gets the whole rows that fit between.
void FileDialogPanel::LayOut() {
  Layout& l = layout_;
  const int left = (kDisplayWidth - kWidth) / 2, top = (kDisplayHeight - kHeight) / 2;
  l.frame = Rect::FromSize(left, top, kWidth, kHeight);
  l.titleBar = {left + 3, top + 3, left + kWidth - 3, top + 3 + kPanelTitleHeight};
  const int inLeft = left + 3 + kMargin, inRight = left + kWidth - 3 - kMargin;
  const int labelWidth = 84;
  int y = l.titleBar.bottom + 10;
  l.folderLabel = {inLeft, y, inLeft + labelWidth, y + kBoxHeight};
  l.folderBox = {inLeft + labelWidth, y, inRight, y + kBoxHeight};
  y += kBoxHeight + 8;

  // From the bottom up: buttons, the note, the pattern and the name.
  const int buttonTop = l.frame.bottom - 3 - kMargin - kPanelButtonHeight;
  l.cancel = {inRight - kPanelButtonWidth, buttonTop, inRight, buttonTop + kPanelButtonHeight};
  l.ok = l.cancel.Offset(-(kPanelButtonWidth + 8), 0);
  l.note = {inLeft, buttonTop, l.ok.left - 8, buttonTop + kPanelButtonHeight};
  int bottom = buttonTop - 8;
  // Empty rectangles mark parts that this kind of dialog lacks, and callers test Empty() for that.
  l.patternLabel = {};
  l.nameLabel = l.nameBox = {};
  if (!request_.folder) {
    l.patternLabel = {inLeft, bottom - kLineHeight, inRight, bottom};
    bottom -= kLineHeight + 4;
  }
  if (request_.save && !request_.folder) {
    l.nameLabel = {inLeft, bottom - kBoxHeight, inLeft + labelWidth, bottom};
    l.nameBox = {inLeft + labelWidth, bottom - kBoxHeight, inRight, bottom};
    bottom -= kBoxHeight + 6;
  }
  // The 4 is the list's border, 2 pixels above and 2 below. With 200 pixels free, (200 - 4) / 18
  // gives 10 rows and a list 184 high, so no row is cut.
  const int rows = std::max(1, (bottom - y - 4) / kRowHeight);
  l.list = {inLeft, y, inRight, y + rows * kRowHeight + 4};
  l.scrollBar = {l.list.right - 2 - kScrollWidth, l.list.top + 2, l.list.right - 2,
                 l.list.bottom - 2};
  l.scrollUp = {l.scrollBar.left, l.scrollBar.top, l.scrollBar.right,
                l.scrollBar.top + kScrollWidth};
  l.scrollDown = {l.scrollBar.left, l.scrollBar.bottom - kScrollWidth, l.scrollBar.right,
                  l.scrollBar.bottom};
  l.scrollTrack = {l.scrollBar.left, l.scrollUp.bottom, l.scrollBar.right, l.scrollDown.top};
  l.scrollThumb = {};
}

int FileDialogPanel::VisibleRows() const {
  // Undoes the sum in LayOut: (184 - 4) / 18 is 10 again.
  return std::max(1, (layout_.list.Height() - 4) / kRowHeight);
}

int FileDialogPanel::EntryAt(Point p) const {
  const Layout& l = layout_;
  // Leaves out the border and the column of the scroll bar, so that a click there selects nothing.
  const Rect rows{l.list.left + 2, l.list.top + 2, l.scrollBar.left, l.list.bottom - 2};
  if (!rows.Contains(p)) return -1;
  const int index = top_ + (p.y - rows.top) / kRowHeight;
  return index < static_cast<int>(entries_.size()) ? index : -1;
}

bool FileDialogPanel::Enter(const std::string& folder) {
  // The listing is made before any state changes, so an unreadable folder leaves a note and the
  // panel stays where it was. On success the folder, entries, facts, selection and scroll position
  // are replaced together.
  std::optional<std::vector<FileDialogEntry>> listed =
      ListDialogFolder(folder, request_.pattern, !request_.folder);
  if (!listed) {
    note_ = Tr(kCannotOpen);
    return false;
  }
  const std::string from = folder_;
  // folder may be folder_ itself, as Refresh passes it; the cleaned path is built before the
  // assignment.
  folder_ = CleanAbsolute(folder);
  entries_ = std::move(*listed);
  // facts_ runs parallel to entries_, index for index, so both must change together. Folders keep
  // empty facts.
  facts_.assign(entries_.size(), {});
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].folder) continue;
    const std::string path = Join(folder_, entries_[i].name);
    FileFacts& f = facts_[i];
    struct stat st {};
    // If the file cannot be examined, its time text stays empty and the entry is still listed.
    if (stat(path.c_str(), &st) == 0) {
      f.modified = static_cast<int64_t>(st.st_mtime);
      const std::time_t t = st.st_mtime;
      std::tm local{};
      char text[32] = "";
      if (localtime_r(&t, &local) != nullptr)
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
      f.when = text;
    }
    // Runs for each file at each listing, a Refresh included, so a slow describe holds up the
    // opening of a big folder.
    if (request_.describe) f.detail = request_.describe(path);
  }
  note_.clear();
  top_ = 0;
  selected_ = entries_.empty() ? -1 : 0;
  // Coming up from a sub-folder: that folder is selected.
  bool fromChild = false;
  // Parent("/") is "/", so without the last test refreshing the root would pass for coming up from
  // a child.
  if (!from.empty() && Parent(from) == folder_ && from != folder_) {
    const std::string child = from.substr(from.rfind('/') + 1);
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].folder && entries_[i].name == child) {
        selected_ = static_cast<int>(i);
        fromChild = true;
      }
  }
  // A load starts on the game saved last, not on "..".
  if (request_.startOnNewest && !fromChild) {
    // Strictly newer wins, so among equal times the first in list order is taken. In a folder
    // without files the selection made above stands.
    int64_t newest = -1;
    for (size_t i = 0; i < entries_.size(); ++i)
      if (!entries_[i].folder && facts_[i].modified > newest) {
        newest = facts_[i].modified;
        selected_ = static_cast<int>(i);
      }
  }
  // Aims for the middle of the list; ScrollTo limits the result near the ends.
  ScrollTo(selected_ - VisibleRows() / 2);
  // A name typed or picked outlives a change of folder, while a suggestion is made afresh, as it
  // was checked against the old folder. Suggest reads folder_ and entries_, so both must be set by
  // now.
  if (request_.save && !request_.folder && (suggested_ || name_.empty())) Suggest();
  return true;
}

const std::string& FileDialogPanel::When(int index) const {
  // Gives the returned reference something lasting to point at when the index is out of range.
  static const std::string none;
  return index >= 0 && index < static_cast<int>(facts_.size()) ? facts_[index].when : none;
}

const std::string& FileDialogPanel::Detail(int index) const {
  static const std::string none;
  return index >= 0 && index < static_cast<int>(facts_.size()) ? facts_[index].detail : none;
}

void FileDialogPanel::Suggest() {
  // A name that is free here, so that a controller alone can save: the
  // "saveNN" after the highest one of the folder, with the pattern's
  // extension, so that saves follow each other in the list; the first free
  // one once they reach 999. Typing replaces it.
  const std::string ext = DefaultExtension();
  int highest = 0;
  for (const FileDialogEntry& e : entries_) {
    if (e.folder || e.name.size() < 5 || e.name.compare(0, 4, "save") != 0) continue;
    // Reads at most three digits, which keeps stoi in range. "save07.sav" counts as 7 and leads to
    // save08.sav; "save1000.sav" leaves "0.sav" as its rest and does not count.
    size_t digits = 4;
    while (digits < e.name.size() && digits < 7 && e.name[digits] >= '0' && e.name[digits] <= '9')
      ++digits;
    if (digits == 4) continue;
    const std::string rest = e.name.substr(digits);
    if (rest != (ext.empty() ? "" : "." + ext)) continue;
    highest = std::max(highest, std::stoi(e.name.substr(4, digits - 4)));
  }
  for (int n = highest + 1; n <= 999; ++n) {
    // At least two digits, so that save09 sorts before save10 in NameLess.
    std::string name = std::string("save") + (n < 10 ? "0" : "") + std::to_string(n);
    if (!ext.empty()) name += "." + ext;
    // The disk is asked as well, because the count above passes over folders: one called
    // save08.sav moves the suggestion on to save09.sav.
    if (!Exists(Join(folder_, name))) {
      name_ = name;
      caret_ = name_.size();
      suggested_ = true;
      return;
    }
  }
  // Looks for the first gap: with save999 present and save01 gone, save01 is suggested.
  for (int n = 1; n <= 999; ++n) {
    std::string name = std::string("save") + (n < 10 ? "0" : "") + std::to_string(n);
    if (!ext.empty()) name += "." + ext;
    if (!Exists(Join(folder_, name))) {
      name_ = name;
      caret_ = name_.size();
      suggested_ = true;
      return;
    }
  }
  // With all 999 names taken the box is left empty for typing.
  name_.clear();
  caret_ = 0;
  suggested_ = false;
}

void FileDialogPanel::Refresh() {
  // Enter chooses its own selection and scroll position, so the old ones are kept by name and by
  // row and put back afterwards. If the entry is gone, Enter's choice stays.
  const std::string keep = selected_ >= 0 && selected_ < static_cast<int>(entries_.size())
                               ? entries_[selected_].name
                               : std::string();
  const int oldTop = top_;
  if (!Enter(folder_)) return;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == keep) selected_ = static_cast<int>(i);
  ScrollTo(oldTop);
  // The old scroll position may not show the selection any more; this adds the least scrolling
  // that does.
  if (selected_ < top_) ScrollTo(selected_);
  if (selected_ >= top_ + VisibleRows()) ScrollTo(selected_ - VisibleRows() + 1);
}

void FileDialogPanel::ScrollTo(int top) {
  // Callers may pass values out of range. With 30 entries and 10 visible rows the highest top row
  // is 20; when the whole list fits it is 0.
  const int most = std::max(0, static_cast<int>(entries_.size()) - VisibleRows());
  top_ = std::clamp(top, 0, most);
}

void FileDialogPanel::Select(int index) {
  if (entries_.empty()) {
    selected_ = -1;
    return;
  }
  // Clamped, so arrow keys stop at the ends and a long page step lands on the first or last entry.
  selected_ = std::clamp(index, 0, static_cast<int>(entries_.size()) - 1);
  if (selected_ < top_) ScrollTo(selected_);
  if (selected_ >= top_ + VisibleRows()) ScrollTo(selected_ - VisibleRows() + 1);
  const FileDialogEntry& e = entries_[static_cast<size_t>(selected_)];
  // Picking a file while saving copies its name into the box as real text, no longer a suggestion.
  // Enter sets selected_ directly, so opening a folder does not overwrite the name.
  if (request_.save && !request_.folder && !e.folder) {
    name_ = e.name;
    caret_ = name_.size();
    suggested_ = false;
  }
}

// The state becomes Accepted here alone, so a question about an existing file has to be put before
// the call.
void FileDialogPanel::Finish(const std::string& path) {
  result_ = path;
  state_ = State::Accepted;
  question_.reset();
}

void FileDialogPanel::Activate() {
  if (selected_ < 0 || selected_ >= static_cast<int>(entries_.size())) {
    // Nothing is selected, as in an empty root; a request for a folder can still take the folder
    // itself.
    if (request_.folder) Finish(folder_);
    return;
  }
  // A copy, since entering a folder replaces entries_.
  const FileDialogEntry e = entries_[static_cast<size_t>(selected_)];
  // Holds for a folder request too: activating an entry goes into it, while the OK button takes
  // the folder now shown.
  if (e.folder) {
    const std::string target = e.name == ".." ? Parent(folder_) : Join(folder_, e.name);
    Enter(target);  // an unreadable folder leaves a note and the list as it was
    return;
  }
  if (request_.save) {
    name_ = e.name;
    caret_ = name_.size();
    AcceptName();
    return;
  }
  // Open: the file must still be there.
  const std::string path = Join(folder_, e.name);
  // A file that went away since the listing leads to a fresh list, and the dialog stays open.
  if (Exists(path))
    Finish(path);
  else
    Refresh();
}

void FileDialogPanel::TypePath(const std::string& path) {
  if (state_ != State::Open || path.empty()) return;
  const std::string folder = Parent(path);
  if (IsFolder(folder)) Enter(folder);
  // Held for the next Accept, which uses it in place of the selection or the name box. The list
  // has moved to its folder if that exists.
  typedPath_ = path;
  note_.clear();
}

void FileDialogPanel::Accept() {
  if (typedPath_) {
    // Copied before the reset, which destroys the stored string. The path serves one Accept.
    const std::string path = *typedPath_;
    typedPath_.reset();
    if (request_.save && !request_.folder && Exists(path) && !IsFolder(path)) {
      pendingPath_ = path;
      question_ = LayoutMessageBox(
          Shown(path.substr(path.rfind('/') + 1)) + Tr(kExists) + "\n" + Tr(kOverwrite), title_,
          MB_YESNO | MB_ICONEXCLAMATION);
      // Button 1 is No, as in AcceptName.
      question_->focus = 1;
      return;
    }
    Finish(path);
    return;
  }
  if (request_.folder) {
    Finish(folder_);
  } else if (request_.save) {
    AcceptName();
  } else {
    Activate();
  }
}

std::string FileDialogPanel::DefaultExtension() const {
  // "*.sav" gives "sav"; patterns with more wildcards give none.
  std::string_view first = request_.pattern;
  // The first pattern decides: "*.sav;*.dat" gives "sav".
  first = first.substr(0, first.find(';'));
  if (first.size() < 3 || first.substr(0, 2) != "*.") return {};
  std::string_view ext = first.substr(2);
  // "*.*" leaves "*" and "*.tar.gz" leaves "tar.gz"; neither gives an extension.
  if (ext.find_first_of("*?./") != std::string_view::npos) return {};
  return std::string(ext);
}

// The name is trimmed, then tried in turn as the way up, as a refused name and as a folder to
// enter; after that it gets its extension and is checked against existing files. A name that
// passes all this reaches Finish.
void FileDialogPanel::AcceptName() {
  std::string name = name_;
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  // Tested before the rule on leading dots below, which would refuse it. The box is emptied first
  // so that Enter can suggest a name for the upper folder.
  if (name == "..") {
    name_.clear();
    caret_ = 0;
    Enter(Parent(folder_));
    return;
  }
  // A name is one file of this folder: no separators, nothing hidden.
  if (name == "." || name[0] == '.' || name.find('/') != std::string::npos) {
    note_ = Tr(kBadName);
    return;
  }
  std::string path = Join(folder_, name);
  if (IsFolder(path)) {
    // The name box is emptied for the folder's own suggestion, unless the
    // folder cannot be opened.
    const std::string typed = name_;
    name_.clear();
    caret_ = 0;
    if (!Enter(path)) {
      name_ = typed;
      caret_ = name_.size();
    }
    return;
  }
  const std::string ext = DefaultExtension();
  // Under "*.sav" the name "one" becomes "one.sav", while "one.txt" keeps its own ending.
  if (!ext.empty() && name.find('.') == std::string::npos) {
    name += "." + ext;
    path = Join(folder_, name);
    // The longer name is a new path, so the folder test is needed again.
    if (IsFolder(path)) {
      note_ = Tr(kBadName);
      return;
    }
  }
  if (Exists(path)) {
    // An existing file is only replaced when the user says so.
    pendingPath_ = path;
    // Finish has to wait for AnswerQuestion; until then question_ takes the keys and the mouse.
    question_ = LayoutMessageBox(Shown(name) + Tr(kExists) + "\n" + Tr(kOverwrite), title_,
                                 MB_YESNO | MB_ICONEXCLAMATION);
    // No is the default: a second press of Enter must not cost the old file.
    question_->focus = 1;
    return;
  }
  Finish(path);
}

// Yes accepts the path stored when the question was put. Any other answer returns to the name box
// with the dialog open and the name kept for editing.
void FileDialogPanel::AnswerQuestion(int id) {
  if (id == IDYES) {
    Finish(pendingPath_);
    return;
  }
  question_.reset();
  questionPressedIndex_ = -1;
  focus_ = Focus::Name;
}

void FileDialogPanel::CycleFocus(bool backwards) {
  std::vector<Focus> order{Focus::List};
  if (request_.save && !request_.folder) order.push_back(Focus::Name);
  order.push_back(Focus::Ok);
  order.push_back(Focus::Cancel);
  const auto it = std::find(order.begin(), order.end(), focus_);
  const int n = static_cast<int>(order.size());
  const int at = it == order.end() ? 0 : static_cast<int>(it - order.begin());
  // Stepping back adds n - 1, so the index does not go negative: with four parts, Shift+Tab on the
  // first gives (0 + 3) % 4 = 3, the Cancel button.
  focus_ = order[static_cast<size_t>((at + (backwards ? n - 1 : 1)) % n)];
}

void FileDialogPanel::Key(int vk, bool shift) {
  // A batch of controller presses may go on after one of them closed the dialog; the rest must do
  // nothing.
  if (state_ != State::Open) return;
  // While the question is up it takes the keys, and the panel behind it sees none of them.
  if (question_) {
    MessageBoxPanel& q = *question_;
    const int n = static_cast<int>(q.buttons.size());
    if (vk == VK_RETURN || vk == VK_SPACE) {
      AnswerQuestion(q.buttons[static_cast<size_t>(q.focus)].id);
    } else if (vk == VK_ESCAPE) {
      AnswerQuestion(q.buttons[static_cast<size_t>(q.escapeIndex)].id);
    } else if (vk == VK_LEFT || vk == VK_UP || (vk == VK_TAB && shift)) {
      q.focus = (q.focus + n - 1) % n;
    } else if (vk == VK_RIGHT || vk == VK_DOWN || vk == VK_TAB) {
      q.focus = (q.focus + 1) % n;
    } else {
      for (const auto& b : q.buttons)
        if (b.mnemonic != 0 && vk == b.mnemonic) {
          // The answer destroys question_ and with it the buttons being walked over, so the loop
          // must stop here.
          AnswerQuestion(b.id);
          break;
        }
    }
    return;
  }
  const bool inName = focus_ == Focus::Name;
  switch (vk) {
    case VK_ESCAPE:
      state_ = State::Cancelled;
      return;
    case VK_TAB:
      CycleFocus(shift);
      return;
    case VK_RETURN:
      switch (focus_) {
        case Focus::List:
          Activate();
          break;
        case Focus::Name:
          AcceptName();
          break;
        case Focus::Ok:
          Accept();
          break;
        case Focus::Cancel:
          state_ = State::Cancelled;
          break;
      }
      return;
    case VK_SPACE:
      if (focus_ == Focus::Ok) Accept();
      if (focus_ == Focus::Cancel) state_ = State::Cancelled;
      return;
    case VK_UP:
    case VK_NUMPAD8:
      focus_ = Focus::List;
      Select(selected_ - 1);
      return;
    case VK_DOWN:
    case VK_NUMPAD2:
      focus_ = Focus::List;
      Select(selected_ + 1);
      return;
    case VK_PRIOR:
      focus_ = Focus::List;
      // One row less than a page, so that one row stays in view as a guide: with 10 rows, Page Up
      // goes from entry 20 to 11.
      Select(selected_ - (VisibleRows() - 1));
      return;
    case VK_NEXT:
      focus_ = Focus::List;
      Select(selected_ + (VisibleRows() - 1));
      return;
    case VK_HOME:
      if (inName) {
        // Moving the caret turns the suggestion into ordinary text, so that typing then edits it
        // instead of replacing it.
        suggested_ = false;
        caret_ = 0;
      } else {
        focus_ = Focus::List;
        Select(0);
      }
      return;
    case VK_END:
      if (inName) {
        suggested_ = false;
        caret_ = name_.size();
      } else {
        focus_ = Focus::List;
        Select(static_cast<int>(entries_.size()) - 1);
      }
      return;
    case VK_BACK:
      // A suggestion is shown as selected text, so Backspace removes it whole.
      if (inName && suggested_) {
        name_.clear();
        caret_ = 0;
        suggested_ = false;
      } else if (inName) {
        if (caret_ > 0) {
          const size_t start = PreviousUtf8Start(name_, caret_);
          name_.erase(start, caret_ - start);
          caret_ = start;
        }
      } else if (folder_ != "/") {
        // Outside the name box Backspace goes up a folder.
        Enter(Parent(folder_));
      }
      return;
    case VK_DELETE:
      if (inName && suggested_) {
        name_.clear();
        caret_ = 0;
        suggested_ = false;
      }
      // After a suggestion was cleared, the caret and the size are both 0, so nothing more is
      // erased.
      if (inName && caret_ < name_.size()) name_.erase(caret_, Utf8Length(name_, caret_));
      return;
    case VK_LEFT:
    case VK_NUMPAD4:
      if (inName) suggested_ = false;
      if (inName && caret_ > 0) caret_ = PreviousUtf8Start(name_, caret_);
      // With the focus on a button, left and right move between OK and Cancel.
      if (focus_ == Focus::Cancel) focus_ = Focus::Ok;
      return;
    case VK_RIGHT:
    case VK_NUMPAD6:
      if (inName) suggested_ = false;
      if (inName && caret_ < name_.size()) caret_ += Utf8Length(name_, caret_);
      if (focus_ == Focus::Ok) focus_ = Focus::Cancel;
      return;
    default:
      return;
  }
}

void FileDialogPanel::Char(uint32_t cp) {
  if (state_ != State::Open || question_) return;
  if (!request_.save || request_.folder) {
    // Without a name box a letter jumps to the next entry that starts with it.
    if (cp <= 0x20 || cp >= 0x7F || entries_.empty()) return;
    const int n = static_cast<int>(entries_.size());
    const char want = AsciiLower(static_cast<char>(cp));
    // Starts after the selection and comes to it last, so pressing a letter again goes on to the
    // next match. With 5 entries and entry 3 selected the order is 4, 0, 1, 2, 3.
    for (int step = 1; step <= n; ++step) {
      const int i = (std::max(selected_, 0) + step) % n;
      const std::string& name = entries_[static_cast<size_t>(i)].name;
      // name[0] exists, as the listing leaves out empty names.
      if (name != ".." && AsciiLower(name[0]) == want) {
        focus_ = Focus::List;
        Select(i);
        break;
      }
    }
    return;
  }
  // Control characters and the path separator are no part of a file name.
  if (cp < 0x20 || cp == 0x7F || cp == '/' || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return;
  std::string bytes;
  if (cp < 0x80) {
    bytes = static_cast<char>(cp);
  } else if (cp < 0x800) {
    bytes = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    // U+3042 becomes E3 81 82: 0x3042 >> 12 is 3, the next six bits are 1 and the last six are 2.
    // Surrogates were refused above, so they do not reach this branch.
    bytes = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    bytes = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
             static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  if (suggested_) {
    name_.clear();
    caret_ = 0;
    suggested_ = false;
  }
  // A character that would pass the limit is refused whole, so no part of one is left in the name.
  if (name_.size() + bytes.size() > kMaxNameBytes) return;
  if (focus_ != Focus::Name) {
    focus_ = Focus::Name;
    caret_ = std::min(caret_, name_.size());
  }
  // caret_ is a byte offset on a character boundary. Inserting whole characters, and moving by
  // Utf8Length or PreviousUtf8Start, keeps it there.
  name_.insert(caret_, bytes);
  caret_ += bytes.size();
  note_.clear();
}

void FileDialogPanel::MouseDown(Point p, bool doubleClick) {
  if (state_ != State::Open) return;
  if (question_) {
    // A question in front takes the mouse as it takes the keys; a press beside its buttons gives
    // -1.
    questionPressedIndex_ = MessageBoxButtonAt(*question_, p);
    if (questionPressedIndex_ >= 0) question_->focus = questionPressedIndex_;
    question_->pressed = questionPressedIndex_;
    return;
  }
  const Layout& l = layout_;
  // 0 stands for OK, 1 for Cancel and -1 for neither; MouseUp acts when the release lands on the
  // same button.
  pressed_ = -1;
  if (l.ok.Contains(p)) {
    pressed_ = 0;
    focus_ = Focus::Ok;
    return;
  }
  if (l.cancel.Contains(p)) {
    pressed_ = 1;
    focus_ = Focus::Cancel;
    return;
  }
  if (!l.nameBox.Empty() && l.nameBox.Contains(p)) {
    focus_ = Focus::Name;
    caret_ = name_.size();
    return;
  }
  if (l.scrollUp.Contains(p)) {
    ScrollTo(top_ - 1);
    return;
  }
  if (l.scrollDown.Contains(p)) {
    ScrollTo(top_ + 1);
    return;
  }
  if (l.scrollTrack.Contains(p)) {
    const Rect thumb = Thumb();
    // Without a thumb there is nothing to drag or page through.
    if (thumb.Empty()) return;
    if (thumb.Contains(p)) {
      // A grab 6 pixels below the thumb's top is kept as 6 and taken off again in MouseMove, so
      // the thumb does not jump to the pointer.
      dragOffset_ = p.y - thumb.top;  // the thumb follows the pointer
    } else {
      // Above or below the thumb: a page.
      const int rows = VisibleRows();
      ScrollTo(p.y < thumb.top ? top_ - (rows - 1) : top_ + (rows - 1));
    }
    return;
  }
  const int at = EntryAt(p);
  if (at >= 0) {
    focus_ = Focus::List;
    Select(at);
    // Activate works on the selection, which Select has just set to this row.
    if (doubleClick) Activate();
  } else if (l.list.Contains(p)) {
    focus_ = Focus::List;
  }
}

void FileDialogPanel::MouseUp(Point p) {
  if (state_ != State::Open) return;
  if (question_) {
    const int at = MessageBoxButtonAt(*question_, p);
    const int was = questionPressedIndex_;
    questionPressedIndex_ = -1;
    // Both pressed marks are cleared before the answer, because AnswerQuestion may destroy
    // question_.
    question_->pressed = -1;
    if (at >= 0 && at == was) AnswerQuestion(question_->buttons[static_cast<size_t>(at)].id);
    return;
  }
  // Ends a drag wherever the button is let go.
  dragOffset_ = -1;
  const int was = pressed_;
  pressed_ = -1;
  if (was == 0 && layout_.ok.Contains(p)) Accept();
  if (was == 1 && layout_.cancel.Contains(p)) state_ = State::Cancelled;
}

void FileDialogPanel::MouseMove(Point p) {
  if (state_ != State::Open || question_ || dragOffset_ < 0) return;
  const Rect track = layout_.scrollTrack;
  const Rect thumb = Thumb();
  const int room = track.Height() - thumb.Height();
  const int most = static_cast<int>(entries_.size()) - VisibleRows();
  // Keeps the division by room below from dividing by zero.
  if (thumb.Empty() || room <= 0 || most <= 0) return;
  const int y = std::clamp(p.y - dragOffset_ - track.top, 0, room);
  // Maps the thumb's travel to top rows, rounded to the nearest: with room 80 and most 20, y = 42
  // gives (840 + 40) / 80 = 11, and y = 80 gives the last top row, 20.
  ScrollTo((y * most + room / 2) / room);
}

Rect FileDialogPanel::Thumb() const {
  const Rect track = layout_.scrollTrack;
  const int total = static_cast<int>(entries_.size());
  const int rows = VisibleRows();
  if (total <= rows || track.Height() <= 8) return {};
  // The thumb's share of the track is the visible share of the list, but at least 8 pixels. With a
  // track of 160, 40 entries and 10 rows it is 40 high; top_ = 15 puts it 120 * 15 / 30 = 60 below
  // the track's top, and top_ = 30 flush with the bottom.
  const int h = std::max(8, track.Height() * rows / total);
  const int y = track.top + (track.Height() - h) * top_ / (total - rows);
  return {track.left, y, track.right, y + h};
}

void FileDialogPanel::Wheel(int notches) {
  if (state_ != State::Open || question_) return;
  // Positive counts scroll up. The selection stays where it is and may leave the view.
  ScrollTo(top_ - notches * kWheelRows);
}

// ---- painting -------------------------------------------------------------------

void FileDialogPanel::Paint(std::vector<uint32_t>& frame) const {
  const Layout& l = layout_;
  const Rect f = l.frame;
  const Rgb face = GetSysColor(SysColor::ButtonFace);
  const Rgb text = GetSysColor(SysColor::ButtonText);
  Canvas c(f.Width(), f.Height(), RgbPixel(face));
  auto local = [&](Rect r) { return r.Offset(-f.left, -f.top); };
  const uint32_t oneLine = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

  Raised(c, {0, 0, f.Width(), f.Height()}, false);
  PaintTitleBar(c, local(l.titleBar), title_);

  // The current folder.
  Rect label = local(l.folderLabel);
  DrawText(c, TextFont(), Tr(kFolderLabel), label, oneLine, text);
  const Rect folderBox = local(l.folderBox);
  Sunken(c, folderBox, face);
  Rect folderText = Inset(folderBox, 4);
  DrawText(c, TextFont(), FitPathLeft(Shown(folder_), folderText.Width()), folderText, oneLine,
           text);

  // The list with its scroll bar.
  const Rect list = local(l.list);
  Sunken(c, list, {255, 255, 255});
  const int rows = VisibleRows();
  const Rect rowArea{list.left + 2, list.top + 2, local(l.scrollBar).left, list.bottom - 2};
  for (int r = 0; r < rows; ++r) {
    const int index = top_ + r;
    if (index >= static_cast<int>(entries_.size())) break;
    const FileDialogEntry& e = entries_[static_cast<size_t>(index)];
    const Rect row{rowArea.left, rowArea.top + r * kRowHeight, rowArea.right,
                   rowArea.top + (r + 1) * kRowHeight};
    const bool chosen = index == selected_;
    Rgb ink = text;
    if (chosen) {
      // Without the focus the selection stays marked in grey, since OK still acts on it when
      // opening a file.
      c.FillRgb(row, focus_ == Focus::List ? Rgb{0, 0, 128} : Rgb{192, 192, 192});
      if (focus_ == Focus::List) ink = {255, 255, 255};
    }
    EntryIcon(c, row.left + 3, row.top + 2, e.folder);
    const std::string& when = When(index);
    const std::string& detail = Detail(index);
    // Folders, and files without facts, let the name use the whole row.
    if (when.empty() && detail.empty()) {
      Rect name{row.left + 24, row.top, row.right - 2, row.bottom};
      DrawText(c, TextFont(), Shown(e.name), name, oneLine, ink);
    } else {
      // A file with facts: its name, when it was written, and what it holds.
      const int dateWidth = TextFont().MeasureWidth("0000-00-00 00:00");
      const int nameRight = std::min(row.right - 2, row.left + 24 + kNameColumn);
      Rect name{row.left + 24, row.top, nameRight - 6, row.bottom};
      DrawText(c, TextFont(), FitRight(Shown(e.name), name.Width()), name, oneLine, ink);
      Rect date{nameRight, row.top, std::min(row.right - 2, nameRight + dateWidth), row.bottom};
      DrawText(c, TextFont(), when, date, oneLine, ink);
      Rect about{date.right + 10, row.top, row.right - 4, row.bottom};
      // A narrow row may leave no room after the date.
      if (about.right > about.left)
        DrawText(c, TextFont(), FitRight(detail, about.Width()), about, oneLine, ink);
    }
    if (chosen && focus_ == Focus::List) Dotted(c, row, {255, 255, 0});
  }
  const Rect track = local(l.scrollTrack);
  c.FillRgb(track, {224, 224, 224});
  Raised(c, local(l.scrollUp), false);
  Arrow(c, local(l.scrollUp), true);
  Raised(c, local(l.scrollDown), false);
  Arrow(c, local(l.scrollDown), false);
  if (const Rect thumb = Thumb(); !thumb.Empty()) Raised(c, local(thumb), false);

  // The name box when saving.
  if (!l.nameBox.Empty()) {
    Rect nl = local(l.nameLabel);
    DrawText(c, TextFont(), Tr(kNameLabel), nl, oneLine, text);
    const Rect box = local(l.nameBox);
    Sunken(c, box, {255, 255, 255});
    const std::string shown = Shown(name_);
    const int inner = box.Width() - 10;
    // Measured on the converted text before the caret, since the bytes drawn can differ from those
    // stored.
    const int caretX = TextFont().MeasureWidth(Shown(name_.substr(0, caret_)));
    // Shifts a long name left until the caret sits at the right inner edge: with 300 pixels inside
    // and the caret at 340 the shift is 40.
    const int scroll = caretX > inner ? caretX - inner : 0;
    const Rect savedClip = c.Clip();
    // Shifted text begins left of the box and would run over the label without this clip. The old
    // clip has to come back below, or the rest of the panel would be cut as well.
    c.SetClip(Inset(box, 2));
    // Reaches far past the box, so that the clip and not this rectangle limits a long name.
    Rect t{box.left + 4 - scroll, box.top, box.right + 4096, box.bottom};
    // The suggested name shows selected, as text that typing replaces.
    const bool highlighted = suggested_ && focus_ == Focus::Name;
    if (highlighted) {
      const int h = TextFont().Height();
      const int y = box.top + (box.Height() - h) / 2;
      c.FillRgb({t.left, y, t.left + TextFont().MeasureWidth(shown), y + h}, {0, 0, 128});
    }
    DrawText(c, TextFont(), shown, t, oneLine, highlighted ? Rgb{255, 255, 255} : text);
    if (focus_ == Focus::Name) {
      const int x = box.left + 4 - scroll + caretX;
      const int h = TextFont().Height();
      const int y = box.top + (box.Height() - h) / 2;
      c.FillRgb({x, y, x + 1, y + h}, text);
    }
    c.SetClip(savedClip);
  }
  if (!l.patternLabel.Empty()) {
    Rect pl = local(l.patternLabel);
    const std::string line =
        Tr(kPatternLabel) + " " + (request_.pattern.empty() ? std::string("*") : request_.pattern);
    DrawText(c, TextFont(), line, pl, oneLine, text);
  }
  if (!note_.empty()) {
    Rect nr = local(l.note);
    DrawText(c, TextFont(), note_, nr, oneLine, {128, 0, 0});
  }

  // OK and Cancel; the default button has the black outline.
  const std::string okLabel = request_.folder ? "OK"
                              : request_.save ? Tr(kSaveButton)
                                              : Tr(kOpenButton);
  const std::string cancelLabel = Tr(kCancelButton);
  // label refers to the two strings above, which must outlive this array. OK counts as the default
  // unless Cancel has the focus.
  const struct {
    Rect rect;
    const std::string& label;
    bool focused, isDefault, down;
  } buttons[] = {
      {l.ok, okLabel, focus_ == Focus::Ok, focus_ != Focus::Cancel, pressed_ == 0},
      {l.cancel, cancelLabel, focus_ == Focus::Cancel, focus_ == Focus::Cancel, pressed_ == 1},
  };
  for (const auto& b : buttons)
    PaintPushButton(c, local(b.rect), TextFont(), b.label, b.isDefault, b.down, b.focused);
  CopyPanelToFrame(c, {f.left, f.top}, frame);
  // Painted after the panel was copied into the frame, so that the question lies on top.
  if (question_) PaintMessageBox(*question_, frame);
}

}  // namespace platform::detail

/*
 * Builds the launcher's list of games and decides what a key, a controller reading or a click does
 * to it, without drawing anything. Folders come from the kept list, the install folder and the
 * menu entries; CollectLauncherGames merges them and drops repeated paths. The input methods move
 * selected_ and return an Action for the caller to carry out, either by asking Chosen for the
 * folder or by giving a picked one to AddFolder. A change to added_ is saved first, then Reload
 * rebuilds games_ and brings selected_ back into range.
 */
#include "game/app/Launcher.h"

#include <algorithm>

#include "game/data/ProjectFile.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/Keys.h"
#include "platform/Settings.h"
#include "platform/Translation.h"

namespace app {

namespace {

// A project file is a few megabytes at most; a folder with a huge *.rpg is
// still listed, by its file name.
constexpr size_t kMaxProjectBytes = 64u << 20;
// Loading and saving share this limit: a larger settings file loads as no folders, and SaveList
// then refuses to overwrite it.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// "%s にゲームがありません。ゲームのフォルダにはプロジェクトファイル (*.rpg) があります。"
constexpr char kLauncherNoGame[] =
    "%s "
    "\x82\xc9\x83Q\x81[\x83\x80\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\x83Q\x81["
    "\x83\x80\x82\xcc\x83t\x83H\x83\x8b\x83_"
    "\x82\xc9\x82\xcd\x83v\x83\x8d\x83W\x83\x46\x83N\x83g\x83t\x83@\x83\x43\x83\x8b (*.rpg) "
    "\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7\x81\x42";
// "一覧を %s に残せません。"
constexpr char kLauncherNotKept[] =
    "\x88\xea\x97\x97\x82\xf0 %s \x82\xc9\x8e\x63\x82\xb9\x82\xdc\x82\xb9\x82\xf1\x81\x42";

// A text of ours with a native path in place of its %s.
std::string WithPath(std::string text, const std::string& path) {
  // Just the first %s is replaced, and a text without one comes back unchanged. The path is
  // converted because notes are CP932.
  if (const size_t at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, platform::Utf8ToCp932(path));
  return text;
}

// The header text when it reads as a name: printable Shift-JIS, not blank.
std::string HeaderName(const data::ProjectFile& project) {
  std::string text;
  for (uint8_t b : project.header) {
    if (b == 0) break;
    // Copying stops at the first zero byte, and spaces are then trimmed from both ends, so "  ABC
    // " gives "ABC" and a header of spaces gives no name.
    text += static_cast<char>(b);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (text.empty()) return {};
  // The cast matters: Shift-JIS lead bytes are 0x80 and up, and as a signed char they would be
  // negative and count as control characters.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
  // The conversion serves as a test alone; the name stays in CP932.
  if (!platform::Cp932ToUtf8Strict(text)) return {};
  return text;
}

// "a.b.rpg" gives "a.b". A name whose only dot comes first, such as ".rpg", is kept whole so that
// the result is not empty.
std::string StemOf(const std::string& cp932Name) {
  const size_t dot = cp932Name.rfind('.');
  return dot == std::string::npos || dot == 0 ? cp932Name : cp932Name.substr(0, dot);
}

std::string ReadText(const std::string& path) {
  if (path.empty()) return {};
  std::optional<platform::Bytes> bytes = platform::ReadWholeFile(path, kMaxSettingsBytes);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

std::optional<LauncherGame> ReadLauncherGame(const std::string& folder) {
  if (!platform::IsDirectory(folder)) return std::nullopt;
  const std::vector<std::string> projects = platform::ListFolder(folder, "*.rpg");
  if (projects.empty()) return std::nullopt;
  LauncherGame game;
  game.folder = folder;
  // The file name goes in first as the fallback. It is replaced only when the project can be found
  // and read and its header passes HeaderName.
  game.name = StemOf(projects.back());
  if (std::optional<std::string> path = platform::ResolveInFolder(folder, projects.back())) {
    if (std::optional<platform::Bytes> bytes = platform::ReadWholeFile(*path, kMaxProjectBytes)) {
      data::ProjectFile project;
      // A damaged project still names its game as far as its header goes.
      (void)data::ReadProjectFile(*bytes, project);
      if (std::string name = HeaderName(project); !name.empty()) game.name = name;
    }
  }
  return game;
}

std::string InstalledGamesFolder() {
  return platform::JoinPath(platform::UserDataFolder(), "Kivora");
}

std::string MenuEntriesFolder() {
  return platform::JoinPath(platform::UserDataFolder(), "applications");
}

std::vector<std::string> MenuEntryFolders(const std::string& applications) {
  std::vector<std::string> folders;
  // An entry that cannot be read, lacks the mark or has no path is skipped by itself; the others
  // are still listed.
  for (const std::string& name : platform::ListFolder(applications, "kivora-*.desktop")) {
    const std::optional<std::string> path = platform::ResolveInFolder(applications, name);
    if (!path) continue;
    const std::optional<platform::Bytes> bytes = platform::ReadWholeFile(*path, 64u << 10);
    if (!bytes) continue;
    const std::string text(bytes->begin(), bytes->end());
    // Ours say so in their comment; the folder is the entry's working folder.
    if (text.find("\nComment=Kivora\n") == std::string::npos) continue;
    const size_t at = text.find("\nPath=");
    if (at == std::string::npos) continue;
    // Starting at + 1 steps over the line break that begins the match. In "\nPath=/g\n" at is 0
    // and end is 8, so the value starts at 6 and is 8 - 0 - 6 = 2 characters long. Without a
    // closing line break the value runs to the end of the text.
    const size_t end = text.find('\n', at + 1);
    const std::string value = text.substr(at + 6, end == std::string::npos ? end : end - at - 6);
    // The string escapes of a desktop entry's value.
    std::string folder;
    for (size_t i = 0; i < value.size(); ++i) {
      // A lone backslash at the very end has nothing to escape and is kept.
      if (value[i] != '\\' || i + 1 == value.size()) {
        folder += value[i];
        continue;
      }
      const char e = value[++i];
      // "/a\sb" becomes "/a b". A character with no special meaning, the backslash included,
      // stands for itself.
      folder += e == 's' ? ' ' : e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
    }
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
  }
  return folders;
}

std::vector<LauncherGame> CollectLauncherGames(const std::vector<std::string>& added,
                                               const std::string& installRoot,
                                               const std::string& applications) {
  std::vector<LauncherGame> games;
  // Folders are compared as plain strings, which is why added and menu entry folders go through
  // AbsolutePath first.
  auto listed = [&](const std::string& folder) {
    return std::any_of(games.begin(), games.end(),
                       [&](const LauncherGame& g) { return g.folder == folder; });
  };
  // Added folders go first, so one that is also installed appears once, with added set, and Remove
  // accepts it.
  for (const std::string& folder : added) {
    const std::string path = platform::AbsolutePath(folder);
    if (listed(path)) continue;
    if (std::optional<LauncherGame> game = ReadLauncherGame(path)) {
      game->added = true;
      games.push_back(std::move(*game));
    }
  }
  if (!installRoot.empty()) {
    for (const std::string& name : platform::ListSubfolders(installRoot)) {
      const std::string path = platform::JoinPath(installRoot, name);
      if (listed(path)) continue;
      if (std::optional<LauncherGame> game = ReadLauncherGame(path)) games.push_back(*game);
    }
  }
  if (!applications.empty()) {
    for (const std::string& folder : MenuEntryFolders(applications)) {
      const std::string path = platform::AbsolutePath(folder);
      if (listed(path)) continue;
      if (std::optional<LauncherGame> game = ReadLauncherGame(path)) games.push_back(*game);
    }
  }
  return games;
}

Launcher::Launcher(std::string settingsFile, std::string installRoot, std::string applications)
    : settingsFile_(std::move(settingsFile)),
      installRoot_(std::move(installRoot)),
      applications_(std::move(applications)) {
  // The kept folders must be loaded before Reload, which builds games_ from them.
  added_ = platform::LauncherFolders(ReadText(settingsFile_));
  Reload();
}

void Launcher::Reload() {
  games_ = CollectLauncherGames(added_, installRoot_, applications_);
  // Rows() is at least 1 because of the add row, so the upper bound never falls below 0, as clamp
  // requires. If the last of three games goes while selected, row 2 is then the add row.
  selected_ = std::clamp(selected_, 0, Rows() - 1);
}

void Launcher::Select(int row) { selected_ = std::clamp(row, 0, Rows() - 1); }

Launcher::Action Launcher::Key(int vk) {
  constexpr int kPage = 8;
  switch (vk) {
    case platform::VK_UP:
    case platform::VK_NUMPAD8:
      Select(selected_ - 1);
      break;
    case platform::VK_DOWN:
    case platform::VK_NUMPAD2:
      Select(selected_ + 1);
      break;
    case platform::VK_PRIOR:
      // Select clamps, so paging may overshoot: from row 2 this asks for -6 and lands on row 0.
      Select(selected_ - kPage);
      break;
    case platform::VK_NEXT:
      Select(selected_ + kPage);
      break;
    case platform::VK_HOME:
      Select(0);
      break;
    case platform::VK_END:
      Select(Rows() - 1);
      break;
    case platform::VK_RETURN:
    case platform::VK_SPACE:
      return selected_ == AddRow() ? Action::PickFolder : Action::Start;
    case platform::VK_DELETE:
      // Remove refuses the add row and games that were not added, so Delete does nothing there.
      Remove(selected_);
      break;
    case platform::VK_ESCAPE:
      return Action::Quit;
    default:
      break;
  }
  return Action::None;
}

Launcher::Action Launcher::Joystick(const platform::JoystickState& state) {
  constexpr uint32_t kLow = 16384, kHigh = 49151;
  const int direction = state.y < kLow ? -1 : state.y > kHigh ? 1 : 0;
  // The mask 0xA has bits 1 and 3 set, which are buttons 2 and 4 counted from one.
  const bool confirm = (state.buttons & 0xAu) != 0;
  const bool first = !padRead_;
  const int was = padDirection_;
  const bool wasConfirm = padConfirm_;
  // The reading is stored before the early return, so a button held at the first reading counts as
  // already held at the second.
  padRead_ = true;
  padDirection_ = direction;
  padConfirm_ = confirm;
  if (first) return Action::None;
  // One push moves one row; holding the stick does not repeat. If a push and a confirm start in
  // the same reading, the move comes first and the confirm acts on the new row.
  if (direction != 0 && direction != was) Select(selected_ + direction);
  if (confirm && !wasConfirm) return selected_ == AddRow() ? Action::PickFolder : Action::Start;
  return Action::None;
}

Launcher::Action Launcher::Click(int row) {
  // This check must come before Select, which would clamp -1 to row 0.
  if (row < 0 || row >= Rows()) return Action::None;
  Select(row);
  return row == AddRow() ? Action::PickFolder : Action::Start;
}

bool Launcher::AddFolder(const std::string& picked) {
  const std::string folder = platform::AbsolutePath(picked);
  const std::optional<LauncherGame> game = ReadLauncherGame(folder);
  if (!game) {
    note_ = WithPath(platform::Tr(kLauncherNoGame), folder);
    return false;
  }
  note_.clear();
  // A folder already kept is not stored twice, but it is still selected below and counts as
  // success.
  if (std::find(added_.begin(), added_.end(), folder) == added_.end()) {
    added_.push_back(folder);
    // When saving fails the folder stays listed for this run, and the note tells the player.
    if (!SaveList()) note_ = WithPath(platform::Tr(kLauncherNotKept), settingsFile_);
  }
  // Rows may shift as the list is rebuilt, so the new row is looked up by folder afterwards.
  Reload();
  for (size_t i = 0; i < games_.size(); ++i)
    if (games_[i].folder == folder) selected_ = static_cast<int>(i);
  return true;
}

bool Launcher::Remove(int row) {
  if (row < 0 || row >= static_cast<int>(games_.size()) || !games_[row].added) return false;
  const std::string folder = games_[row].folder;
  // games_ holds absolute paths while added_ keeps the text as loaded, so each kept path is made
  // absolute before comparing.
  added_.erase(
      std::remove_if(added_.begin(), added_.end(),
                     [&](const std::string& f) { return platform::AbsolutePath(f) == folder; }),
      added_.end());
  note_.clear();
  if (!SaveList()) note_ = WithPath(platform::Tr(kLauncherNotKept), settingsFile_);
  // A removed folder that is also installed comes back here with added false.
  Reload();
  return true;
}

bool Launcher::SaveList() {
  // Having no settings file counts as success, so no note appears.
  if (settingsFile_.empty()) return true;
  std::string text;
  if (std::optional<platform::Bytes> bytes =
          platform::ReadWholeFile(settingsFile_, kMaxSettingsBytes)) {
    text.assign(bytes->begin(), bytes->end());
  } else if (platform::FileExists(settingsFile_)) {
    return false;  // there but unreadable or oversized: leave it alone
  }
  // The present text is passed in along with the folders, so the update starts from what the file
  // holds; a missing file starts from empty text.
  text = platform::UpdateLauncherFolders(text, added_);
  platform::MakeDirectories(platform::ParentFolder(settingsFile_));
  return platform::WriteWholeFile(settingsFile_, platform::Bytes(text.begin(), text.end()));
}

std::string Launcher::PickerStart() const {
  return added_.empty() ? std::string() : platform::ParentFolder(added_.back());
}

std::string Launcher::Chosen() const {
  // The add row is one past the last game and gives an empty string.
  if (selected_ < 0 || selected_ >= static_cast<int>(games_.size())) return {};
  return games_[static_cast<size_t>(selected_)].folder;
}

}  // namespace app

// The player's settings file, $XDG_CONFIG_HOME/Kivora/kivora.ini: lines
// "key = value", '#' or ';' comments; lines before any section hold for every
// game, a section [FOLDER] only for the game in the folder of that name. The
// file is never required; bad lines are reported with their number and the
// rest is used. Command-line options set the same keys and win over the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "System.h"

namespace platform {

struct SettingKey {
  const char* name;   // in the file; the option is "--" + name with '-' for '_'
  const char* value;  // what the value looks like, for --help
  std::string help;   // in the current language
};
// Every key the file understands (key.ACTION and pad.ACTION stand for one per action).
std::vector<SettingKey> SettingKeys();

// Sets one key; false with the reason when the key is unknown or the value bad.
bool ApplySetting(Options& options, std::string_view key, std::string_view value, std::string* why);

// Applies the lines of a settings text that hold for this game's section.
// Returns one problem per bad line: "FILE line N: ...".
std::vector<std::string> ApplySettingsText(Options& options, std::string_view text,
                                           std::string_view section, std::string_view fileName);

// The section name of a game folder: its last path component, with the
// characters that would end or break a section header replaced.
std::string GameSectionName(std::string_view gameFolder);

std::string ConfigFolder();      // $XDG_CONFIG_HOME/Kivora, else ~/.config/Kivora
std::string SettingsFilePath();  // ConfigFolder()/kivora.ini
std::string ScreenshotFolder();  // $XDG_PICTURES_DIR/Kivora, else ~/Pictures/Kivora

// Sets key = value in a section of the settings text, keeping every other line
// and comment as it was; a new text starts with comments on every key.
std::string UpdateSettingsText(std::string_view text, std::string_view section,
                               std::string_view key, std::string_view value);
// The game folders the launcher lists: every "game = FOLDER" line before any
// section, in order, without repeats ("~/" stands for the home folder).
std::vector<std::string> LauncherFolders(std::string_view text);
// The text with those lines replaced by one line per folder, where the first
// stood (else before the first section); every other line stays as it was.
std::string UpdateLauncherFolders(std::string_view text, const std::vector<std::string>& folders);

// Writes remembered values (the window) into this game's section of the
// settings file; false when it cannot be written.
bool RememberSettings(const Options& options,
                      const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace platform

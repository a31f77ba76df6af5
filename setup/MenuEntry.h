// The desktop menu entry of an installed game. The installer first writes
// SETUP.INI, the program-group description of the Windows era, and our
// converter then turns that description into freedesktop.org menu files:
// a .desktop entry that starts the player on the game folder, and a
// "Kivoraｹﾞｰﾑ" submenu (merged menu file plus directory entry) that holds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// One program item of SETUP.INI. All four are CP932 bytes as the file holds
// them (paths that have no CP932 form are kept as their UTF-8 bytes).
struct MenuItem {
  std::string group;
  std::string title;
  std::string program;  // the game program in the folder ("…/GAME.EXE")
  std::string folder;   // the game folder, ending in '/'
};

// The exact SETUP.INI text for one item.
std::string SetupIniText(const MenuItem& item);
// Reads the item back from SETUP.INI text. The format has no escapes, so a
// title with '","' in it cannot be told apart exactly; the folder, which
// matters for starting the game, is taken from the end of the line.
std::optional<MenuItem> ParseSetupIni(std::string_view text);

// Where the menu files go.
struct MenuLocations {
  std::string applications;  // $XDG_DATA_HOME/applications
  std::string directories;   // $XDG_DATA_HOME/desktop-directories
  std::string mergedMenus;   // $XDG_CONFIG_HOME/menus/applications-merged
  std::string gameProgram;   // the player to start ("kivora" or a full path)
};

// Desktop Entry quoting: one Exec argument (always quoted, with '"', '`',
// '$' and '\\' escaped and '%' doubled), and the string-value escapes
// (backslash, line breaks, tabs) applied on top.
std::string QuoteExecArgument(std::string_view utf8);
std::string EscapeDesktopValue(std::string_view utf8);

// The .desktop text for an item whose folder is folderUtf8.
std::string DesktopEntryText(const std::string& titleUtf8, const std::string& folderUtf8,
                             const std::string& gameProgram);
// File name of the entry: stable for one folder, so registering a game again
// replaces its entry instead of adding a second one.
std::string DesktopFileName(const std::string& titleUtf8, const std::string& folderUtf8);

// Our stand-in for the group converter: reads SETUP.INI and writes the menu
// files. entryPath receives the .desktop file written.
bool ConvertGroups(const std::string& setupIniPath, const MenuLocations& where,
                   std::string* entryPath, std::string* error);

}  // namespace setup

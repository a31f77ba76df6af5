// The launcher: what `kivora` shows when it is started without a game. It
// lists the games kivora-setup installed and the folders the player added
// before, by the names their project files give, and hands the chosen folder
// to the player. This is the launcher's rules without a window
// (LauncherWindow.h draws it and takes the input).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/System.h"

namespace app {

struct LauncherGame {
  std::string folder;  // native path
  std::string name;    // CP932: the project file's header text, else its file name
  bool added = false;  // in the settings file's list (else found where kivora-setup installs)
};

// A game folder as the launcher lists it; nullopt when the folder holds no
// project file (*.rpg; the one found last, as the player takes it).
std::optional<LauncherGame> ReadLauncherGame(const std::string& folder);

// Where kivora-setup installs games: $XDG_DATA_HOME/Kivora.
std::string InstalledGamesFolder();
// Where it writes their menu entries: $XDG_DATA_HOME/applications.
std::string MenuEntriesFolder();

// The game folders of kivora-setup's menu entries in a folder (the Path= of
// its kivora-*.desktop files), in file name order.
std::vector<std::string> MenuEntryFolders(const std::string& applications);

// The games to list: the added folders in their order, then the installed
// games not among them: the folders of installRoot that hold a project
// file, by folder name, then those the menu entries in applications name.
// Folders that hold no game now are left out.
std::vector<LauncherGame> CollectLauncherGames(const std::vector<std::string>& added,
                                               const std::string& installRoot,
                                               const std::string& applications = {});

class Launcher {
 public:
  // settingsFile keeps the added folders ("" keeps them for this run only);
  // installRoot and applications are where installed games are found.
  Launcher(std::string settingsFile, std::string installRoot, std::string applications = {});

  const std::vector<LauncherGame>& Games() const { return games_; }
  // Rows: one per game, then "add a game folder".
  int Rows() const { return static_cast<int>(games_.size()) + 1; }
  int AddRow() const { return static_cast<int>(games_.size()); }
  int Selected() const { return selected_; }
  void Select(int row);

  enum class Action { None, Start, PickFolder, Quit };
  // Up/Down/Home/End/PageUp/PageDown move; Enter and Space act on the row;
  // Delete takes an added folder off the list; Escape quits.
  Action Key(int vk);
  // A controller reading: the stick or d-pad up and down move, a confirm
  // button (2 or 4, as in the game) acts on the row. Each acts as it starts,
  // so what is held as the launcher opens does nothing.
  Action Joystick(const platform::JoystickState& state);
  // A click on a row (-1: outside every row).
  Action Click(int row);

  // The folder the player picked to add: listed, kept and selected when it
  // holds a game; otherwise a note says why and nothing changes.
  bool AddFolder(const std::string& folder);
  // Takes an added folder off the list and out of the settings file.
  bool Remove(int row);

  // Where the folder picker starts: beside the folder added last, else in
  // the current folder ("").
  std::string PickerStart() const;
  // The folder to start once Start was returned.
  std::string Chosen() const;
  // A line about the last thing that went wrong (CP932), "" when none.
  const std::string& Note() const { return note_; }

 private:
  void Reload();
  bool SaveList();

  std::string settingsFile_;
  std::string installRoot_;
  std::string applications_;
  std::vector<std::string> added_;  // as kept in the settings file
  std::vector<LauncherGame> games_;
  int selected_ = 0;
  std::string note_;
  bool padRead_ = false;
  int padDirection_ = 0;  // -1 up, 1 down, 0 neither
  bool padConfirm_ = false;
};

}  // namespace app

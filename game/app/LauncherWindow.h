// The launcher's screen: the list of games in the program window, before
// any game window exists. Keys, clicks and the wheel go to the Launcher;
// "add a game folder" opens the platform's folder picker.
#pragma once

#include <optional>
#include <string>

namespace app {

// Shows the launcher until the player chooses a game (its folder) or quits
// (nullopt: Escape, closing the window, the run's end). settingsFile keeps
// the folders added ("" for none).
std::optional<std::string> RunLauncher(const std::string& settingsFile);

}  // namespace app

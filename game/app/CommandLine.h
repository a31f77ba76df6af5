// The player's command line: the game folder, the options of the test
// interface, and the player's settings (the same keys as the settings file,
// which the command line overrides).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/System.h"

namespace app {

struct CommandLine {
  platform::Options options;
  std::string gameFolder;  // empty: the default rule
  bool help = false;
  bool version = false;
  bool listMidi = false;  // --midi list
  // The settings given as options, in order, to lay over the settings file.
  std::vector<std::pair<std::string, std::string>> settings;
  std::string error;  // a usage error, empty when the line was understood
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// The folder of the program file when it holds a *.rpg, else the current directory.
std::string DefaultGameFolder();

// Why a game folder named on the command line cannot be used, naming it;
// empty when it is a folder. (A folder without a project file is the
// game's own refusal, with its message box.)
std::string CheckGameFolder(const std::string& folder);

// Lays the settings file (settingsPath, "" for none) under the command line:
// the lines for every game, then the section of this game's folder, then the
// options given. Returns the file's problems, one line each.
std::vector<std::string> ApplySettings(CommandLine& cl, const std::string& gameFolder,
                                       const std::string& settingsPath);

}  // namespace app

// The player's command line: the game folder and the options of the test
// interface. The game itself takes no settings; these only choose how the
// platform runs it.
#pragma once

#include <string>
#include <vector>

#include "platform/System.h"

namespace app {

struct CommandLine {
  platform::Options options;
  std::string gameFolder;  // empty: the default rule
  bool help = false;
  bool version = false;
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

}  // namespace app

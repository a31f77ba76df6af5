// Runs the built player as a child process in headless mode and reads back
// its state dump, for the end-to-end scenarios.
#pragma once

#include <string>
#include <vector>

#include "platform/Json.h"

namespace e2e {

struct PlayerResult {
  int exitStatus = -1;     // the process's exit status, -1 when it did not exit
  platform::Json state;    // the --dump-state object (null when none was written)
  std::string stderrText;  // what the player logged
};

// Runs `kivora --headless --dump-state <tmp> args... folder` with an input
// script (written to a temporary file when not empty).
PlayerResult RunPlayer(const std::string& folder, const std::vector<std::string>& args,
                       const std::string& inputScript = "");

// Runs a program (args[0], a path) with the rest as its arguments and waits:
// its exit status, -1 when it could not start or did not exit.
int RunProgram(const std::vector<std::string>& args);

// A fresh empty folder under the test's temporary directory.
std::string MakeTempFolder(const std::string& tag);

// Texts (UTF-8) of the message boxes a run recorded.
std::vector<std::string> MessageBoxTexts(const platform::Json& state);

}  // namespace e2e

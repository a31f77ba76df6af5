// What the back ends ask of the platform façade (System.cpp) beyond System.h.
#pragma once

#include <string>

namespace platform::detail {

// Calls the game's quit-request handler; without one, posts WM_QUIT.
void RunQuitRequest();
// Ends a run that would not end: writes the exit files and exits with status 3.
[[noreturn]] void HardStopRun(const std::string& why);
// Makes a relative path absolute against the folder the program started in.
std::string AbsoluteFromStart(const std::string& path);
// The folder the program was started in (the current directory at Initialize).
const std::string& StartFolder();

}  // namespace platform::detail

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
// A signal asked the program to end (SIGTERM, SIGINT, SIGHUP): the quit
// request has run, and modal panels close with their cautious answer.
bool RunEnding();
// Takes a signal that arrived since the last call and runs the quit request
// for it (the window system calls this whenever it gathers input). A back end
// that DefersSignals() takes them itself (fromBackend), where it delivers
// input, except while a panel is up.
void TakeSignals(bool fromBackend = false);
bool SignalPending();

}  // namespace platform::detail

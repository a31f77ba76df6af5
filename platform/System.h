// The platform façade: start-up of a back end, the clock, the message queue,
// keyboard, mouse and joystick state, logging, and the hooks the headless test
// interface needs. Game code includes this and never a desktop library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Comforts.h"
#include "Json.h"
#include "Messages.h"
#include "Types.h"

namespace platform {

class Window;

// The names the back ends register under (Options::backend).
namespace BackendKind {
inline constexpr const char* Sdl = "sdl";            // a window, the desktop's input and sound
inline constexpr const char* Headless = "headless";  // the null back end: no window, virtual clock
}  // namespace BackendKind

// The command line of the player, as parsed by the program.
struct Options {
  // The back end to run, by name; "" takes the one of highest priority that
  // starts (never the null one, which runs only when named).
  std::string backend;
  bool forceWindow = false;      // --window
  bool forceFullscreen = false;  // --fullscreen
  int scale = 0;                 // --scale N; 0 = largest integer scale that fits
  std::string soundfont;         // --soundfont FILE
  std::string inputScript;       // --input FILE
  int64_t untilMs = -1;          // --until MS; -1 = none
  uint64_t seed = 0;             // --seed N
  bool haveSeed = false;
  std::string dumpState;     // --dump-state FILE
  std::string screenshot;    // --screenshot FILE (at exit)
  std::string logFile;       // --log FILE
  std::string audioCapture;  // --audio-capture FILE (headless)
  std::string recordFile;    // --record FILE: play in the window written as an input script
  std::string windowTitle = "Kivora";
  Comforts comforts;  // the settings file and the options of the same names
};

// Starts the chosen back end. On failure returns false with a message.
bool Initialize(const Options& options, std::string* error);
void Shutdown();
const Options& CurrentOptions();
// A game chosen once the platform runs (the launcher's): its settings, the
// window title and the screen mode asked for take over; the test
// interface's options (--input, --until, --dump-state, ...) stay as started.
void ChangeGameSettings(const Options& options);
// Whether the back end these options name runs on the virtual clock with
// scripted input: such a run is the same on every machine, so the user's
// settings file has no say in it.
bool RunsReproducibly(const Options& options);
// The same for a command line (--headless, --backend NAME), looked through
// past any error in it: for a program's messages before the platform starts.
bool RunsReproducibly(const std::vector<std::string>& args);
// Sets the language of the player's own texts as Initialize does: the
// `language` setting ("" for none), else the desktop's, which a reproducible
// run never reads. For the messages printed before Initialize.
void SetLanguageOfRun(std::string_view setting, bool reproducible);

// The options of the platform's test interface, the same for every program:
// --headless, --backend NAME, --input FILE, --until MS, --seed N, --dump-state FILE,
// --screenshot FILE, --log FILE, --audio-capture FILE. Looks at args[i];
// when it is one of them, takes it (and its value, moving i on) into options.
enum class OptionResult { NotOurs, Taken, Bad };
OptionResult ParsePlatformOption(const std::vector<std::string>& args, size_t& i, Options& options,
                                 std::string* error);
// Their lines of a usage text, in the current language.
std::string PlatformOptionsUsage();
// Presents the display full-screen (letterboxed) or in a window; the game
// chooses the mode when it builds its game window.
void SetFullscreen(bool fullscreen);
// The mode the display is presented in now.
bool ShowsFullscreen();

// ---- clock -----------------------------------------------------------------
// Milliseconds since start (the system tick count). Virtual in headless runs.
uint32_t Ticks();
// A number from the local wall clock, for seeding the game's random draws.
uint32_t WallClockSeed();
// Waits without handling messages.
void BusyWait(uint32_t ms);
// Lets the machine rest until the given Ticks() value or until input arrives:
// the real clock sleeps or waits for an event, the virtual clock jumps.
void IdleUntil(uint32_t ticks);
// For screen effects that copy without waiting: a real display shows what
// was drawn so far at once and the call holds until sinceStartMs after the
// call that passed 0, so that the effect is seen and keeps its pace. The
// virtual clock does not move.
void ShowEffectProgress(uint32_t sinceStartMs);

// ---- messages --------------------------------------------------------------
void PostMessage(Window* window, uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
void PostQuitMessage(int exitCode);
// Gathers input from the back end, then takes the first waiting message whose id
// lies in [first, last] (0, 0 = any) for window (nullptr = any). Paint and timer
// messages are made up when nothing else waits, as Win32 does.
bool PeekMessage(Message& out, Window* window, uint32_t first, uint32_t last, bool remove);
intptr_t DispatchMessage(const Message& message);
intptr_t SendMessage(Window* window, uint32_t id, uintptr_t wparam = 0, intptr_t lparam = 0);
// Removes every waiting message in [first, last] for window (nullptr = any).
void RemoveMessages(Window* window, uint32_t first, uint32_t last);
// Dispatches every waiting message; false once WM_QUIT was taken.
bool PumpMessages();
// Blocks until a message waits (real) or the virtual clock has moved on.
void WaitMessage();
bool QuitPosted();
int QuitExitCode();

// ---- input state -----------------------------------------------------------
// GetAsyncKeyState: bit 15 set while the key is down, bit 0 set when it was
// pressed since the last query of that key.
int16_t GetAsyncKeyState(int vk);
bool IsKeyDown(int vk);
Point CursorPos();  // display coordinates

struct JoystickState {
  uint32_t x = 32767;  // 0..65535
  uint32_t y = 32767;
  uint32_t buttons = 0;  // bit 0 = button 1, ...
};
bool JoystickPresent();
// False on a read error or without a joystick.
bool ReadJoystick(JoystickState& state);

// ---- logging ---------------------------------------------------------------
// One line to stderr and the --log file.
void Log(const std::string& line);

// ---- notices ---------------------------------------------------------------
// A short notice for the player (UTF-8: "saved as save03.sav"), shown over
// the scaled picture of a real window and fading after about two seconds. It
// is never part of the game's picture, so screenshots and state dumps stay
// the game's own; the setting notices = no turns them off. The log gets it
// too.
void ShowNotice(const std::string& text);

// ---- hooks for the game ----------------------------------------------------
// Called when a run must end as a quit request would end it (--until, the
// script's "quit").
void SetQuitRequestHandler(std::function<void()> handler);
// Fills the game's part of a state dump (the platform adds time_ms and
// message_boxes itself).
void SetStateProvider(std::function<void(Json& state)> provider);
// Writes a state dump now (the script's "dump FILE", --dump-state at exit).
bool WriteStateDump(const std::string& path);
// Writes the composed display as a PNG.
bool WriteScreenshot(const std::string& path);
// The game begins to close (a quit request, or its own end): the --screenshot
// written at exit shows the picture composed now, not the closing erase that
// follows. Only the first call after start counts.
void KeepFinalPicture();
// Called by the program at exit: writes --dump-state and --screenshot.
void FinishRun();

}  // namespace platform

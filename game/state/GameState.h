// The state of a running game: one plain structure that the game window owns
// and hands to every subsystem (field, events, battles, menus). Subsystems
// read and change it directly; what they need the game to *do* goes through
// their own small service interface instead.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "game/state/PartyRoster.h"

namespace game {

constexpr int kFlagCount = 1024;
constexpr int kTownListSize = 100;

// What covers the game's picture.
enum class ScreenState : int {
  PictureBeforeFirstMap = -2,  // a picture on black before any map was shown
  BeforeFirstMap = -1,
  FieldShown = 0,
  PictureOverField = 1,
  PictureOnBlack = 2,
  Erased = 3,
  Movie = 4,
};

// How a script run ended, so the caller knows what is left of its world.
enum class ScriptEnd : int {
  Finished,   // ran to its end
  Suspended,  // waits for a move route; a ResumePoint is set
  LeftMap,    // moved the party to another map: the old map's characters are gone
  Stopped,    // the game is quitting
};

// Run control: how the game routine, the main loop and the nested loops stop.
struct RunControl {
  // 1 ends the main loop and every nested loop; other non-zero values end
  // the main loop at its next check.
  int quitRequest = 0;
  // Set by anything that changed the world under the running pass (a map
  // change, a vehicle change, the end of a script): the rest of the pass is
  // skipped.
  bool tickInterrupted = false;
  bool firstPaintPending = true;
  // Set when a map is entered: no field input and no event ticks until one
  // tick has passed.
  bool firstTickAfterMapEntry = false;
  int exitCode = 0;
  bool noProject = false;
  bool continueFlag = false;
  std::string startFile;  // empty: show the title
  bool scriptRunning = false;
  bool nestedWindowOpen = false;  // a battle runs: the one flag everything asks
  bool defeatRequest = false;
  bool setupComplete = false;

  bool QuitRequested() const { return quitRequest != 0; }
  bool Stopping() const { return quitRequest == 1; }
};

struct Timing {
  uint32_t tickInterval = 20;
  uint32_t lastTickTime = 0;
  int scrollPhase = 0;
  uint64_t tickCount = 0;
};

// Input that window handlers leave for the loops to act on.
struct InputState {
  int pendingKey = -1;  // the last key pressed on the idle field, -1 none
  bool menuRequest = false;
  bool joystickPresent = false;
  int joystickDirectionKey = 0;
  int joystickButtonKey = 0;
  // Mouse dragging on the field.
  struct MouseDrag {
    bool buttonDown = false;
    int lastX = 0, lastY = 0;
    int direction = 5;  // 0..3, 5 none
    int sameCount = 0;
    bool autoWalk = false;
  } drag;
};

// Places the teleport magic and the return command know.
struct Places {
  std::array<int16_t, kTownListSize> townList{};  // packed at the front, 0 ends it
  int16_t teleportLock = 0;                       // 1 forbids the town list
  int16_t returnTown = 0;                         // map number, 0 none
};

struct GameState {
  RunControl run;
  Timing timing;
  ScreenState screenState = ScreenState::BeforeFirstMap;
  InputState input;

  PartyRoster party;
  std::bitset<kFlagCount> flags;  // GameFlags
  // Items, gold, flags or the party changed: the loop re-selects every
  // event's page.
  bool pagesDirty = false;
  // 0 free; 1 only characters whose script waits for their own route move;
  // 2 and above: no player steps and no field action.
  int movementLock = 0;
  bool saveAllowed = false;
  Places places;
  // Map change, battle start, battle end.
  std::array<int, 3> transitionEffects{};
  std::string currentMusic;  // CP932 name of what plays now
  // Every text the message window showed, in the order shown (CP932), the
  // battles' marked: what the state dump lists.
  struct ShownMessage {
    std::string text;
    bool battle = false;
  };
  std::vector<ShownMessage> shownMessages;

  // The world changed under the running pass.
  void Interrupt() { run.tickInterrupted = true; }
};

}  // namespace game

// What event commands ask of subsystems outside the interpreter: battles,
// pictures and screen effects, movies, the save dialog, and the party
// operations of the menus and battles. The game window implements it with
// those subsystems; StandInEventServices records each request instead.
#pragma once

#include <string>
#include <vector>

namespace events {

enum class BattleResult { Won, Fled, Lost };

class EventServices {
 public:
  virtual ~EventServices() = default;

  // 0x04: enemy party (0-based, as RunBattle takes it), escape forbidden.
  virtual BattleResult RunBattle(int party, bool noEscape) = 0;
  // 0x0E: a movie file (CP932 name) with the command's flags.
  virtual void PlayMovie(const std::string& name, int flags) = 0;
  // 0x1A: a picture file (CP932 name) with the command's flags.
  virtual void ShowPicture(const std::string& name, int flags) = 0;
  // 0x1D: a tint mode and the packed tint bytes.
  virtual void TintScreen(int mode, int tint) = 0;
  // 0x1F: the field goes with a transition effect.
  virtual void EraseField(int effect) = 0;
  // 0x1E and the inn: the picture fades to black with a tint mode.
  virtual void FadeToBlack(int mode) = 0;
  // 0x34 with any value but 11 and 12.
  virtual void OpenSaveDialog() = 0;
  // 0x13: target 0 every party member, k hero k; the value of the range.
  virtual void ChangeLevel(int target, int value, bool add) = 0;
  // 0x16: target 0 every party member, k hero k; kind 0 cure, 1 poison,
  // 2 paralysis, 3 down.
  virtual void ChangeStatus(int target, int kind) = 0;
  // 0x17: heroes by bit (bit 0 hero 1); mode 0 add, 1 remove, 2 exactly.
  virtual void ChangeParty(int mask, int mode) = 0;
  // The end of a run: a movie window still open is closed.
  virtual void CloseMovieWindow() = 0;
};

// Writes each request down (for the state dump) and does nothing else;
// battles are won. Tests run scripts over it, and the game window's services
// build on it so that the dump lists what scripts asked for.
class StandInEventServices : public EventServices {
 public:
  BattleResult RunBattle(int party, bool noEscape) override;
  void PlayMovie(const std::string& name, int flags) override;
  void ShowPicture(const std::string& name, int flags) override;
  void TintScreen(int mode, int tint) override;
  void EraseField(int effect) override;
  void FadeToBlack(int mode) override;
  void OpenSaveDialog() override;
  void ChangeLevel(int target, int value, bool add) override;
  void ChangeStatus(int target, int kind) override;
  void ChangeParty(int mask, int mode) override;
  void CloseMovieWindow() override {}

  // One line per request, e.g. "battle 2 no-escape=1" (names in UTF-8).
  std::vector<std::string> calls;
};

}  // namespace events

// What event commands ask of the subsystems above the interpreter: battles,
// the level and status rules of the battles, and the save dialog. The game window implements it
// with those subsystems; everything the interpreter may reach itself (the state, the field, the
// windows, pictures and movies, the music) it calls directly.
#pragma once

#include "game/state/PartyRoster.h"

namespace events {

enum class BattleResult { Won, Fled, Lost };

class EventServices {
 public:
  virtual ~EventServices() = default;

  // 0x04: enemy party (0-based, as RunBattle takes it), escape forbidden.
  virtual BattleResult RunBattle(int party, bool noEscape) = 0;
  // 0x13: target 0 every party member, k hero k; the value the script drew.
  virtual void ChangeLevel(int target, int value, bool add) = 0;
  // 0x16 on one member: kind 0 cure, 1 poison, 2 paralysis, 3 down.
  virtual void SetStatus(game::PartyMember& member, int kind) = 0;
  // 0x34 with any value but 11 and 12.
  virtual void OpenSaveDialog() = 0;
};

}  // namespace events

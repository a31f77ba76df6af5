// The field's services with nothing behind them, for benchmarks, fuzz
// targets and tests that only walk the field: every request is dropped and
// every script ends at once. Override what a caller needs.
#pragma once

#include <string>

#include "game/field/Field.h"

namespace fieldtest {

struct QuietServices : field::FieldServices {
  void CloseAllWindows(bool) override {}
  void CloseMessageWindow() override {}
  void FlushInput(bool) override {}
  void PlayVehicleMusic(int) override {}
  void StartBattle(int) override {}
  void ShowBattleMessage(const std::string&) override {}
  game::ScriptEnd RunScript(const field::EventFile&, int, int, field::EventCharacter*) override {
    return game::ScriptEnd::Finished;
  }
  void EndMouseDrag() override {}
};

}  // namespace fieldtest

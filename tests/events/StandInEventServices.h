// A stand-in for what scripts ask of the subsystems above the interpreter:
// each request is written down and battles are won. Event tests and the
// script fuzz target run scripts over it.
#pragma once

#include <string>
#include <vector>

#include "game/events/EventServices.h"

namespace eventtest {

class StandInEventServices : public events::EventServices {
 public:
  events::BattleResult RunBattle(int party, bool noEscape) override {
    calls.push_back("battle " + std::to_string(party) + " no-escape=" + (noEscape ? "1" : "0"));
    return events::BattleResult::Won;
  }
  void ChangeLevel(int target, int value, bool add) override {
    calls.push_back("level " + std::to_string(target) + " " + std::to_string(value) +
                    (add ? " add" : " set"));
  }
  void SetStatus(game::PartyMember& member, int kind) override {
    calls.push_back("status hero " + std::to_string(member.heroNumber + 1) + " " +
                    std::to_string(kind));
  }
  void OpenSaveDialog() override { calls.push_back("save"); }

  // One line per request, in order.
  std::vector<std::string> calls;
};

}  // namespace eventtest

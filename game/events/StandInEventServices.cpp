/*
 * Answers event service calls without performing them: each method appends one line of text with
 * its arguments to calls, so the order of requests can be read back afterwards. Names arrive in
 * CP932 and are written down as UTF-8.
 */
#include "game/events/EventServices.h"
#include "platform/Cp932.h"

namespace events {

namespace {

std::string Num(int v) { return std::to_string(v); }

}  // namespace

// Every battle counts as won, so a script that branches on the result always takes the winning
// path.
BattleResult StandInEventServices::RunBattle(int party, bool noEscape) {
  calls.push_back("battle " + Num(party) + " no-escape=" + Num(noEscape ? 1 : 0));
  return BattleResult::Won;
}

void StandInEventServices::PlayMovie(const std::string& name, int flags) {
  calls.push_back("movie " + platform::Cp932ToUtf8(name) + " " + Num(flags));
}

void StandInEventServices::ShowPicture(const std::string& name, int flags) {
  calls.push_back("picture " + platform::Cp932ToUtf8(name) + " " + Num(flags));
}

void StandInEventServices::TintScreen(int mode, int tint) {
  calls.push_back("tint " + Num(mode) + " " + Num(tint));
}

void StandInEventServices::EraseField(int effect) { calls.push_back("erase " + Num(effect)); }

void StandInEventServices::FadeToBlack(int mode) { calls.push_back("fade " + Num(mode)); }

void StandInEventServices::OpenSaveDialog() { calls.push_back("save"); }

// Target 2, value 5 is recorded as "level 2 5 add" or "level 2 5 set", depending on the flag.
void StandInEventServices::ChangeLevel(int target, int value, bool add) {
  calls.push_back("level " + Num(target) + " " + Num(value) + (add ? " add" : " set"));
}

void StandInEventServices::ChangeStatus(int target, int kind) {
  calls.push_back("status " + Num(target) + " " + Num(kind));
}

void StandInEventServices::ChangeParty(int mask, int mode) {
  calls.push_back("party " + Num(mask) + " " + Num(mode));
}

}  // namespace events

#include "game/app/GameEventServices.h"

#include <algorithm>

#include "game/app/GameWindow.h"
#include "game/battle/Actions.h"
#include "game/battle/Battle.h"
#include "game/battle/Rewards.h"
#include "game/events/Movie.h"
#include "game/events/Pictures.h"
#include "game/graphics/Screen.h"
#include "game/menu/PartyChange.h"
#include "game/menu/SystemMenu.h"

namespace app {

events::BattleResult GameEventServices::RunBattle(int party, bool noEscape) {
  StandInEventServices::RunBattle(party, noEscape);
  if (!screen_) return events::BattleResult::Won;
  switch (battle::RunBattle(state_, data_, *screen_, toolkit_, battles_, party, noEscape)) {
    case battle::BattleOutcome::Lost:
      return events::BattleResult::Lost;
    case battle::BattleOutcome::Fled:
    case battle::BattleOutcome::Teleported:
      return events::BattleResult::Fled;
    default:
      return events::BattleResult::Won;
  }
}

void GameEventServices::OpenSaveDialog() {
  StandInEventServices::OpenSaveDialog();
  window_.SystemMenu().SaveGameDialog();
}

void GameEventServices::ChangeLevel(int target, int value, bool add) {
  StandInEventServices::ChangeLevel(target, value, add);
  // The script has drawn the value already: a range of one draws nothing.
  battle::ChangeLevel(state_, data_, value, value, target * 2 + (add ? 1 : 0));
}

void GameEventServices::ChangeStatus(int target, int kind) {
  StandInEventServices::ChangeStatus(target, kind);
  game::PartyRoster& party = state_.party;
  if (target == 0) {
    const int size = std::clamp(party.partySize, 0, static_cast<int>(data::kHeroCount));
    for (int i = 0; i < size; ++i) battle::SetStatus(party.members[static_cast<size_t>(i)], kind);
  } else {
    // The record of hero k, wherever it stands in the party array.
    for (game::PartyMember& m : party.members) {
      if (m.heroNumber == target - 1) battle::SetStatus(m, kind);
    }
  }
}

void GameEventServices::ChangeParty(int mask, int mode) {
  StandInEventServices::ChangeParty(mask, mode);
  menu::ChangeParty(state_, data_, field_, static_cast<uint32_t>(mask) & 0xFFu, mode);
}

// ---- pictures, screen effects and movies --------------------------------------

void GameEventServices::PlayMovie(const std::string& name, int flags) {
  StandInEventServices::PlayMovie(name, flags);
  if (screen_)
    events::PlayMovie(state_, data_, window_.PictureCommands(), name, static_cast<uint32_t>(flags));
}

void GameEventServices::ShowPicture(const std::string& name, int flags) {
  StandInEventServices::ShowPicture(name, flags);
  if (screen_)
    events::ShowPicture(state_, data_, window_.PictureCommands(), name,
                        static_cast<uint32_t>(flags));
}

void GameEventServices::TintScreen(int mode, int tint) {
  StandInEventServices::TintScreen(mode, tint);
  if (screen_)
    events::TintScreen(state_, window_.PictureCommands(), mode, static_cast<uint32_t>(tint));
}

void GameEventServices::EraseField(int effect) {
  StandInEventServices::EraseField(effect);
  if (screen_) events::EraseField(state_, data_, window_.PictureCommands(), effect);
}

void GameEventServices::FadeToBlack(int mode) {
  StandInEventServices::FadeToBlack(mode);
  if (screen_) events::FadeToBlack(state_, *screen_, static_cast<graphics::TintMode>(mode));
}

void GameEventServices::CloseMovieWindow() {
  StandInEventServices::CloseMovieWindow();
  events::CloseMovieAtScriptEnd(window_.PictureCommands());
}

}  // namespace app

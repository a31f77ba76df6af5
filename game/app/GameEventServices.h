// What event scripts ask of the game's other subsystems, as the game window
// answers it: battles go to the battle runner, levels and statuses to the
// battle rules, the party change to the menus' roster rules, the save dialog
// to the system menu, pictures and movies to the picture commands. Every request is also written
// down for the state dump.
#pragma once

#include "game/battle/BattleServices.h"
#include "game/events/EventServices.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"

namespace graphics {
class Screen;
}
namespace ui {
class Toolkit;
}

namespace field {
class Field;
}

namespace app {

class GameWindow;

class GameEventServices : public events::StandInEventServices {
 public:
  GameEventServices(game::GameState& state, const game::GameData& data, graphics::Screen* screen,
                    ui::Toolkit& toolkit, battle::BattleServices& battles, field::Field& field,
                    GameWindow& window)
      : state_(state),
        data_(data),
        screen_(screen),
        toolkit_(toolkit),
        battles_(battles),
        field_(field),
        window_(window) {}

  events::BattleResult RunBattle(int party, bool noEscape) override;
  void OpenSaveDialog() override;
  void ChangeLevel(int target, int value, bool add) override;
  void ChangeStatus(int target, int kind) override;
  void ChangeParty(int mask, int mode) override;
  // Pictures, tints, erasing and movies (PictureServices.cpp's side of the
  // game window carries them out).
  void PlayMovie(const std::string& name, int flags) override;
  void ShowPicture(const std::string& name, int flags) override;
  void TintScreen(int mode, int tint) override;
  void EraseField(int effect) override;
  void FadeToBlack(int mode) override;
  void CloseMovieWindow() override;

 private:
  game::GameState& state_;
  const game::GameData& data_;
  graphics::Screen* screen_;
  ui::Toolkit& toolkit_;
  battle::BattleServices& battles_;
  field::Field& field_;
  GameWindow& window_;
};

}  // namespace app

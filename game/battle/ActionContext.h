// What the rules of single actions work on and ask for. The rules change
// Battler records, the roster and the battle in place; everything the player
// sees or hears goes through the two small interfaces here, so the rules run
// the same inside a battle, in the party menu and in tests.
#pragma once

#include <string_view>

#include "game/battle/BattleState.h"
#include "game/data/Battler.h"
#include "game/graphics/Screen.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"

namespace battle {

// The message window: show a CP932 text for factor x MessageWait tenths of a
// second (cut short by a confirm).
class BattleMessages {
 public:
  virtual ~BattleMessages() = default;
  virtual void ShowMessage(std::string_view text, double factor) = 0;
};

// The picture, the sounds and the few game actions that rules cause. Each
// does nothing by default, so a caller overrides only what it shows.
class ActionStage {
 public:
  virtual ~ActionStage() = default;
  // A sound effect of the program's SYS\SE folder, by file name.
  virtual void PlaySound(std::string_view /*fileName*/) {}
  // An entry of the system music table (victory, level-up).
  virtual void PlaySystemMusic(int /*entry*/) {}
  // A party member was hit (the screen shakes in full-screen mode).
  virtual void MemberHit(int /*member*/) {}
  virtual void BlinkEnemy(int /*slot*/) {}
  virtual void FadeOutEnemy(int /*slot*/, int /*transition*/) {}
  // Background and standing enemies again (a revived enemy comes back).
  virtual void DrawEnemies() {}
  // Animation a over enemy slot t, or over every standing enemy for -1.
  virtual void PlayAnimation(int /*animation*/, int /*slot*/) {}
  virtual void Flash(graphics::TintMode /*mode*/, const graphics::Tint& /*tint*/) {}
  virtual void RefreshStatusWindow() {}
  // Outside battle: the menu windows close before an effect, and the whole
  // menu after it.
  virtual void CloseMenuWindows() {}
  virtual void CloseMenu() {}
  // Every event's page is selected again at once.
  virtual void ReselectPages() {}
  // The party rides a vehicle (teleport magic does not work then).
  virtual bool Riding() const { return false; }
  // Outside battle: the party is moved to a town's arrival point.
  virtual void MoveToTown(int /*map*/, int /*x*/, int /*y*/) {}
};

struct ActionContext {
  game::GameState& state;
  const game::GameData& data;
  BattleMessages& messages;
  ActionStage& stage;
  BattleState* battle = nullptr;  // the running battle's; null outside battle

  bool InBattle() const { return battle != nullptr; }
  game::PartyRoster& Party() { return state.party; }
  // The battler an actor or target number names; null when it names none.
  data::Battler* BattlerAt(int who);
  std::string_view Text(size_t n) const { return data.texts.Get(n); }
  void Show(std::string_view text, double factor) { messages.ShowMessage(text, factor); }
};

// The highest luck among the party members whose HP is not 0 (0 when none).
int HighestLuck(const game::PartyRoster& party);

}  // namespace battle

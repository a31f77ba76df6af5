// A battle from start to end: set-up, command input through the list windows,
// rounds in agility order, victory, defeat, flight and teleport, and the field
// brought back. Whoever starts a battle owns the Battle while Run (RunBattle)
// plays it, and reaches it through that; the toolkit hands it the list
// windows' choices while it runs.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/battle/ActionContext.h"
#include "game/battle/BattleServices.h"
#include "game/battle/BattleState.h"
#include "game/battle/Scene.h"
#include "game/graphics/Screen.h"
#include "game/state/GameData.h"
#include "game/state/GameState.h"
#include "game/ui/Toolkit.h"
#include "game/ui/TownList.h"
#include "platform/Json.h"

namespace battle {

enum class BattleOutcome : int {
  NotFought,  // an empty party record, or the scene could not be loaded
  Won,
  Lost,  // the defeat request is set: the main loop runs event 99999
  Fled,
  Teleported,  // a teleport magic carried the party to a town
  Stopped,     // the game is quitting
};

class Battle;

// in_battle (whether a battle runs: GameState's run.nestedWindowOpen), the
// running battle's round and enemies (none: null), and the battle's texts.
void FillBattleState(platform::Json& out, const game::GameState& state, const Battle* running);

// While it runs, the battle is what waits for the list windows: their
// choices and cancels come to it through the toolkit.
class Battle final : public ui::ListClient,
                     private ActionStage,
                     private BattleMessages,
                     private SceneSounds {
 public:
  // The party is 0-based (the editor's number minus 1). noEscape forbids
  // fleeing and teleport magic.
  Battle(game::GameState& state, const game::GameData& data, graphics::Screen& screen,
         ui::Toolkit& toolkit, BattleServices& services, int party, bool noEscape);
  ~Battle() override;
  Battle(const Battle&) = delete;
  Battle& operator=(const Battle&) = delete;

  // RunBattle: plays the battle out; returns when it is over.
  BattleOutcome Run();
  // The list windows' notifications (OnBattleSelect and OnBattleCancel).
  void OnListSelect(int slot, int value) override;
  void OnListCancel(int slot) override;
  // A paged list turned to another page: its rows are filled again.
  bool OnListPage(int slot, int page) override;
  // The Escape key and the right mouse button switch auto battle off.
  void StopAuto();
  void FillState(platform::Json& state) const;
  const BattleState& State() const { return b_; }

 private:
  // Set-up, loop and release (Battle.cpp).
  bool SetUp();
  void CopyEnemies();
  void OpenCommandWindow();
  void ReleasePictures();
  void WaitForEncounterSound(bool midi);
  bool Over() const;
  bool Stopping() const { return state_.run.Stopping(); }
  void HandleEvents();
  // Command input (Commands.cpp).
  bool FindCommandGiver(int from);
  bool FindPreviousGiver();
  void MarkCurrent();
  void CommandChosen(int row);
  void MagicChosen(int index);
  void ItemChosen(int index);
  // What the chosen magic (or the magic an item casts) asks for next.
  void AskForTarget(const data::MagicKindRule& rule, int memberColumn);
  void TargetChosen(int row);
  void TownChosen(int index);
  void EnemyChosen(int row);
  void OpenEnemyList(int slot, int x, int centreY);
  void OpenMemberList(int column);
  void OpenTownList();
  struct PagedRows {
    std::vector<std::string> names, values;
    std::vector<bool> disabled;
  };
  void OpenPagedList(int slot, PagedRows rows);
  void FillPage(int slot, int page);
  void EndMemberInput();
  void PlayWithoutCommands();
  void Cancelled(int slot);
  void AutoBattle();
  std::vector<int> LiveEnemies() const;  // left to right
  std::vector<int> LearnedMagic(int member) const;
  // Rounds (Round.cpp).
  void PlayRound();
  void MemberTurn(int member);
  void EnemyTurn(int slot);
  void StatusUpkeep();
  // Every enemy is down: the rewards (Rewards.h).
  void Victory();
  void AutoHealChoice(int member, BattleCommand& command);
  void Retarget(int& target);
  int EnemyBlowTarget() const;
  std::vector<int> LivingMembers() const;
  std::vector<int> StandingEnemies() const;

  // ActionStage
  void PlaySound(std::string_view fileName) override;
  void PlaySystemMusic(int entry) override;
  void MemberHit(int member) override;
  void BlinkEnemy(int slot) override;
  void FadeOutEnemy(int slot, int transition) override;
  void DrawEnemies() override;
  void PlayAnimation(int animation, int slot) override;
  void Flash(graphics::TintMode mode, const graphics::Tint& tint) override;
  void RefreshStatusWindow() override;
  void ReselectPages() override;
  bool Riding() const override;
  // BattleMessages
  void ShowMessage(std::string_view text, double factor) override;
  void SetMessageText(std::string_view text);
  std::string Name(int who);
  int MessageWait() const;

  game::GameState& state_;
  const game::GameData& data_;
  graphics::Screen& screen_;
  ui::Toolkit& toolkit_;
  BattleServices& services_;
  BattleState b_;
  BattleScene scene_;
  ActionContext ctx_;
  bool defeat_ = false;
  // What the list windows reported: (slot, value), value -1 for a cancel.
  struct ListEvent {
    int slot;
    int value;
    bool cancel;
  };
  std::deque<ListEvent> events_;
  // The entries of the open lists: enemy slots, magic, items, towns.
  std::vector<int> enemyRows_, magicRows_, itemRows_;
  ui::TownList towns_;
  std::array<PagedRows, ui::kSlotCount> paged_;
};

}  // namespace battle

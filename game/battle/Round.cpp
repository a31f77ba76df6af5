// A round: turn order, each member's and enemy's turn, the end of the round
// with victory, defeat or the status upkeep.
#include <algorithm>

#include "game/battle/Actions.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Rewards.h"
#include "game/battle/Turns.h"
#include "game/common/Random.h"

namespace battle {

namespace {

// Passed to SetBattleCursor once the battle is decided, by defeat or by victory.
constexpr int kCursorArrow = 7;
constexpr int kPoisonDamage = 5;

// Draws one entry, with index 0 to size - 1. The list must not be empty, since the upper bound
// would then be -1; callers check for that first.
template <typename T>
T RandomOf(const std::vector<T>& list) {
  return list[static_cast<size_t>(game::Random::UpTo(static_cast<int>(list.size()) - 1))];
}

}  // namespace

// Only hp is looked at, so a sleeping or paralysed member is still listed. The list is a snapshot
// in party order and goes stale as soon as someone falls.
std::vector<int> Battle::LivingMembers() const {
  std::vector<int> out;
  for (int i = 0; i < state_.party.BattleMemberCount(); ++i) {
    if (state_.party.members[static_cast<size_t>(i)].hp > 0) out.push_back(i);
  }
  return out;
}

// Gives battler numbers, not slots: kEnemyBase is already added, so the result can be mixed with
// member indexes and must have the base taken off before it indexes b_.enemies.
std::vector<int> Battle::StandingEnemies() const {
  std::vector<int> out;
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    if (b_.EnemyStanding(s)) out.push_back(kEnemyBase + s);
  }
  return out;
}

void Battle::PlayRound() {
  toolkit_.CloseWindowSlot(ui::kBattleCommandSlot, true);
  ++b_.round;
  // The order is fixed once for the whole round. Battlers who fall before their turn stay in it,
  // and MemberTurn and EnemyTurn skip them by their hp.
  const std::vector<TurnEntry> order = BuildTurnOrder(b_, state_.party);
  for (const TurnEntry& turn : order) {
    // Turn entries are offset by kEnemyActorBase, while targets use kEnemyBase; each number has to
    // be turned back with its own base.
    if (turn.actor >= kEnemyActorBase) {
      EnemyTurn(turn.actor - kEnemyActorBase);
    } else {
      MemberTurn(turn.actor);
    }
    RefreshStatusWindow();
    // A successful escape sets exitValue to -1 and a teleport sets it to the town. Either one ends
    // the round here, before defeat, victory or upkeep is considered.
    if (b_.exitValue != 0 || Stopping()) return;
    if (CanFightCount(state_.party) == 0) break;
  }
  // Defeat is tested before victory, so a round that leaves neither side able to fight is lost and
  // pays nothing.
  if (CanFightCount(state_.party) == 0) {
    toolkit_.WaitForInput(2 * MessageWait());
    defeat_ = true;
    services_.SetBattleCursor(kCursorArrow);
    return;
  }
  if (b_.StandingEnemies() == 0) {
    Victory();
    return;
  }
  StatusUpkeep();
  // A battle is won however the last enemy falls, poison included: the
  // rewards and the end of a won battle follow.
  if (CanFightCount(state_.party) > 0 && b_.StandingEnemies() == 0) Victory();
  if (CanFightCount(state_.party) == 0 || b_.StandingEnemies() == 0) return;
  SetMessageText(data_.texts.Get(131));
  if (!b_.autoBattle) OpenCommandWindow();
}

void Battle::Victory() {
  services_.SetBattleCursor(kCursorArrow);
  CollectVictory(ctx_);
}

void Battle::StatusUpkeep() {
  // Both sides are collected before any poison is dealt; the hp test in the loop then drops
  // battlers who are no longer alive when their entry comes up.
  std::vector<int> who = LivingMembers();
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    if (b_.EnemyStanding(s)) who.push_back(kEnemyBase + s);
  }
  for (int w : who) {
    data::Battler* b = ctx_.BattlerAt(w);
    if (b == nullptr || b->hp <= 0) continue;
    if (b->status & data::kStatusPoison) {
      ShowMessage(Format(texts::kNameText, b->name.Str().c_str(), data_.texts.Get(132).data()), 1);
      if (w < kEnemyBase)
        screen_.ApplyTint(graphics::TintMode::FlashOnce, graphics::Tint{180, 0, 0, 0});
      ApplyDamage(ctx_, w, kPoisonDamage);
      if (w < kEnemyBase) RefreshStatusWindow();
    }
    // Poison has already been dealt, so hp is tested again: a battler it killed neither counts
    // down its sleep nor wakes.
    if (b->hp > 0 && (b->status & data::kStatusSleep)) {
      // The counter holds the upkeeps of certain sleep still to come. With 2, the next two upkeeps
      // lower it to 1 and 0, and from the third on each one wakes the battler on one of two draws.
      // A negative counter is left alone, so such a sleep does not end here.
      if (b->sleepCounter == 0) {
        if (game::Random::UpTo(1) == 0) {
          b->status &= static_cast<uint16_t>(~data::kStatusSleep);
          ShowMessage(Format(texts::kNameText, b->name.Str().c_str(), data_.texts.Get(44).data()),
                      1);
        }
      } else if (b->sleepCounter > 0) {
        --b->sleepCounter;
      }
    }
  }
}

// A draw of 0 to 9 favours the front of the party: 0 to 2 hit the first living member, 3 to 5 the
// second (or the only one), 6 to 8 a random one, and 9 the weakest. At least one member must be
// alive, which EnemyTurn checks before it calls.
int Battle::EnemyBlowTarget() const {
  const std::vector<int> living = LivingMembers();
  const int r = game::Random::UpTo(9);
  if (r <= 2) return living[0];
  if (r <= 5) return living.size() >= 2 ? living[1] : RandomOf(living);
  if (r <= 8) return RandomOf(living);
  int pick = living[0];
  for (int m : living) {
    // The comparison includes equality, so a tie goes to the later member: with hp 12, 5 and 5 the
    // third is picked.
    if (state_.party.members[static_cast<size_t>(m)].hp <=
        state_.party.members[static_cast<size_t>(pick)].hp) {
      pick = m;
    }
  }
  return pick;
}

void Battle::EnemyTurn(int slot) {
  data::Battler& e = b_.enemies[static_cast<size_t>(slot)];
  if (e.hp <= 0) return;
  const std::string name = e.name.Str();
  // Paralysis is tested before sleep, so an enemy with both shows one message. Either one costs
  // the turn.
  if (e.status & data::kStatusParalysis) {
    ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(49).data()), 1);
    return;
  }
  if (e.status & data::kStatusSleep) {
    ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(50).data()), 1);
    return;
  }
  const bool confused = (e.status & data::kStatusConfusion) != 0;
  if (confused) ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(51).data()), 1);
  const std::vector<int> living = LivingMembers();
  const std::vector<int> standing = StandingEnemies();
  // Everything below draws from these lists or takes their first entry, so neither may be empty.
  if (living.empty() || standing.empty()) return;

  std::vector<int> actions;
  // Zero entries are unused. A code listed twice is drawn twice as often, and an enemy with no
  // codes at all makes a plain attack.
  for (uint8_t a : e.actions) {
    if (a != 0) actions.push_back(a);
  }
  int code = actions.empty() ? 1 : RandomOf(actions);
  int target = -1;
  // A confused enemy picks a side first and then a battler in it, which may be itself. The target
  // chosen here replaces the usual choice for blows and magic alike.
  if (confused) target = game::Random::UpTo(1) == 0 ? RandomOf(living) : RandomOf(standing);
  const int self = kEnemyBase + slot;

  // Codes from 10 up cast the magic numbered code - 10, so 13 casts magic 3.
  if (code >= 10) {
    const int m = code - 10;
    const data::MagicRecord& magic = data_.databases.Magic(m);
    if (m >= static_cast<int>(data::kMagicCount) || e.mp < magic.mpCost) {
      code = 1;  // too little MP (or no such magic): a plain attack
    } else {
      if (!confused) {
        if (magic.Rule().AimedAtOwnSide()) {
          target = standing[0];
          for (int s : standing) {
            // Help goes to the enemy with the lowest hp, not to the one that has lost most; on
            // equal hp the later slot gets it.
            if (ctx_.BattlerAt(s)->hp <= ctx_.BattlerAt(target)->hp) target = s;
          }
        } else {
          target = RandomOf(living);
        }
      }
      scene_.LungeEnemy(slot, 0);
      CastMagic(ctx_, m, self, target, false);
      scene_.LungeEnemy(slot, 1);
      return;
    }
  }
  switch (code) {
    // The code itself goes to Attack as the kind of blow.
    case 1:
    case 2:
    case 3: {
      scene_.LungeEnemy(slot, 0);
      ShowMessage(Format(texts::kAttacks, name.c_str()), 0.5);
      if (!confused) target = EnemyBlowTarget();
      if (target >= kEnemyBase) scene_.PlayAnimation(kHitAnimation, target - kEnemyBase);
      Attack(ctx_, self, target, code);
      const data::Battler* t = ctx_.BattlerAt(target);
      // The second blow falls only on a target that survived the first; it is not moved to someone
      // else.
      if (code == kDoubleBlow && t != nullptr && t->hp > 0) {
        ShowMessage(data_.texts.Get(126), 0.5);
        if (target >= kEnemyBase) scene_.PlayAnimation(kHitAnimation, target - kEnemyBase);
        Attack(ctx_, self, target, code);
      }
      break;
    }
    // Codes 4 and 5 return from inside the switch because they made no lunge, so there is none to
    // take back at the end.
    case 4:
      ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(127).data()), 0.5);
      return;
    case 5:
      ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(128).data()), 0.5);
      // The hp is cleared before the fade because FadeOutEnemy repaints the enemies standing at
      // that moment and reveals the result.
      e.hp = 0;
      scene_.FadeOutEnemy(slot, 0);
      return;
    default:
      return;  // codes 6 to 9 mean nothing
  }
  scene_.LungeEnemy(slot, 1);
}

// Keeps a living target. Otherwise it takes the battler on the same side who has lost the most hp:
// 30 of 50 (20 lost) goes before 10 of 25 (15 lost), and ties go to the lower index. Starting from
// -1 lets an unhurt battler qualify; if nobody on that side lives, the target becomes its first
// index.
void Battle::Retarget(int& target) {
  const bool party = target < kEnemyBase;
  const data::Battler* t = ctx_.BattlerAt(target);
  if (t != nullptr && t->hp > 0) return;
  int best = party ? 0 : kEnemyBase;
  int bestDeficit = -1;
  const int count = party ? state_.party.BattleMemberCount() : static_cast<int>(data::kEnemySlots);
  for (int i = 0; i < count; ++i) {
    const data::Battler& b =
        party ? state_.party.members[static_cast<size_t>(i)] : b_.enemies[static_cast<size_t>(i)];
    if (b.hp <= 0) continue;
    const int deficit = b.maxHp - b.hp;
    if (deficit > bestDeficit) {
      bestDeficit = deficit;
      best = (party ? 0 : kEnemyBase) + i;
    }
  }
  target = best;
}

void Battle::AutoHealChoice(int member, BattleCommand& command) {
  ChooseAutoHeal(state_.party, data_.databases, member, LearnedMagic(member), command);
}

void Battle::MemberTurn(int member) {
  // A copy, so what confusion, automatic healing and retargeting change below lasts for this turn
  // only and b_.commands keeps the order as given.
  BattleCommand command = b_.commands[static_cast<size_t>(member)];
  const data::Battler& m = state_.party.members[static_cast<size_t>(member)];
  if (command.command == kNoCommand || m.hp <= 0) return;
  const std::string name = m.name.Str();
  if (m.status & data::kStatusParalysis) {
    ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(49).data()), 1);
    return;
  }
  if (m.status & data::kStatusSleep) {
    ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(50).data()), 1);
    return;
  }
  const std::vector<int> living = LivingMembers();
  const std::vector<int> standing = StandingEnemies();
  if (living.empty() || standing.empty()) return;
  const bool confused = (m.status & data::kStatusConfusion) != 0;
  if (confused) {
    ShowMessage(Format(texts::kNameText, name.c_str(), data_.texts.Get(51).data()), 1);
    // Confusion overrides whatever was ordered, escape and items included. One draw in four turns
    // the blow into a random learned magic, if there is one, and a separate one in four aims at
    // the member's own side.
    command.command = kFight;
    if (game::Random::UpTo(3) == 0) {
      const std::vector<int> learned = LearnedMagic(member);
      if (!learned.empty()) {
        command.command = kMagic;
        command.magic = RandomOf(learned);
      }
    }
    command.target = game::Random::UpTo(3) == 0 ? RandomOf(living) : RandomOf(standing);
  }
  if (command.command == kEscape) {
    const char* format =
        state_.party.BattleMemberCount() == 1 ? texts::kNameText : texts::kPartyText;
    ShowMessage(Format(format, name.c_str(), data_.texts.Get(123).data()), 0.5);
    if (b_.noEscape) {
      // EscapeChance works as a percentage against a draw of 0 to 99: a chance of 40 succeeds on 0
      // to 39. A failed attempt uses up the turn.
      ShowMessage(data_.texts.Get(124), 0.5);
    } else if (game::Random::UpTo(99) < EscapeChance(b_, state_.party)) {
      b_.exitValue = -1;
    } else {
      ShowMessage(data_.texts.Get(125), 0.5);
    }
    return;
  }
  // A confused member keeps the random action drawn above, and a silenced one keeps its order.
  if (b_.autoBattle && !confused && !(m.status & data::kStatusSilence)) {
    AutoHealChoice(member, command);
  }
  // A blow, or a magic whose kind allows it, goes to another battler when
  // its target fell meanwhile; a revive item keeps its fallen target.
  bool retarget = true;
  if (command.command == kMagic) retarget = data_.databases.Magic(command.magic).Rule().retarget;
  if (command.command == kItem) {
    // An item that casts a magic follows that magic's retarget rule; a negative result means it
    // casts none, and then the item kind decides.
    const int magic = ItemMagic(data_.databases, command.item);
    retarget = magic >= 0 ? data_.databases.Magic(magic).Rule().retarget
                          : data_.databases.ItemKindOf(command.item) != data::kItemRevive;
  }
  if (retarget && command.target >= 0) Retarget(command.target);
  switch (command.command) {
    case kFight:
      ShowMessage(Format(texts::kAttacks, name.c_str()), 0.5);
      // Animations are placed by enemy slot, so a confused blow at a party member plays none.
      if (command.target >= kEnemyBase) {
        scene_.PlayAnimation(kHitAnimation, command.target - kEnemyBase);
      }
      Attack(ctx_, member, command.target, kNormalBlow);
      break;
    case kMagic:
      CastMagic(ctx_, command.magic, member, command.target, false);
      break;
    case kItem:
      UseItem(ctx_, command.item, member, command.target);
      break;
    default:
      break;
  }
}

}  // namespace battle

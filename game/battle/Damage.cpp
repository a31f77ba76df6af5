// The damage step and the physical attack.
#include "game/battle/Actions.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Values.h"
#include "game/common/Random.h"

namespace battle {

// Moves a value by up to a fifth either way, and by at least 1, so 50 gives 40 to 60 and 3 gives 2
// to 4. An input of 0 gives -1 to 1, which is why the callers test the result for less than 1.
int Spread(int value) {
  const int spread = std::max(1, value / 5);
  return value + game::Random::UpTo(2 * spread) - spread;
}

// Expects a battler that still stands: on a fallen enemy the defeat part would run again and add
// its experience and gold a second time.
void ApplyDamage(ActionContext& ctx, int target, int amount) {
  data::Battler* t = ctx.BattlerAt(target);
  if (t == nullptr) return;
  const bool member = target < kEnemyBase;
  ctx.stage.PlaySound("punch.wav");
  if (member) {
    ctx.stage.MemberHit(target);
  } else {
    ctx.stage.BlinkEnemy(target - kEnemyBase);
  }
  // Capped at the HP left, so the message names the real loss and HP ends at 0 rather than below.
  amount = std::min<int>(amount, t->hp);
  const std::string name = Name(*t);
  if (member) {
    ctx.Show(Format(texts::kTookDamage, name.c_str(), amount, ctx.Text(86).data()), 0.5);
  } else {
    ctx.Show(Format(texts::kDealtDamage, name.c_str(), amount, ctx.Text(87).data()), 0.5);
  }
  t->hp = Store16(t->hp - amount);
  if (t->hp >= 1) return;
  if (member) {
    ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(45).data()), 0.5);
    t->status = 0;
    return;
  }
  ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(88).data()), 0.5);
  if (ctx.battle != nullptr) {
    BattleState& b = *ctx.battle;
    b.experienceSum += t->experience;
    b.goldSum += t->gold;
    // Only the first drop of a battle is kept. A drop chance of 10 with a highest luck of 50
    // succeeds on 15 rolls in 100; a chance of 0 never drops, whatever the luck.
    if (b.droppedItem < 0 && t->dropChance() > 0 &&
        game::Random::UpTo(99) < t->dropChance() + HighestLuck(ctx.Party()) / 10) {
      b.droppedItem = t->dropItem();
    }
  }
  ctx.stage.FadeOutEnemy(target - kEnemyBase, 3);
}

void Attack(ActionContext& ctx, int attacker, int target, int strength) {
  data::Battler* a = ctx.BattlerAt(attacker);
  data::Battler* t = ctx.BattlerAt(target);
  if (a == nullptr || t == nullptr) return;
  const bool memberTarget = target < kEnemyBase;
  const bool memberAttacker = attacker < kEnemyBase;
  const std::string name = Name(*t);
  auto refresh = [&] {
    if (memberAttacker || memberTarget) ctx.stage.RefreshStatusWindow();
  };
  if (t->hp <= 0) {
    ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(48).data()), 0.5);
    return;
  }
  // Against a target more than 10 points quicker, half of the attacks end here without damage.
  if (t->agility - a->agility > 10 && game::Random::UpTo(1) == 0) {
    const int pick = game::Random::UpTo(2);
    const size_t text = static_cast<size_t>((memberTarget ? 73 : 80) + pick);
    ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(text).data()), 0.5);
    return;
  }
  // Half the defence counts: attack 60 against defence 40 gives 40, which Spread turns into 32 to
  // 48.
  int damage = Spread(a->attack - t->defence / 2);
  if (damage < 1) {
    const int pick = game::Random::UpTo(2);
    const size_t text = static_cast<size_t>((memberTarget ? 76 : 83) + pick);
    ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(text).data()), 0.5);
    return;
  }
  bool critical = false;
  size_t criticalText = 71;
  // Members roll for a critical hit, 10 in 100 with luck 50. Other attackers get one only through
  // kStrongBlow, without a roll.
  if (memberAttacker) {
    critical = game::Random::UpTo(99) < a->luck / 10 + 5;
    criticalText = memberTarget ? 72 : 71;
  } else if (strength == kStrongBlow) {
    critical = true;
    criticalText = memberTarget ? 71 : 72;
  }
  if (critical) {
    ctx.Show(ctx.Text(criticalText), 0.5);
    damage *= 2;
  }
  ApplyDamage(ctx, target, damage);
  refresh();
}

}  // namespace battle

// Casting magic: the 22 kinds with effectiveness, magic defence and the group
// rules.
#include "game/battle/Actions.h"
#include "game/battle/AnimationTables.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Values.h"
#include "game/common/Random.h"

namespace battle {

namespace {

// Members of the target side that a group magic goes over, in slot order.
struct Side {
  // Battler number of the first slot, 0 for the party and kEnemyBase for the enemies.
  int first = 0;
  int count = 0;
};

// Only the side of the target matters, not its slot. Outside battle the enemy side has a count of
// 0, so OverSide has nothing to go over.
Side SideOf(ActionContext& ctx, int target) {
  if (target < kEnemyBase) return {0, ctx.Party().BattleMemberCount()};
  return {kEnemyBase, ctx.battle != nullptr ? ctx.battle->enemyCount : 0};
}

void ShowName(ActionContext& ctx, const data::Battler& b, size_t text) {
  ctx.Show(Format(texts::kNameText, Name(b).c_str(), ctx.Text(text).data()), 0.5);
}

// The format has to take exactly one string, the battler's name.
void ShowFormat(ActionContext& ctx, const char* format, const data::Battler& b) {
  ctx.Show(Format(format, Name(b).c_str()), 0.5);
}

// Sets a status bit with its two messages (newly set, already set).
void Inflict(ActionContext& ctx, data::Battler& t, uint16_t bit, size_t newly) {
  // Relies on the two texts standing next to each other: poison shows 30 when new and 31 when
  // already there. The message comes before the bit is set, because afterwards the test would
  // always find it.
  ShowName(ctx, t, (t.status & bit) ? newly + 1 : newly);
  t.status |= bit;
}

// Kind 1 and 12: every standing battler of the side, each with its own
// effectiveness.
void OverSide(ActionContext& ctx, int m, int target, bool heal) {
  const data::MagicRecord& magic = ctx.data.databases.Magic(m);
  const Side side = SideOf(ctx, target);
  for (int i = 0; i < side.count; ++i) {
    const int who = side.first + i;
    data::Battler* b = ctx.BattlerAt(who);
    if (b == nullptr || b->hp <= 0) continue;
    int eff = b->magicEffectiveness[static_cast<size_t>(m)];
    // The group damage magic takes off magic defence whatever its number.
    if (!heal && who < kEnemyBase) eff = std::max(0, eff - b->magicDefence);
    // Effectiveness is a percentage: 120 less a magic defence of 30 is 90, and power 50 then gives
    // 45, spread to 36 to 54.
    const int value = Spread(magic.power * eff / 100);
    if (value < 1) {
      ShowName(ctx, *b, 66);
    } else if (!heal) {
      ApplyDamage(ctx, who, value);
    } else {
      // Unlike the single heal, a battler already at full HP is passed over without a message.
      const int before = b->hp;
      b->hp = Store16(std::min<int>(b->hp + value, b->maxHp));
      if (b->hp != before) ShowFormat(ctx, texts::kHpRestored, *b);
    }
  }
}

}  // namespace

// Runs in a fixed order: target, cost, animation, effectiveness, effect. With fromItem set, the
// caster is neither named nor checked nor charged, since the item was the price.
void CastMagic(ActionContext& ctx, int m, int caster, int target, bool fromItem) {
  if (m < 0 || m >= static_cast<int>(data::kMagicCount)) return;
  const bool inBattle = ctx.InBattle();
  if (!inBattle && !fromItem) ctx.stage.CloseMenuWindows();
  const data::MagicRecord& magic = ctx.data.databases.Magic(m);
  const int kind = magic.kind;
  const data::MagicKindRule& rule = magic.Rule();
  // For the town magic the target argument carries a town number. It is moved out and target set
  // to 0, so that the code below, which tells members from enemies by this number, takes the
  // party's branch.
  int town = 0;
  if (rule.target == data::MagicTarget::Town) {
    town = target;
    target = 0;
  } else if (rule.target == data::MagicTarget::ReturnTown) {
    target = 0;
  }
  if (!fromItem) {
    data::Battler* c = ctx.BattlerAt(caster);
    if (c == nullptr) return;
    ctx.Show(Format(texts::kUserItemText, Name(*c).c_str(), magic.name.Str().c_str(),
                    ctx.Text(60).data()),
             0.5);
    if (c->status & data::kStatusSilence) {
      ctx.Show(ctx.Text(61), 0.5);
      return;
    }
    // MP equal to the cost is enough. The cost is taken before the effect is known, so a magic
    // that fails later is still paid for.
    if (c->mp < magic.mpCost) {
      ctx.Show(ctx.Text(62), 0.5);
      return;
    }
    c->mp = Store16(c->mp - magic.mpCost);
  }

  const int animation = AnimationOfMagic(ctx.data.databases, m);
  // The party's side gets a flash and, if the rule asks for it, the sound of the animation's first
  // effect. Enemies get the full animation, with -1 standing for the whole group.
  if (target < kEnemyBase) {
    if (const AnimationRecord* a = Animation(animation)) {
      if (rule.soundOnParty) {
        if (const EffectRecord* e = Effect(a->effects[0])) ctx.stage.PlaySound(SoundName(e->sound));
      }
      ctx.stage.Flash(a->tintMode, a->tint);
    }
  } else {
    ctx.stage.PlayAnimation(animation, rule.Group() ? -1 : target - kEnemyBase);
  }

  data::Battler* t = ctx.BattlerAt(target);
  int value = 0;
  int eff = 0;
  // Only this branch checks t for null and fills value and eff. The cases below that use them
  // count on their kind's rule being single target, so a new kind of that sort needs the matching
  // rule.
  if (rule.SingleTarget()) {
    if (t == nullptr) return;
    eff = t->magicEffectiveness[static_cast<size_t>(m)];
    // Magic defence goes by the magic's number, not its kind: the first
    // eleven magic of the table, whatever they do, are the ones it softens
    // on a single member (the group damage takes it off for every number).
    if (target < kEnemyBase && m <= 10) eff = std::clamp(eff - t->magicDefence, 0, 200);
    // Revival is the one kind that may go on with a fallen target.
    if (kind != data::kMagicRevive && t->hp <= 0) {
      ctx.Show(ctx.Text(65), 0.5);
      return;
    }
    // This gate holds for status magic too, where value serves as the test of success. With an
    // effectiveness of 0 Spread yields -1 to 1, so a 1 can still get through.
    value = Spread(magic.power * eff / 100);
    if (value < 1) {
      ShowName(ctx, *t, 66);
      return;
    }
  }

  switch (kind) {
    case data::kMagicDamage:
      ApplyDamage(ctx, target, value);
      break;
    case data::kMagicDamageAll:
      OverSide(ctx, m, target, false);
      break;
    case data::kMagicPoison:
      Inflict(ctx, *t, data::kStatusPoison, 30);
      break;
    case data::kMagicParalysis:
      Inflict(ctx, *t, data::kStatusParalysis, 33);
      break;
    case data::kMagicSilence:
      Inflict(ctx, *t, data::kStatusSilence, 36);
      break;
    case data::kMagicConfusion:
      Inflict(ctx, *t, data::kStatusConfusion, 39);
      break;
    case data::kMagicSleep:
      Inflict(ctx, *t, data::kStatusSleep, 42);
      break;
    case data::kMagicInstantDown:
      ShowName(ctx, *t, 45);
      // HP is set directly and not through ApplyDamage, so the battle's experience, gold and drop
      // stay as they are; the fade-out has to be asked for here.
      t->hp = 0;
      if (target >= kEnemyBase) ctx.stage.FadeOutEnemy(target - kEnemyBase, 3);
      break;
    case data::kMagicLowerAttack:
      // The value is taken off in points, not percent. For party members CollectVictory later
      // writes attack, defence and agility back from the battle's saved values.
      t->attack = Store16(t->attack - value);
      ShowFormat(ctx, texts::kAttackLowered, *t);
      break;
    case data::kMagicLowerDefence:
      t->defence = Store16(t->defence - value);
      ShowFormat(ctx, texts::kDefenceLowered, *t);
      break;
    case data::kMagicLowerAgility:
      t->agility = Store16(t->agility - value);
      ShowFormat(ctx, texts::kAgilityLowered, *t);
      break;
    case data::kMagicRestoreHp: {
      const int before = t->hp;
      t->hp = Store16(std::min<int>(t->hp + value, t->maxHp));
      if (t->hp == before) {
        ShowName(ctx, *t, 67);
      } else {
        ShowFormat(ctx, texts::kHpRestored, *t);
      }
      break;
    }
    case data::kMagicRestoreHpAll:
      OverSide(ctx, m, target, true);
      break;
    case data::kMagicRestoreMp: {
      const int before = t->mp;
      t->mp = Store16(std::min<int>(t->mp + value, t->maxMp));
      if (t->mp == before) {
        ShowName(ctx, *t, 67);
      } else {
        ShowFormat(ctx, texts::kMpRestored, *t);
      }
      break;
    }
    case data::kMagicCurePoison:
      if (!(t->status & data::kStatusPoison)) {
        ShowName(ctx, *t, 67);
      } else {
        ShowName(ctx, *t, 32);
        t->status &= static_cast<uint16_t>(~data::kStatusPoison);
      }
      break;
    case data::kMagicCureStatus:
      CureStatuses(ctx, *t);
      break;
    case data::kMagicRevive: {
      if (t->hp > 0) {
        ShowName(ctx, *t, 67);
        break;
      }
      // The roll runs from 0 to 99 and fails above eff: with 60, the results 0 to 60 succeed and
      // 61 to 99 fail.
      if (game::Random::UpTo(99) > eff) {
        ctx.Show(Format(texts::kNameNameText, ctx.Text(47).data(), Name(*t).c_str(),
                        ctx.Text(48).data()),
                 0.5);
        break;
      }
      const int p = std::min<int>(magic.power, 100);
      // Max HP 200 and power 50 give 100, moved by -3 to 3, so 97 to 103. The next line keeps the
      // result between 1 and max HP, as a small share could fall to 0 or below.
      int hp = t->maxHp * p / 100 + game::Random::UpTo(6) - 3;
      hp = std::min<int>(std::max(hp, 1), t->maxHp);
      t->hp = Store16(hp);
      t->status &= static_cast<uint16_t>(~data::kStatusDown);
      // A fallen enemy was faded out, so the enemies have to be drawn again.
      if (target >= kEnemyBase) ctx.stage.DrawEnemies();
      ShowName(ctx, *t, 46);
      break;
    }
    case data::kMagicRaiseAttack:
      t->attack = Store16(t->attack + value);
      ShowFormat(ctx, texts::kAttackRaised, *t);
      break;
    case data::kMagicRaiseDefence:
      t->defence = Store16(t->defence + value);
      ShowFormat(ctx, texts::kDefenceRaised, *t);
      break;
    case data::kMagicRaiseAgility:
      t->agility = Store16(t->agility + value);
      ShowFormat(ctx, texts::kAgilityRaised, *t);
      break;
    case data::kMagicTeleport:
      // The inBattle test comes first because ctx.battle is only read during a battle.
      if (inBattle && ctx.battle->noEscape) {
        ctx.Show(ctx.Text(63), 0.5);
      } else if (!TeleportToTown(ctx, town)) {
        ctx.Show(ctx.Text(64), 0.5);
      }
      break;
    case data::kMagicReturn: {
      // A town of 0 or less means there is nowhere to return to; this ends in text 64, even in a
      // battle that forbids escape.
      const int returnTown = ctx.state.places.returnTown;
      if (returnTown > 0 && inBattle && ctx.battle->noEscape) {
        ctx.Show(ctx.Text(63), 0.5);
        // Leaving early skips nothing, since the menu below is only closed outside battle.
        return;
      }
      if (returnTown <= 0 || !TeleportToTown(ctx, returnTown)) ctx.Show(ctx.Text(64), 0.5);
      break;
    }
    default:
      break;
  }
  // For items UseItem closes the menu after this call.
  if (!inBattle && !fromItem) ctx.stage.CloseMenu();
}

}  // namespace battle

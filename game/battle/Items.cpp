// Using items: the effects of item kinds 6 to 17, and the magic of the kinds
// from 18 on.
#include "game/battle/Actions.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Values.h"

namespace battle {

namespace {

// Upper bound for the stats that items raise. The raising magic in CastMagic does not use it and
// is bounded by Store16 alone.
constexpr int kStatCap = 10000;

// A raised stat: a result of 0 or more is capped, a lowered one stays.
int16_t Raise(int value, int by) {
  // Added as int, so the sum is complete before it is capped: 9990 raised by 20 gives 10000, while
  // 5 with -8 stays at -3.
  const int v = value + by;
  return Store16(v >= 0 ? std::min(v, kStatCap) : v);
}

void ShowName(ActionContext& ctx, const data::Battler& b, size_t text, double factor = 0.5) {
  ctx.Show(Format(texts::kNameText, Name(b).c_str(), ctx.Text(text).data()), factor);
}

// Works on one party member. UseItem has already taken the item out of the stock, so the refusals
// here cost one as well.
void ItemEffect(ActionContext& ctx, int kind, data::Battler& m, int power) {
  // A fallen member can only be revived; this test keeps the other kinds from healing or raising
  // one whose HP is 0.
  if (kind != data::kItemRevive && m.hp <= 0) {
    ctx.Show(ctx.Text(65), 0.5);
    return;
  }
  const std::string name = Name(m);
  switch (kind) {
    case data::kItemRestoreHp: {
      const int before = m.hp;
      // With 80 of 100 HP and a power of 50 the result is 100. An unchanged value means there was
      // nothing to restore and selects the other message.
      m.hp = Store16(std::min<int>(m.hp + power, m.maxHp));
      if (m.hp == before) {
        ShowName(ctx, m, 67);
      } else {
        ctx.Show(Format(texts::kHpRestored, name.c_str()), 0.5);
      }
      return;
    }
    case data::kItemRestoreMp: {
      const int before = m.mp;
      m.mp = Store16(std::min<int>(m.mp + power, m.maxMp));
      if (m.mp == before) {
        ShowName(ctx, m, 67);
      } else {
        ctx.Show(Format(texts::kMpRestored, name.c_str()), 0.5);
      }
      return;
    }
    case data::kItemCurePoison:
      if (!(m.status & data::kStatusPoison)) {
        ShowName(ctx, m, 67);
      } else {
        ShowName(ctx, m, 32);
        m.status &= static_cast<uint16_t>(~data::kStatusPoison);
      }
      return;
    case data::kItemCureStatus:
      CureStatuses(ctx, m);
      return;
    case data::kItemRevive: {
      if (m.hp > 0) {
        ShowName(ctx, m, 67);
        return;
      }
      // A percentage of max HP, at most 100 and without a random part: power 50 on 250 gives 125.
      // The lower bound of 1 matters for small maxima, since 1 * 50 / 100 is 0 and the member
      // would stay down.
      const int p = std::min(power, 100);
      m.hp = Store16(std::max(m.maxHp * p / 100, 1));
      m.status &= static_cast<uint16_t>(~data::kStatusDown);
      ShowName(ctx, m, 46);
      return;
    }
    default:
      break;
  }
  // Keeps the index into kLabels within the table. The labels stand in the order of the kinds, so
  // a new raising kind needs its label at the same place.
  if (kind < data::kItemRaiseMaxHp || kind > data::kItemRaiseLuck) return;
  static constexpr const char* kLabels[] = {
      texts::kLabelMaxHp,        texts::kLabelMaxMp,   texts::kLabelStrength, texts::kLabelVitality,
      texts::kLabelIntelligence, texts::kLabelAgility, texts::kLabelLuck};
  // Built from the item's power before the stat changes, so the text names the power and not the
  // difference left after capping.
  std::string text =
      Format(texts::kStatRaised, name.c_str(), kLabels[kind - data::kItemRaiseMaxHp], power);
  switch (kind) {
    case data::kItemRaiseMaxHp:
      m.maxHp = Raise(m.maxHp, power);
      break;
    case data::kItemRaiseMaxMp:
      m.maxMp = Raise(m.maxMp, power);
      break;
    case data::kItemRaiseStrength:
      m.strength = Raise(m.strength, power);
      // Attack moves by the same amount as strength instead of being worked out again from the
      // equipment.
      m.attack = Store16(std::clamp(m.attack + power, 0, kStatCap));
      text += Format(texts::kAttackLine, power);
      break;
    case data::kItemRaiseVitality:
      m.vitality = Raise(m.vitality, power);
      m.defence = Store16(std::clamp(m.defence + power, 0, kStatCap));
      // Each point of vitality is worth 10 max HP, so power 3 adds 30. The lower bound is 1 here,
      // against 0 for max MP, because a negative power must not leave a member without max HP.
      m.maxHp = Store16(std::clamp(m.maxHp + 10 * power, 1, kStatCap));
      text += Format(texts::kDefenceLine, power);
      text += Format(texts::kMaxHpLine, 10 * power);
      break;
    case data::kItemRaiseIntelligence:
      m.intelligence = Raise(m.intelligence, power);
      m.maxMp = Store16(std::clamp(m.maxMp + 10 * power, 0, kStatCap));
      text += Format(texts::kMaxMpLine, 10 * power);
      break;
    case data::kItemRaiseAgility:
      m.agility = Raise(m.agility, power);
      break;
    case data::kItemRaiseLuck:
      m.luck = Raise(m.luck, power);
      break;
    default:
      break;
  }
  ctx.Show(text, 1);
}

}  // namespace

// Kinds from kItemCastsMagic on count through the magic table: the first gives magic 0, the third
// magic 2. Other kinds, and those past the end of the table, give -1.
int ItemMagic(const data::DatabaseTables& tables, int item) {
  const int kind = tables.ItemKindOf(item);
  if (kind < data::kItemCastsMagic) return -1;
  const int m = kind - data::kItemCastsMagic;
  return m < static_cast<int>(data::kMagicCount) ? m : -1;
}

// The kind stored in the magic's record, as opposed to its number in the table; -1 if the item
// casts nothing.
int ItemMagicKind(const data::DatabaseTables& tables, int item) {
  const int m = ItemMagic(tables, item);
  return m < 0 ? -1 : tables.Magic(m).kind;
}

void UseItem(ActionContext& ctx, int n, int user, int target) {
  if (n < 0 || n >= static_cast<int>(data::kItemCount)) return;
  const bool inBattle = ctx.InBattle();
  if (!inBattle) ctx.stage.CloseMenuWindows();
  const data::DatabaseTables& db = ctx.data.databases;
  const data::ItemRecord& item = db.Item(n);
  const int kind = item.kind;
  const int magic = ItemMagic(db, n);
  const int magicKind = ItemMagicKind(db, n);
  data::Battler* u = ctx.BattlerAt(user);
  if (u == nullptr) return;
  // A reference into the party's stock, so the writes below change the stock itself.
  int16_t& count = ctx.Party().items[static_cast<size_t>(n)];
  const std::string userName = Name(*u);
  if (count <= 0) {
    ctx.Show(Format(texts::kUserItemText, userName.c_str(), item.name.Str().c_str(),
                    ctx.Text(122).data()),
             1);
    return;
  }
  ctx.Show(
      Format(texts::kUserItemText, userName.c_str(), item.name.Str().c_str(), ctx.Text(121).data()),
      0.5);
  // Kinds without a use return before the count goes down, so trying them costs nothing.
  if (kind < data::kItemRestoreHp) {
    ctx.Show(ctx.Text(64), 0.5);
    return;
  }
  // The item is spent before its effect is decided; a wrong target or a magic without effect does
  // not give it back.
  count = Store16(count - 1);
  // The last one is gone, so the item pages have to be built and selected anew.
  if (count <= 0) {
    count = 0;
    ctx.state.pagesDirty = true;
    ctx.stage.ReselectPages();
  }
  if (!inBattle && magicKind >= 0 && data::MagicKindOf(magicKind).field != data::FieldUse::Field) {
    ctx.Show(ctx.Text(64), 0.5);
    return;
  }
  // Effect items reach party members only. An enemy number becomes a null battler and ends in the
  // refusal text.
  if (kind <= data::kItemRaiseLuck) {
    data::Battler* t = target < kEnemyBase ? ctx.BattlerAt(target) : nullptr;
    if (t == nullptr) {
      ctx.Show(ctx.Text(64), 0.5);
    } else {
      ItemEffect(ctx, kind, *t, item.power);
    }
  } else if (target == -1 || magic < 0) {
    ctx.Show(ctx.Text(64), 0.5);
  } else {
    // The last argument marks an item cast, for which CastMagic leaves out the cast message, the
    // silence check, the MP cost and the handling of the menu. Opening and closing steps are
    // therefore done in this method.
    CastMagic(ctx, magic, user, target, true);
  }
  if (!inBattle) ctx.stage.CloseMenu();
}

}  // namespace battle

// Curing and setting status, and the teleport to a town.
#include "game/battle/Actions.h"
#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/battle/Values.h"

namespace battle {

void CureStatuses(ActionContext& ctx, data::Battler& b) {
  const std::string name = Name(b);
  // Poison is not among these: a battler who is only poisoned gets the message below and stays
  // poisoned.
  constexpr uint16_t kCurable =
      data::kStatusParalysis | data::kStatusSilence | data::kStatusConfusion | data::kStatusSleep;
  if ((b.status & kCurable) == 0) {
    ctx.Show(Format(texts::kNameText, name.c_str(), ctx.Text(67).data()), 0.5);
    return;
  }
  static constexpr struct {
    uint16_t bit;
    size_t text;
  } kCures[] = {{data::kStatusParalysis, 35},
                {data::kStatusSilence, 38},
                {data::kStatusConfusion, 41},
                {data::kStatusSleep, 44}};
  std::string text;
  for (const auto& cure : kCures) {
    // The lines are gathered while the bits are still set and shown as one message after they are
    // cleared.
    if (b.status & cure.bit) text += name + std::string(ctx.Text(cure.text)) + "\n";
  }
  b.status &= static_cast<uint16_t>(~kCurable);
  ctx.Show(text, 1);
}

void SetStatus(data::Battler& member, int operation) {
  switch (operation) {
    case 0:
      member.status = 0;
      break;
    case 1:
      member.status |= data::kStatusPoison;
      break;
    case 2:
      member.status |= data::kStatusParalysis;
      break;
    case 3:
      // Only hp changes; the status bits stay as they were.
      member.hp = 0;
      break;
    default:
      break;
  }
}

bool TeleportToTown(ActionContext& ctx, int town) {
  // The lower limit also keeps the number apart from the other exitValue meanings, 0 for a battle
  // going on and -1 for an escape.
  if (town < 1 || town > 500) return false;
  const data::MapRecord* record = ctx.data.project.FindMap(static_cast<uint32_t>(town));
  if (record == nullptr || !record->IsArea() || ctx.stage.Riding()) return false;
  if (record->destinationMap < 0) return false;
  const data::MapRecord* destination =
      ctx.data.project.FindMap(static_cast<uint32_t>(record->destinationMap));
  if (destination == nullptr || destination->kind >= data::kMapArea) return false;
  const int x = record->destinationX;
  const int y = record->destinationY;
  // The arrival point must lie inside the destination: on a map 20 wide, x may be 0 to 19.
  if (x < 0 || y < 0 || x >= destination->width || y >= destination->height) return false;
  ctx.stage.PlaySound("wibble.wav");
  if (ctx.InBattle()) {
    // In battle the move is only noted; PlayRound sees the non-zero value after the current turn
    // and stops the round.
    ctx.battle->exitValue = town;
  } else {
    ctx.stage.MoveToTown(record->destinationMap, x, y);
  }
  return true;
}

}  // namespace battle

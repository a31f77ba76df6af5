// What a running battle holds: the enemy party being fought, the ten enemy
// slots, the commands of the four battle members, the rewards gathered so far
// and how the battle is to end. The rules read and change it directly.
#pragma once

#include <array>
#include <cstdint>

#include "game/data/Battler.h"
#include "game/data/Database.h"

namespace battle {

// Actors and targets: below 100 a party member's index, 100 + i enemy slot i.
constexpr int kEnemyBase = 100;
constexpr int kBattleMembers = 4;

enum Command : int { kNoCommand = -1, kFight = 0, kMagic = 1, kItem = 2, kEscape = 3 };

struct BattleCommand {
  int command = kNoCommand;
  // A party member, 100 + an enemy slot, or for teleport magic a town map.
  int target = 0;
  int item = 0;
  int magic = 0;
};

struct SavedStats {
  int16_t attack = 0;
  int16_t defence = 0;
  int16_t agility = 0;
};

struct BattleState {
  bool noEscape = false;  // the caller forbids fleeing and teleport magic
  int partyIndex = -1;    // 0-based enemy party number
  data::EnemyParty party;
  int enemyCount = 0;
  std::array<data::Battler, data::kEnemySlots> enemies{};
  std::array<BattleCommand, kBattleMembers> commands{};
  int currentMember = 0;
  bool autoBattle = false;
  int round = 0;  // rounds played so far

  int32_t experienceSum = 0;
  int32_t goldSum = 0;
  int droppedItem = -1;
  std::array<SavedStats, 8> saved{};

  // 0 none, -1 the party fled, above 0 the town map a teleport chose.
  int exitValue = 0;

  bool EnemyStanding(int slot) const {
    return slot >= 0 && slot < static_cast<int>(data::kEnemySlots) && enemies[slot].hp > 0;
  }
  int StandingEnemies() const {
    int n = 0;
    for (const data::Battler& e : enemies) n += e.hp > 0 ? 1 : 0;
    return n;
  }
};

}  // namespace battle

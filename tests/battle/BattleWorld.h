// A small battle world for the rule tests: a party, enemy slots, the tables,
// and recorders for the messages and the picture calls the rules make.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "game/battle/ActionContext.h"
#include "game/battle/Format.h"
#include "game/common/Random.h"

namespace battle::testing {

// Keeps each message with its factor in the order shown, so a test can check the text, the factor
// and the sequence without a display.
struct MessageLog : BattleMessages {
  std::vector<std::pair<std::string, double>> shown;
  void ShowMessage(std::string_view text, double factor) override {
    shown.emplace_back(std::string(text), factor);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& s : shown) out.push_back(s.first);
    return out;
  }
  // Compares whole texts, so a part of a message does not count as found.
  bool Has(std::string_view text) const {
    for (const auto& s : shown) {
      if (s.first == text) return true;
    }
    return false;
  }
};

// Turns the stage calls into strings in one shared list, which lets a test check the order of
// sounds and pictures against each other: FadeOutEnemy(0, 3) is kept as "fade 0 3". Riding is a
// question, not an action, and leaves no entry; tests set its answer through `riding`.
struct StageLog : ActionStage {
  std::vector<std::string> calls;
  bool riding = false;
  void PlaySound(std::string_view name) override { calls.push_back("sound " + std::string(name)); }
  void PlaySystemMusic(int entry) override { calls.push_back(Format("music %d", entry)); }
  void MemberHit(int m) override { calls.push_back(Format("hit %d", m)); }
  void BlinkEnemy(int s) override { calls.push_back(Format("blink %d", s)); }
  void FadeOutEnemy(int s, int t) override { calls.push_back(Format("fade %d %d", s, t)); }
  void DrawEnemies() override { calls.push_back("draw"); }
  void PlayAnimation(int a, int s) override { calls.push_back(Format("animation %d %d", a, s)); }
  void Flash(graphics::TintMode mode, const graphics::Tint& t) override {
    calls.push_back(Format("flash %d %d %d %d", static_cast<int>(mode), t.red, t.green, t.blue));
  }
  void RefreshStatusWindow() override { calls.push_back("status"); }
  void CloseMenuWindows() override { calls.push_back("close windows"); }
  void CloseMenu() override { calls.push_back("close menu"); }
  void ReselectPages() override { calls.push_back("pages"); }
  bool Riding() const override { return riding; }
  void MoveToTown(int map, int x, int y) override {
    calls.push_back(Format("move %d %d %d", map, x, y));
  }
  bool Has(std::string_view call) const {
    for (const auto& c : calls) {
      if (c == call) return true;
    }
    return false;
  }
};

// HP and MP start full, so a healing test must lower them first. Effectiveness is 100 for all
// magic, which lets a spell's power count unchanged until a test says otherwise.
inline data::Battler MakeBattler(const char* name, int hp, int attack = 10, int defence = 0,
                                 int agility = 10) {
  data::Battler b;
  b.name.Set(name);
  b.hp = b.maxHp = static_cast<int16_t>(hp);
  b.mp = b.maxMp = 50;
  b.attack = static_cast<int16_t>(attack);
  b.defence = static_cast<int16_t>(defence);
  b.agility = static_cast<int16_t>(agility);
  b.magicEffectiveness.fill(100);
  b.level = 1;
  return b;
}

struct BattleWorld {
  game::GameState state;
  game::GameData data;
  BattleState battle;
  MessageLog messages;
  StageLog stage;
  // Declared last because its initialiser uses the members above. It holds the address of this
  // world's `battle`, so a copied world would still point at the first one; tests build a new
  // world instead. Setting `ctx.battle` to null gives the rules outside a battle.
  ActionContext ctx{state, data, messages, stage, &battle};

  explicit BattleWorld(int members = 4, int enemies = 3) {
    // Every new world restarts the random series, so a test that wants another seed must set it
    // after building the world.
    game::Random::Seed(1);
    static const char* kNames[] = {"Aki", "Ben", "Cho", "Dan", "Eri", "Fin", "Gus", "Hal"};
    // All eight members are filled whatever `members` says; `partySize` alone decides who takes
    // part. A number past the party thus meets a healthy battler, and a missing range check shows
    // up as a change.
    for (int i = 0; i < 8; ++i) {
      state.party.members[i] = MakeBattler(kNames[i], 100);
      state.party.members[i].heroNumber = static_cast<int8_t>(i);
      state.party.order[i] = static_cast<uint8_t>(i);
      state.party.equipment[i].fill(-1);
    }
    state.party.partySize = members;
    battle.enemyCount = enemies;
    // Ten names are listed, so `enemies` must not exceed ten.
    static const char* kEnemies[] = {"Slime", "Bat", "Wolf", "Imp", "Orc",
                                     "Eel",   "Elf", "Ent",  "Yak", "Zed"};
    for (int i = 0; i < enemies; ++i) battle.enemies[i] = MakeBattler(kEnemies[i], 30);
    data.project.currency.Set("G");
  }

  data::Battler& Member(int i) { return state.party.members[static_cast<size_t>(i)]; }
  data::Battler& Enemy(int i) { return battle.enemies[static_cast<size_t>(i)]; }
  // Gives a game text by number, so that expectations follow the text table instead of repeating
  // its wording.
  std::string T(size_t n) const { return std::string(data.texts.Get(n)); }
  void SetMagic(int m, int kind, int power, int cost = 0, const char* name = "Spell") {
    data.databases.magic[static_cast<size_t>(m)].kind = static_cast<int16_t>(kind);
    data.databases.magic[static_cast<size_t>(m)].power = static_cast<int16_t>(power);
    data.databases.magic[static_cast<size_t>(m)].mpCost = static_cast<int16_t>(cost);
    data.databases.magic[static_cast<size_t>(m)].name.Set(name);
  }
  // Defines the item and also sets how many the party carries, replacing any earlier count.
  void SetItem(int n, int kind, int power, const char* name = "Herb", int count = 1) {
    data.databases.items[static_cast<size_t>(n)].kind = static_cast<int16_t>(kind);
    data.databases.items[static_cast<size_t>(n)].power = static_cast<int16_t>(power);
    data.databases.items[static_cast<size_t>(n)].name.Set(name);
    state.party.items[static_cast<size_t>(n)] = static_cast<int16_t>(count);
  }
  // Empties the two logs and nothing else: HP, MP, items and statuses carry over to the next step
  // of a test.
  void Clear() {
    messages.shown.clear();
    stage.calls.clear();
  }
};

}  // namespace battle::testing

// The built-in tables of the magic animations: 42 effects (one strip of
// 128-pixel cells each), 100 animations made of them, the sound names the
// effects play, and which animation each magic shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/audio/SoundSystem.h"
#include "game/data/Database.h"
#include "game/graphics/Screen.h"

namespace battle {

constexpr int kEffectCount = 42;
constexpr int kAnimationCount = 100;
constexpr int kSoundNameCount = static_cast<int>(audio::kSoundEffectCount);
constexpr int kMaxAnimationEffects = 10;
constexpr int kHitAnimation = 99;  // the plain hit before a blow lands on an enemy

// Where an effect's cell goes.
enum PositionMode : int {
  kPositionRandom = -1,
  kPositionCentred = -2,  // centred on the target enemy
  kPositionAbove = -3,    // 32 pixels above the target's top
  kPositionBelow = -4,    // bottom edge 8 pixels below the target's bottom
};

struct EffectRecord {
  int repeat = 1;
  int positionMode = kPositionCentred;  // 0 or more: that x, with fixedY
  int fixedY = 0;
  int startMode = 0;  // -1 staggered, else the first tick
  int sound = 0;      // into the sound-name table
};

struct AnimationRecord {
  int effectCount = 1;
  int frameDelay = 100;   // ms
  int minimumLength = 3;  // ticks
  std::array<int, kMaxAnimationEffects> effects{};
  graphics::TintMode tintMode = graphics::TintMode::SoftFlash;
  graphics::Tint tint{};
};

const std::array<EffectRecord, kEffectCount>& BuiltinEffects();
const std::array<AnimationRecord, kAnimationCount>& BuiltinAnimations();
// Null outside the tables.
const EffectRecord* Effect(int e);
const AnimationRecord* Animation(int a);
// Sound n of the sound-name table; empty outside it.
std::string_view SoundName(int n);

// The animation number each magic gets from its kind, counted over the magic
// table in order.
std::array<int16_t, data::kMagicCount> MagicAnimationNumbers(const data::DatabaseTables& tables);
// Gives every magic its animation number (combined into the record's field,
// which the file leaves 0). Once, after MAGIC.DAT is read.
void BuildAnimations(data::DatabaseTables& tables);
// The animation of magic m, whether or not BuildAnimations has run.
int AnimationOfMagic(const data::DatabaseTables& tables, int m);

}  // namespace battle

/*
 * Derives the built-in effect and animation tables from short lists of numbers and gives each
 * magic an animation by its kind. Both tables are built on first use and then shared read-only;
 * building the animations pulls in the effects first, because an animation's minimum length
 * depends on its effect's start mode. The magic numbers are worked out from the kinds in the
 * database tables, so those must be filled in before BuildAnimations merges the numbers in.
 */
#include "game/battle/AnimationTables.h"

#include <algorithm>

#include "game/audio/SoundSystem.h"

namespace battle {

namespace {

bool In(int v, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

std::array<EffectRecord, kEffectCount> MakeEffects() {
  // Indexed by effect, each value being an index into audio::SoundEffectNames: effect 5 holds 28,
  // which is paku.wav.
  static constexpr int kSounds[kEffectCount] = {
      0,  18, 19, 15, 16, 28, 24, 32, 21, 23, 22, 8,  8,  25, 48, 48, 48, 52, 33, 27, 29,
      14, 43, 3,  34, 18, 33, 52, 16, 16, 16, 46, 46, 46, 46, 34, 25, 46, 13, 8,  18, 2};
  std::array<EffectRecord, kEffectCount> out{};
  for (int e = 0; e < kEffectCount; ++e) {
    EffectRecord& r = out[e];
    r.repeat = In(e, {3, 6, 13, 15, 19, 25, 30, 31, 36, 37}) ? 2 : 1;
    // No number stands in two of these lists, so the order of the tests is free; one in none of
    // them, such as 13, is centred.
    if (In(e, {3, 6, 11, 12, 23, 36})) {
      r.positionMode = kPositionRandom;
    } else if (In(e, {7, 8, 9, 10, 21, 31, 35, 37, 38})) {
      r.positionMode = kPositionAbove;
    } else if (In(e, {2, 4, 5, 14, 15, 28, 29, 33, 40})) {
      r.positionMode = kPositionBelow;
    } else {
      r.positionMode = kPositionCentred;
    }
    r.startMode =
        In(e, {1, 8, 9, 10, 11, 12, 19, 20, 21, 22, 23, 24, 25, 26, 30, 32, 35, 38, 41}) ? -1 : 0;
    r.sound = kSounds[e];
  }
  return out;
}

graphics::Tint MakeTint(int r, int g, int b, int grey) {
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
          static_cast<uint8_t>(grey)};
}

std::array<AnimationRecord, kAnimationCount> MakeAnimations() {
  static constexpr int kEffectOf[66] = {
      1,  40, 4,  2,  35, 6,  7,  5,  8,  10, 29, 9,  11, 12, 36, 13, 21, 20, 27, 32, 16, 16,
      15, 14, 30, 28, 3,  2,  35, 6,  7,  5,  23, 10, 29, 9,  11, 12, 36, 13, 21, 20, 27, 32,
      16, 16, 15, 14, 19, 22, 34, 18, 24, 26, 20, 20, 20, 14, 33, 16, 31, 14, 14, 14, 37, 37};
  const auto& effects = BuiltinEffects();
  std::array<AnimationRecord, kAnimationCount> out{};
  for (int a = 0; a < kAnimationCount; ++a) {
    AnimationRecord& r = out[a];
    r.effectCount = (a >= 24 && a <= 47) ? 10 : 1;
    // The remainder keeps the index inside the 66 entries; the hit animation bypasses the table
    // and takes effect 0.
    const int e = a == kHitAnimation ? 0 : kEffectOf[a % 66];
    r.effects.fill(e);
    r.frameDelay = a == kHitAnimation ? 1 : 100;
    // Ten copies of effect 30, whose start mode is -1, give 10; ten of effect 28, at 0, give 3, as
    // does a single effect.
    r.minimumLength = (r.effectCount >= 2 && effects[e].startMode == -1) ? 10 : 3;
    using graphics::TintMode;
    if (a <= 47) {
      // Animations 24 to 47 reuse the tints of 0 to 23: 30 gives 6, the blue soft flash.
      const int k = a % 24;
      if (k <= 3) {
        r.tintMode = TintMode::SoftFlash, r.tint = MakeTint(180, 0, 0, 0);
      } else if (k <= 7) {
        r.tintMode = TintMode::SoftFlash, r.tint = MakeTint(0, 0, 180, 0);
      } else if (k <= 11) {
        r.tintMode = TintMode::FlashTwice, r.tint = MakeTint(180, 180, 0, 0);
      } else if (k <= 15) {
        r.tintMode = TintMode::FlashTwice, r.tint = MakeTint(180, 180, 180, 0);
      } else if (k <= 19) {
        r.tintMode = TintMode::SoftFlash, r.tint = MakeTint(130, 0, 0, 0);
      } else {
        r.tintMode = TintMode::SoftFlash, r.tint = MakeTint(180, 180, 180, 0);
      }
    } else if (a <= 56) {
      r.tintMode = TintMode::FlashTwice, r.tint = MakeTint(130, 130, 130, 1);
    } else {
      r.tintMode = TintMode::SoftFlash, r.tint = MakeTint(180, 180, 180, 0);
    }
  }
  return out;
}

}  // namespace

const std::array<EffectRecord, kEffectCount>& BuiltinEffects() {
  static const std::array<EffectRecord, kEffectCount> effects = MakeEffects();
  return effects;
}

const std::array<AnimationRecord, kAnimationCount>& BuiltinAnimations() {
  static const std::array<AnimationRecord, kAnimationCount> animations = MakeAnimations();
  return animations;
}

const EffectRecord* Effect(int e) {
  return e >= 0 && e < kEffectCount ? &BuiltinEffects()[e] : nullptr;
}

const AnimationRecord* Animation(int a) {
  return a >= 0 && a < kAnimationCount ? &BuiltinAnimations()[a] : nullptr;
}

// The system's sound effect files, numbered as the effect records name them.
std::string_view SoundName(int n) {
  return n >= 0 && n < kSoundNameCount ? audio::SoundEffectNames[static_cast<size_t>(n)] : "";
}

std::array<int16_t, data::kMagicCount> MagicAnimationNumbers(const data::DatabaseTables& tables) {
  std::array<int16_t, data::kMagicCount> out{};
  // Each kind with a run of animations hands out the next of its run and
  // wraps at the run's end.
  std::array<int, data::kMagicKindCount> next{};
  for (size_t k = 0; k < data::kMagicKindCount; ++k) next[k] = data::kMagicKinds[k].firstAnimation;
  // Numbers are dealt in table order, so changing one magic's kind can shift those of later
  // magics. A run of 4 to 6 is dealt as 4, 5, 6, 4.
  for (size_t m = 0; m < data::kMagicCount; ++m) {
    const int kind = tables.magic[m].kind;
    const data::MagicKindRule& rule = data::MagicKindOf(kind);
    int a = rule.firstAnimation;
    if (rule.lastAnimation != rule.firstAnimation) {
      int& counter = next[static_cast<size_t>(kind)];
      a = counter;
      counter = counter + 1 > rule.lastAnimation ? rule.firstAnimation : counter + 1;
    }
    out[m] = static_cast<int16_t>(a);
  }
  return out;
}

void BuildAnimations(data::DatabaseTables& tables) {
  const auto numbers = MagicAnimationNumbers(tables);
  // Bits are merged, not replaced: a field of 0 takes the number as it is, and a second call
  // changes nothing while the kinds stay the same.
  for (size_t m = 0; m < data::kMagicCount; ++m) tables.magic[m].animation |= numbers[m];
}

int AnimationOfMagic(const data::DatabaseTables& tables, int m) {
  if (m < 0 || m >= static_cast<int>(data::kMagicCount)) return -1;
  // Merging the number again gives the same result before and after BuildAnimations, at the cost
  // of recomputing the whole list on each call.
  return tables.magic[static_cast<size_t>(m)].animation | MagicAnimationNumbers(tables)[m];
}

}  // namespace battle

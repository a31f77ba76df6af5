// The battle screen: the background, the monster pictures and what happens
// to them (blinks, lunges, fading out), and the magic animations played from
// strips of 128-pixel cells. Everything is drawn into the screen's back
// buffer and presented; nothing here pumps messages.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/battle/AnimationTables.h"
#include "game/battle/BattleState.h"
#include "game/data/Database.h"
#include "game/graphics/Screen.h"
#include "platform/Surface.h"

namespace battle {

// Sound effects of the program's SYS\SE folder, by file name.
class SceneSounds {
 public:
  virtual ~SceneSounds() = default;
  virtual void PlaySound(std::string_view fileName) = 0;
};

// One effect of an animation as placed: where its cells go and when.
struct PlacedEffect {
  int effect = 0;
  bool drawn = false;
  int slot = -1;  // the enemy it is placed on, -1 for none
  int x = 0, y = 0;
  int frames = 0;
  int start = 0;
  int length = 0;
};

struct AnimationPlan {
  std::vector<PlacedEffect> effects;
  int ticks = 0;  // T
};

// Places the effects of animation `record` over target slot t (-1 for every
// standing enemy). frames[i] is the cell count of effect i's picture.
AnimationPlan PlanAnimation(const AnimationRecord& record, int target,
                            const std::array<platform::Rect, data::kEnemySlots>& rects,
                            const std::array<bool, data::kEnemySlots>& standing,
                            const std::vector<int>& frames);

// "ﾌｧｲﾙ[%s]が見つかりません" with the path, in a stop box captioned "Kivora".
void ReportMissingFile(graphics::Screen& screen, const std::string& path);

class BattleScene {
 public:
  BattleScene(graphics::Screen& screen, std::string gameFolder, const BattleState& battle,
              SceneSounds& sounds);
  ~BattleScene();
  BattleScene(const BattleScene&) = delete;
  BattleScene& operator=(const BattleScene&) = delete;

  // The background of the party and its monster pictures; the background's
  // palette becomes the screen's. A missing background or MONSTPIC.DAT is
  // reported and gives false.
  bool Load(const data::DatabaseTables& tables);
  // Draws the scene and shows it with the transition.
  void Show(int transition);
  // Releases the pictures of the battle.
  void Release();
  bool Loaded() const { return background_ != nullptr; }

  // Background over the whole back buffer, then every standing enemy.
  void DrawEnemies();
  void Present();
  void BlinkEnemy(int slot);
  // Phase 0 before the enemy acts, 1 after.
  void LungeEnemy(int slot, int phase);
  void FadeOutEnemy(int slot, int transition);
  void PlayAnimation(int animation, int target);

  // Where slot s's picture is drawn (empty for a slot without one).
  platform::Rect EnemyRect(int slot) const;
  // The plan of the last animation played, for tests and the state dump.
  const AnimationPlan& LastAnimation() const { return lastPlan_; }

 private:
  void DrawEnemy(int slot, int dy);
  void DrawAll(int skipSlot, int lungeSlot, int dy);

  graphics::Screen& screen_;
  std::string gameFolder_;
  const BattleState& battle_;
  SceneSounds& sounds_;
  std::unique_ptr<platform::Surface> background_;
  std::array<std::unique_ptr<platform::Surface>, data::kEnemySlots> pictures_;
  std::array<platform::Rect, data::kEnemySlots> rects_{};
  AnimationPlan lastPlan_;
};

// A keyed (or plain) copy of src's rectangle to (x, y) of dst, cut to both
// surfaces: a picture partly off the screen shows its visible part.
void BlitClipped(platform::Surface& dst, int x, int y, const platform::Surface& src,
                 platform::Rect srcRect, bool keyed);

}  // namespace battle

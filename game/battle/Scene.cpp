/*
 * Loads the pictures of a battle and draws every change to them by repainting the back buffer.
 * Load turns the background and monster pictures into surfaces and gives each usable one a
 * rectangle; Release drops them, after which repaints draw nothing. Blinks and lunges are runs of
 * full repaints with one enemy left out or shifted, and they block until finished. Which enemies
 * stand is read from the shared battle state at each repaint, so the caller has to change that
 * state before asking for a picture of it. For an animation, the strips are loaded first, since
 * their widths give the cell counts from which the positions and times are planned.
 */
#include "game/battle/Scene.h"

#include <algorithm>

#include "game/battle/BattleTexts.h"
#include "game/battle/Format.h"
#include "game/common/Random.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Transitions.h"
#include "game/state/GameDataLoad.h"
#include "platform/Cp932.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace battle {

using platform::Rect;
using platform::Surface;

namespace {

constexpr int kCell = 128;
constexpr int kBlinkWaitMs = 40;
// Pixels added to the enemy's top edge per frame, positive being down. The first table rises as
// far as 12 and ends 30 low; the second takes over at 34 and must end with 0 to leave the enemy at
// its own place.
constexpr int kLungeBefore[5] = {-8, -12, -6, 6, 30};
constexpr int kLungeAfter[5] = {34, 28, 18, 7, 0};

// A monster picture as a bitmap: rows top-down, its own colour table.
graphics::Bitmap PictureBitmap(const data::MonsterPicture& picture) {
  graphics::Bitmap bitmap;
  bitmap.width = picture.width;
  bitmap.height = picture.height;
  bitmap.bitsPerPixel = 8;
  bitmap.colorCount = 256;
  bitmap.tableEntries = 256;
  for (size_t i = 0; i < 256; ++i) {
    // An entry takes four bytes; the first three are read in reverse order and the fourth is
    // dropped. Colour 5 comes from bytes 22, 21 and 20.
    bitmap.colors[i] = {picture.palette[i * 4 + 2], picture.palette[i * 4 + 1],
                        picture.palette[i * 4]};
  }
  const size_t w = picture.width;
  bitmap.pixels.resize(w * picture.height);
  for (size_t row = 0; row < picture.height; ++row) {
    // The rows are stored bottom-up and without padding, so the copy starts from the last one: in
    // a picture 48 wide and 64 high, row 0 comes from offset 63 × 48 = 3024.
    const size_t from = (picture.height - 1 - row) * w;
    std::copy_n(picture.pixels.begin() + static_cast<std::ptrdiff_t>(from), w,
                bitmap.pixels.begin() + static_cast<std::ptrdiff_t>(row * w));
  }
  return bitmap;
}

// The native path of a CP932 file name in the game folder; the name joined
// to the folder when it does not exist, so the message can name it.
std::string GamePath(const std::string& folder, const std::string& name) {
  if (auto path = platform::ResolveInFolder(folder, name, true)) return *path;
  return platform::JoinPath(folder, platform::Cp932ToUtf8(name));
}

}  // namespace

void ReportMissingFile(graphics::Screen& screen, const std::string& path) {
  screen.Device().ShowMessage(screen.GameWindow(),
                              Format(texts::kFileNotFound, platform::Utf8ToCp932(path).c_str()),
                              "Kivora", platform::MB_OK | platform::MB_ICONSTOP);
}

void BlitClipped(Surface& dst, int x, int y, const Surface& src, Rect srcRect, bool keyed) {
  srcRect.left = std::max(srcRect.left, 0);
  srcRect.top = std::max(srcRect.top, 0);
  srcRect.right = std::min(srcRect.right, src.Width());
  srcRect.bottom = std::min(srcRect.bottom, src.Height());
  // What lies left of or above the destination is cut from the source instead. A 128-pixel picture
  // at x = -20 starts at its column 20, is drawn at 0 and shows 108 pixels. This has to come
  // before the right and bottom limits, which are worked out from the moved corner.
  if (x < 0) srcRect.left -= x, x = 0;
  if (y < 0) srcRect.top -= y, y = 0;
  srcRect.right = std::min(srcRect.right, srcRect.left + (dst.Width() - x));
  srcRect.bottom = std::min(srcRect.bottom, srcRect.top + (dst.Height() - y));
  // A picture wholly outside ends up with an empty or inverted rectangle and is not drawn.
  if (srcRect.right <= srcRect.left || srcRect.bottom <= srcRect.top) return;
  dst.BltFast(x, y, src, srcRect, keyed);
}

AnimationPlan PlanAnimation(const AnimationRecord& record, int target,
                            const std::array<Rect, data::kEnemySlots>& rects,
                            const std::array<bool, data::kEnemySlots>& standing,
                            const std::vector<int>& frames) {
  AnimationPlan plan;
  // The length starts at the record's minimum and grows as effects are placed, so an effect's
  // start depends only on itself and those before it.
  plan.ticks = record.minimumLength;
  const int n = std::clamp(record.effectCount, 0, kMaxAnimationEffects);
  int running = 0;
  for (int i = 0; i < n; ++i) {
    PlacedEffect placed;
    placed.effect = record.effects[static_cast<size_t>(i)];
    const EffectRecord* e = Effect(placed.effect);
    if (e == nullptr) {
      // An unknown effect still takes its place in the list, undrawn, but does not move on the
      // slot counter used for target -1.
      plan.effects.push_back(placed);
      continue;
    }
    placed.frames = i < static_cast<int>(frames.size()) ? frames[static_cast<size_t>(i)] : 0;
    int mode = e->positionMode;
    // A single effect has nothing to scatter among, so it is centred on the target instead.
    if (n == 1 && mode == kPositionRandom) mode = kPositionCentred;
    placed.drawn = true;
    if (mode == kPositionRandom) {
      placed.x = game::Random::UpTo(511);
      placed.y = 120 + game::Random::UpTo(119);
    } else if (mode <= kPositionCentred) {
      // With target -1 the effects walk through the slots in turn, and one that meets an empty
      // slot is not drawn rather than moved on. If only slots 0 and 2 stand, the second of three
      // effects is lost.
      const int s = target == -1 ? running : target;
      if (s < 0 || s >= static_cast<int>(data::kEnemySlots) || !standing[static_cast<size_t>(s)]) {
        placed.drawn = false;
      } else {
        const Rect& r = rects[static_cast<size_t>(s)];
        placed.slot = s;
        // Centres the cell on the picture: at left 100 and width 200, x is 100 + (200 - 128) / 2 =
        // 136.
        placed.x = r.left + (r.Width() - kCell) / 2;
        if (mode == kPositionCentred) {
          placed.y = r.top + (r.Height() - kCell) / 2;
        } else if (mode == kPositionAbove) {
          placed.y = r.top - 32;
        } else {
          // The cell's lower edge goes 8 pixels below the picture's.
          placed.y = r.bottom + 8 - kCell;
        }
        // Keeps the whole 128-pixel cell within 640 by 480.
        placed.x = std::clamp(placed.x, 0, 512);
        placed.y = std::clamp(placed.y, 0, 352);
      }
    } else {
      // Any other mode value is itself the x coordinate.
      placed.x = mode;
      placed.y = e->fixedY;
    }
    placed.length = placed.frames * e->repeat;
    // Effects that will not be drawn count too, so the animation takes as long whether or not
    // their slots are filled. It also makes the differences below zero or more.
    plan.ticks = std::max(plan.ticks, placed.length);
    // A fixed start wins; otherwise the first effect opens the animation, the last one ends with
    // it, and those between start at random where they still fit. With a minimum of 20 and lengths
    // 12, 8 and 10, the second starts at 0 to 12 and the third at 10. An effect with a fixed start
    // may run past the end and is cut off there.
    if (e->startMode != -1) {
      placed.start = e->startMode;
    } else if (i == 0) {
      placed.start = 0;
    } else if (i == n - 1) {
      placed.start = plan.ticks - placed.length;
    } else {
      placed.start = game::Random::UpTo(plan.ticks - placed.length);
    }
    running = running == 9 ? 0 : running + 1;
    plan.effects.push_back(placed);
  }
  return plan;
}

BattleScene::BattleScene(graphics::Screen& screen, std::string gameFolder,
                         const BattleState& battle, SceneSounds& sounds)
    : screen_(screen), gameFolder_(std::move(gameFolder)), battle_(battle), sounds_(sounds) {}

BattleScene::~BattleScene() = default;

bool BattleScene::Load(const data::DatabaseTables& tables) {
  // Dropping the old pictures first means that a failed load cannot leave those of the previous
  // battle on show.
  Release();
  // Backgrounds count from 0 but their files from 1: background 0 is bg01.bmp.
  const std::string path =
      GamePath(gameFolder_, Format("bg%02d.bmp", battle_.party.background + 1));
  std::optional<graphics::Bitmap> bitmap =
      platform::FileExists(path) ? graphics::ReadBitmapFile(path) : std::nullopt;
  if (!bitmap) {
    ReportMissingFile(screen_, path);
    return false;
  }
  graphics::LoadPaletteFromDib(screen_, *bitmap, true);
  background_ = graphics::CreateSurfaceFromDib(screen_, *bitmap);
  if (background_ == nullptr) return false;
  std::array<data::MonsterPicture, data::kEnemySlots> pictures{};
  if (!game::LoadMonsterPictures(gameFolder_, tables, battle_.party, pictures)) {
    // The background alone would make Loaded() true, so it is given up as well.
    background_.reset();
    return false;
  }
  for (size_t s = 0; s < data::kEnemySlots; ++s) {
    const data::MonsterPicture& p = pictures[s];
    const data::EnemySlot& slot = battle_.party.slots[s];
    if (p.width == 0 || p.height == 0) continue;
    pictures_[s] = graphics::CreateSurfaceFromDib(screen_, PictureBitmap(p));
    // A picture that gives no surface keeps its empty rectangle and is passed over in drawing; the
    // load still succeeds.
    if (pictures_[s] == nullptr) continue;
    graphics::SetColorKeyFromColor(*pictures_[s], graphics::kInvalidColor);
    rects_[s] = Rect::FromSize(slot.x, slot.y, p.width, p.height);
  }
  return true;
}

void BattleScene::Show(int transition) {
  DrawEnemies();
  screen_.ApplyTint(graphics::TintMode::Set);
  graphics::ShowScreen(screen_, static_cast<graphics::TransitionEffect>(transition));
}

void BattleScene::Release() {
  background_.reset();
  for (auto& p : pictures_) p.reset();
  rects_.fill({});
}

Rect BattleScene::EnemyRect(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(data::kEnemySlots)) return {};
  return rects_[static_cast<size_t>(slot)];
}

void BattleScene::DrawEnemy(int slot, int dy) {
  const auto& picture = pictures_[static_cast<size_t>(slot)];
  if (picture == nullptr) return;
  const Rect& r = rects_[static_cast<size_t>(slot)];
  BlitClipped(screen_.BackBuffer(), r.left, r.top + dy, *picture, picture->Bounds(), true);
}

// -1 for either slot means none. The background goes down first and wipes the last frame, which is
// why a shifted enemy leaves no trail; where pictures overlap, the higher slot is on top.
void BattleScene::DrawAll(int skipSlot, int lungeSlot, int dy) {
  if (background_ != nullptr) {
    BlitClipped(screen_.BackBuffer(), 0, 0, *background_, background_->Bounds(), false);
  }
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    if (s == skipSlot || !battle_.EnemyStanding(s)) continue;
    DrawEnemy(s, s == lungeSlot ? dy : 0);
  }
}

void BattleScene::DrawEnemies() { DrawAll(-1, -1, 0); }

void BattleScene::Present() { screen_.PresentAll(); }

void BattleScene::BlinkEnemy(int slot) {
  for (int frame = 0; frame < 4; ++frame) {
    // Even frames leave the enemy out and odd ones show it, so the fourth and last frame ends with
    // it visible.
    DrawAll(frame % 2 == 0 ? slot : -1, -1, 0);
    Present();
    screen_.Device().BusyWait(kBlinkWaitMs);
  }
}

void BattleScene::LungeEnemy(int slot, int phase) {
  if (phase == 0) sounds_.PlaySound("zap64.wav");
  const int* offsets = phase == 0 ? kLungeBefore : kLungeAfter;
  for (int frame = 0; frame < 5; ++frame) {
    DrawAll(-1, slot, offsets[frame]);
    Present();
  }
}

void BattleScene::FadeOutEnemy(int slot, int transition) {
  DrawEnemies();
  // Only the enemy's own rectangle is revealed; a slot without a picture has no area to pass on.
  const Rect r = EnemyRect(slot);
  graphics::ShowScreen(screen_, static_cast<graphics::TransitionEffect>(transition),
                       r.Width() > 0 ? std::optional<Rect>(r) : std::nullopt);
}

void BattleScene::PlayAnimation(int animation, int target) {
  const AnimationRecord* record = Animation(animation);
  if (record == nullptr) return;
  const int n = std::clamp(record->effectCount, 0, kMaxAnimationEffects);
  // One surface per distinct effect of this animation.
  std::array<std::unique_ptr<Surface>, kEffectCount> strips;
  std::vector<int> frames;
  for (int i = 0; i < n; ++i) {
    const int e = record->effects[static_cast<size_t>(i)];
    if (Effect(e) == nullptr) {
      // A count of 0 keeps frames in step with the record's effects, which PlanAnimation looks up
      // by the same index.
      frames.push_back(0);
      continue;
    }
    auto& strip = strips[static_cast<size_t>(e)];
    if (strip == nullptr) {
      const std::string path = GamePath(gameFolder_, Format("Anm%02d.bmp", e));
      strip = platform::FileExists(path) ? graphics::CreateSurfaceFromFile(screen_, path) : nullptr;
      if (strip == nullptr) {
        ReportMissingFile(screen_, path);
        // Leaves before anything is planned or drawn, so LastAnimation() still gives the previous
        // plan.
        return;
      }
      graphics::SetColorKeyFromColor(*strip, graphics::kInvalidColor);
    }
    frames.push_back(strip->Width() / kCell);
  }
  std::array<bool, data::kEnemySlots> standing{};
  for (int s = 0; s < static_cast<int>(data::kEnemySlots); ++s) {
    // A standing enemy without a picture has an empty rectangle, so no effect may be placed on it.
    standing[static_cast<size_t>(s)] =
        battle_.EnemyStanding(s) && pictures_[static_cast<size_t>(s)];
  }
  lastPlan_ = PlanAnimation(*record, target, rects_, standing, frames);
  // One pass more than there are ticks: the last only repaints the enemies and so wipes the final
  // cells. The first pass does not repaint and draws over what the back buffer holds.
  for (int k = 0; k <= lastPlan_.ticks; ++k) {
    if (k >= 1) DrawEnemies();
    if (k < lastPlan_.ticks) {
      bool soundPlayed = false;
      for (const PlacedEffect& p : lastPlan_.effects) {
        const int local = k - p.start;
        if (!p.drawn || local < 0 || local >= p.length || p.frames <= 0) continue;
        const EffectRecord* e = Effect(p.effect);
        // Of several effects starting on the same tick, only the first in the list is heard.
        if (local == 0 && !soundPlayed) {
          sounds_.PlaySound(SoundName(e->sound));
          soundPlayed = true;
        }
        const Surface& strip = *strips[static_cast<size_t>(p.effect)];
        // The cells repeat from the start: with 5 cells and 2 repeats, tick 7 of 10 shows cell 2.
        const int cell = local % p.frames;
        BlitClipped(screen_.BackBuffer(), p.x, p.y, strip,
                    Rect{cell * kCell, 0, (cell + 1) * kCell, kCell}, true);
      }
    }
    Present();
    // A negative delay would become a huge unsigned wait, so it is raised to 0.
    screen_.Device().BusyWait(static_cast<uint32_t>(std::max(0, record->frameDelay)));
  }
}

}  // namespace battle

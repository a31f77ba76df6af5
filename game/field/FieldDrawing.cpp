// Drawing the field: the tile layer through the field cache, the entering
// strip while the view scrolls, the characters layer by layer, and showing
// and erasing the field.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "game/common/Random.h"
#include "game/field/Field.h"
#include "game/graphics/Bitmap.h"
#include "game/graphics/Screen.h"
#include "game/graphics/Transitions.h"

namespace field {

using platform::Rect;

namespace {

// A colour-keyed copy of a rectangle already cut to both surfaces. Written so
// the compiler can do many pixels at once: the field draws dozens of figures
// every tick.
void KeyedCopy(platform::Surface& dst, int x, int y, const platform::Surface& src, const Rect& r) {
  // Without a colour key each row is copied whole with memcpy; the key is fetched once, as it
  // holds for the full rectangle.
  const std::optional<uint8_t> key = src.ColorKey();
  const int w = r.Width();
  for (int row = 0; row < r.Height(); ++row) {
    const uint8_t* s = src.Row(r.top + row) + r.left;
    uint8_t* d = dst.Row(y + row) + x;
    if (!key) {
      std::memcpy(d, s, static_cast<size_t>(w));
      continue;
    }
    const uint8_t k = *key;
    int i = 0;
    // Sixteen pixels at a time: comparing vectors gives a byte mask that is
    // 0xFF where the source pixel is not the key (SSE2 or NEON, as built).
    using Pixels = uint8_t __attribute__((vector_size(16)));
    Pixels keys;
    for (int b = 0; b < 16; ++b) keys[b] = k;
    // A full 32-pixel figure takes two vector passes and leaves nothing for the tail loop. One
    // clipped to 20 pixels takes one pass, and the tail loop finishes the last 4.
    for (; i + 16 <= w; i += 16) {
      Pixels sv, dv;
      // Loading through memcpy allows any address; a clipped figure seldom starts on a 16-byte
      // boundary.
      std::memcpy(&sv, s + i, 16);
      std::memcpy(&dv, d + i, 16);
      const Pixels mask = reinterpret_cast<Pixels>(sv != keys);
      dv = (sv & mask) | (dv & ~mask);
      std::memcpy(d + i, &dv, 16);
    }
    for (; i < w; ++i) d[i] = s[i] != k ? s[i] : d[i];
  }
}

}  // namespace

void Field::ShowField() {
  game::ScreenState& state = state_.screenState;
  using game::ScreenState;
  // state is a reference into state_, so the assignment at the end changes the real screen state.
  // Showing a field that is already shown does nothing.
  if (state == ScreenState::FieldShown) return;
  if (screen_) {
    if (state == ScreenState::PictureOnBlack || state == ScreenState::PictureBeforeFirstMap) {
      graphics::FadeToBlack(state_, *screen_, graphics::TintMode::Fade);
      graphics::ResetGamePalette(*screen_, true, false, gameFolder_);
    } else if (state == ScreenState::Erased || state == ScreenState::BeforeFirstMap) {
      graphics::ResetGamePalette(*screen_, false, false, gameFolder_);
    }
  }
  RedrawTiles();
  // Adds the figures over the fresh tiles in the back buffer without presenting them, so that the
  // transition below is what brings the picture to the window.
  DrawFrame(-1, false);
  if (screen_) {
    graphics::ShowScreen(*screen_,
                         static_cast<graphics::TransitionEffect>(state_.transitionEffects[0]));
  }
  state = ScreenState::FieldShown;
}

void Field::EraseField(int effect) {
  if (screen_)
    graphics::EraseScreen(*screen_, static_cast<graphics::TransitionEffect>(effect), true);
  // Set even without a screen, because ShowField returns early as long as the state says the field
  // is shown.
  state_.screenState = game::ScreenState::Erased;
}

// Draws the part (clipX, clipY, clipW, clipH) of a 32x32 tile at (px, py).
void Field::DrawTile(int tile, int px, int py, int clipX, int clipY, int clipW, int clipH) {
  if (!screen_) return;
  platform::Surface& back = screen_->BackBuffer();
  const int set = tile >> 8, index = tile & 0xFF;
  const platform::Surface* sheet = (bitmaps_ && set >= 0 && set < 4)
                                       ? bitmaps_->tileSheets[static_cast<size_t>(set)].get()
                                       : nullptr;
  // The high byte of the tile number picks the sheet, the low byte the cell in rows of eight. Tile
  // 266 is sheet 1, index 10, so its source starts at (64, 32) before the clip offset is added.
  const Rect src = Rect::FromSize(32 * (index % 8) + clipX, 32 * (index / 8) + clipY, clipW, clipH);
  // A missing sheet or a cell beyond its edge paints the area with colour 0, so no old pixels stay
  // behind there.
  if (!sheet || src.right > sheet->Width() || src.bottom > sheet->Height()) {
    back.Fill(Rect::FromSize(px, py, clipW, clipH), 0);
    return;
  }
  back.BltFast(px, py, *sheet, src, false);
}

void Field::RedrawTiles() {
  if (!screen_) return;
  for (int row = 0; row < kViewRows; ++row) {
    for (int col = 0; col < kViewColumns; ++col) {
      int mx = scrollX_ + col, my = scrollY_ + row;
      // Only the right and bottom edges need a test, since EnterMap and the margins keep a bounded
      // map's scroll from going below 0. On a looping map TileAt wraps the cell.
      if (!looping_ && (mx >= width_ || my >= height_)) {
        // A map smaller than the view: black beyond its edge.
        screen_->BackBuffer().Fill(Rect::FromSize(32 * col, 32 * row, 32, 32), 0);
        continue;
      }
      DrawTile(TileAt(mx, my), 32 * col, 32 * row, 0, 0, 32, 32);
    }
  }
  // The cache must be taken before any figure is drawn: DrawFrame uses it to restore the bare
  // tiles under figures that have moved.
  if (bitmaps_ && bitmaps_->fieldCache) {
    bitmaps_->fieldCache->BltFast(0, 0, screen_->BackBuffer(), Rect{0, 0, 640, 480}, false);
  }
}

// Fills the band that shifting the cache leaves uncovered, with the row or column just outside the
// view. The caller must have checked screen_, which is used here without a test.
void Field::DrawStrip(int d, int offset) {
  if (offset <= 0) return;
  const bool horizontal = d == 1 || d == 3;
  for (int i = 0; i < (horizontal ? kViewRows : kViewColumns); ++i) {
    int mx, my, px, py, cx = 0, cy = 0, cw = 32, ch = 32;
    if (horizontal) {
      mx = d == 1 ? scrollX_ + kViewColumns : scrollX_ - 1;
      my = scrollY_ + i;
      py = 32 * i;
      cw = offset;
      if (d == 1) {
        px = 640 - offset;
      } else {
        px = 0;
        // Scrolling left by 8 pixels uncovers the right end of the entering tile, its pixel
        // columns 24 to 31. Scrolling right starts at the tile's left end, so cx stays 0.
        cx = 32 - offset;
      }
    } else {
      mx = scrollX_ + i;
      my = d == 2 ? scrollY_ + kViewRows : scrollY_ - 1;
      px = 32 * i;
      ch = offset;
      if (d == 2) {
        py = 480 - offset;
      } else {
        py = 0;
        cy = 32 - offset;
      }
    }
    int wx = mx, wy = my;
    // Beyond the edge of a bounded map there is no cell to read, so that piece of the strip gets
    // colour 0.
    if (!WrapCell(wx, wy)) {
      screen_->BackBuffer().Fill(Rect::FromSize(px, py, cw, ch), 0);
      continue;
    }
    DrawTile(TileAt(wx, wy), px, py, cx, cy, cw, ch);
  }
}

void Field::DrawFrame(int dir, bool present) {
  MapCharacter& leader = PlayerCharacter();
  const bool fromCaller = dir != -2;
  int d = dir;
  if (dir == -2) {
    d = leader.Stepping() ? leader.command : -1;
    scrollPhase_ = leader.phase % 4;
  }
  // The view moves only if the margin for this direction is set; otherwise the leader walks across
  // a view that stands still.
  const bool scrolling = d >= 0 && d <= 3 && margins_[static_cast<size_t>(d)];
  // Each phase moves the view 8 pixels, so phase 4 is a whole 32-pixel cell.
  const int offset = scrolling ? 8 * scrollPhase_ : 0;
  const int mapW = width_ * kCell, mapH = height_ * kCell;
  pixelX_ = scrollX_ * kCell + (scrolling ? offset * kDx[d] : 0);
  pixelY_ = scrollY_ * kCell + (scrolling ? offset * kDy[d] : 0);
  if (mapW > 0 && mapH > 0) {
    // The remainder is taken twice because % keeps the sign: at -8 on a map 640 pixels wide it
    // gives 632.
    pixelX_ = (pixelX_ % mapW + mapW) % mapW;
    pixelY_ = (pixelY_ % mapH + mapH) % mapH;
  }

  // A frame over the unmoved cache after another such frame, with nothing
  // else drawn into either surface since, differs only where figures were
  // and are: the rest of the back buffer and the window already show it.
  const bool plain = !scrolling || offset == 0;
  bool onlyFigures = false;
  std::vector<Rect> changed;
  if (screen_ && bitmaps_ && bitmaps_->fieldCache) {
    platform::Surface& back = screen_->BackBuffer();
    const platform::Surface& cache = *bitmaps_->fieldCache;
    // The stamps must equal those noted after the last frame. Any drawing into either surface in
    // between, such as a transition or RedrawTiles, forces the full copy.
    onlyFigures = plain && lastFrame_.plain && lastFrame_.back == back.ChangeStamp() &&
                  lastFrame_.cache == cache.ChangeStamp();
    if (onlyFigures) {
      // Old figures are wiped by copying the cache over their rectangles. The same rectangles go
      // into changed, or the window would keep showing a figure where it no longer stands.
      for (const Rect& r : lastFrame_.figures) back.BltFast(r.left, r.top, cache, r, false);
      changed = lastFrame_.figures;
    } else if (plain) {
      back.BltFast(0, 0, cache, Rect{0, 0, 640, 480}, false);
    } else {
      const int o = std::min(offset, 32);
      // The picture moves against the walking direction: going up shifts the cache down by o
      // pixels and leaves the top o rows for DrawStrip.
      switch (d) {
        case 0:
          back.BltFast(0, o, cache, Rect{0, 0, 640, 480 - o}, false);
          break;
        case 1:
          back.BltFast(0, 0, cache, Rect{o, 0, 640, 480}, false);
          break;
        case 2:
          back.BltFast(0, 0, cache, Rect{0, o, 640, 480}, false);
          break;
        default:
          back.BltFast(o, 0, cache, Rect{0, 0, 640 - o, 480}, false);
          break;
      }
      DrawStrip(d, o);
    }
  }
  // Completes the scroll. The back buffer holds the tiles shifted by a full cell and no figures
  // yet, so it can become the new cache. This has to come before DrawCharacters, which also needs
  // the new scroll origin to find view cells. pixelX_ and pixelY_ already point to that origin.
  if (scrollPhase_ == 4 && fromCaller) {
    if (screen_ && bitmaps_ && bitmaps_->fieldCache) {
      bitmaps_->fieldCache->BltFast(0, 0, screen_->BackBuffer(), Rect{0, 0, 640, 480}, false);
    }
    if (scrolling) {
      scrollX_ += kDx[d];
      scrollY_ += kDy[d];
      if (looping_) {
        scrollX_ = (scrollX_ % width_ + width_) % width_;
        scrollY_ = (scrollY_ % height_ + height_) % height_;
      }
    }
  }
  figures_.clear();
  DrawCharacters(dir == -2 && !present);
  const bool presenting = present && screen_ && FieldShownNow();
  if (presenting) {
    // Partial presenting needs the last frame to have reached the window too; if it was only
    // drawn, the window still lacks its changes.
    if (onlyFigures && lastFrame_.presented) {
      changed.insert(changed.end(), figures_.begin(), figures_.end());
      screen_->PresentAreas(changed);
    } else {
      screen_->PresentAll();
    }
  }
  lastFrame_.plain = plain && screen_ && bitmaps_ && bitmaps_->fieldCache;
  lastFrame_.presented = presenting;
  if (lastFrame_.plain) {
    // The stamps are taken after the figures are drawn, so this frame's own drawing does not count
    // as a change next time.
    lastFrame_.back = screen_->BackBuffer().ChangeStamp();
    lastFrame_.cache = bitmaps_->fieldCache->ChangeStamp();
  }
  lastFrame_.figures.swap(figures_);
}

void Field::DrawCharacters(bool frozen) {
  // Drawn from layer 0 up, so higher layers cover lower ones.
  for (int layer = 0; layer < 3; ++layer) {
    for (auto& e : events_) {
      if (std::clamp(e->layer, 0, 2) != layer) continue;
      // Under movement lock 1 an event's animation stops unless its resumeIndex is non-zero.
      DrawCharacter(*e, frozen || (state_.movementLock == 1 && e->resumeIndex == 0));
    }
    for (int i = 0; i < kVehicleSlots; ++i) {
      VehicleSlot& s = slots_[static_cast<size_t>(i)];
      // The slots are filled from the front, so the first empty one ends the list, as in
      // SlotsUsed.
      if (!s.character) break;
      // The ridden vehicle is drawn after the others of its layer, and the movement lock does not
      // stop its animation.
      if (i == 0 && riding_) continue;
      if (s.map != static_cast<uint32_t>(currentMap_)) continue;
      if (std::clamp(s.character->layer, 0, 2) != layer) continue;
      DrawCharacter(*s.character,
                    frozen || (state_.movementLock == 1 && s.character->resumeIndex == 0));
    }
    if (riding_ && slots_[0].character && std::clamp(slots_[0].character->layer, 0, 2) == layer) {
      DrawCharacter(*slots_[0].character, frozen);
    }
    if (layer == 1) {
      // From the last walker to the leader, so the leader ends on top where they overlap, and is
      // the one left in the grid when they share a cell.
      for (int i = shown_ - 1; i >= 0; --i) {
        if (riding_) break;
        DrawCharacter(Walker(i), frozen || MemberFrozen(i));
      }
    }
  }
}

void Field::BlitFigure(int graphic, int column, int row, int px, int py) {
  if (!screen_ || !bitmaps_) return;
  const platform::Surface* sheet = nullptr;
  Rect src;
  if (graphic < 256) {
    sheet = bitmaps_->characterSheet.get();
    // Each figure is a block of two frames across and four directions down. Graphic 18 with column
    // 1 and row 2 starts at (160, 192).
    src =
        Rect::FromSize(64 * (graphic % 16) + 32 * column, 128 * (graphic / 16) + 32 * row, 32, 32);
  } else {
    const int tile = graphic - 256;
    const int set = tile >> 8, index = tile & 0xFF;
    if (set < 0 || set > 3) return;
    sheet = bitmaps_->tileSheets[static_cast<size_t>(set)].get();
    src = Rect::FromSize(32 * (index % 8), 32 * (index / 8), 32, 32);
  }
  if (!sheet || src.left < 0 || src.top < 0 || src.right > sheet->Width() ||
      src.bottom > sheet->Height()) {
    return;
  }
  // Clip at the view's edges.
  int x = px, y = py;
  // At px -8 the source loses its first 8 columns and the remaining 24 are drawn at x 0. KeyedCopy
  // does no clipping itself.
  if (x < 0) {
    src.left -= x;
    x = 0;
  }
  if (y < 0) {
    src.top -= y;
    y = 0;
  }
  if (x + src.Width() > 640) src.right -= x + src.Width() - 640;
  if (y + src.Height() > 480) src.bottom -= y + src.Height() - 480;
  if (src.Width() <= 0 || src.Height() <= 0) return;
  KeyedCopy(screen_->BackBuffer(), x, y, *sheet, src);
  // The clipped rectangle is noted, because DrawFrame later restores and presents exactly these
  // areas.
  figures_.push_back(Rect::FromSize(x, y, src.Width(), src.Height()));
}

void Field::DrawCharacter(MapCharacter& c, bool frozen) {
  c.onScreen = 0;
  if (c.IsRemovedEvent()) return;
  if (!frozen) {
    const bool spin = c.animType == kAnimSpinCw || c.animType == kAnimSpinCcw;
    c.animCounter += spin ? 9 : 2;
    // At speed 1 the limit is 15: a walking figure adds 2 a draw and changes frame on the eighth,
    // a spinning one adds 9 and changes on the second.
    if (c.animCounter > 10 * c.speed + 5) {
      c.animCounter = 0;
      c.animFrame = c.animType == kAnimRandom ? game::Random::UpTo(3) : (c.animFrame + 1) % 4;
    }
  }
  if (c.phase >= 4) c.phase = 0;
  const bool stepping = c.Stepping();
  const int mapW = width_ * kCell, mapH = height_ * kCell;
  int px = kCell * c.x + (stepping ? 8 * c.phase * kDx[c.command] : 0) - pixelX_;
  int py = kCell * c.y + (stepping ? 8 * c.phase * kDy[c.command] : 0) - pixelY_;
  // Wraps a figure across the seam of a looping map. On a bounded map the result falls outside the
  // view: 960 pixels wide, scrolled to 320, a figure at cell 5 goes from -160 to 800 and is
  // dropped below.
  if (px <= -32) px += mapW;
  if (py <= -32) py += mapH;
  const bool rear = HasRear(c.vehicle);
  const bool frontOff = px >= 640 || py >= 480;
  // A vehicle with a rear half goes on, since that half may be in view while the front is not.
  if (frontOff && !rear) return;

  int dir;
  const bool fixed = c.animType == kAnimFixed || c.animType == kAnimFixedNoFrames;
  // A one-shot direction comes first, then a turn command 4..7, then the animation type. Fixed
  // types ignore the one-shot.
  if (c.oneShot >= 0 && c.oneShot <= 3 && !fixed) {
    dir = c.oneShot;
  } else if (c.command >= 4 && c.command <= 7) {
    dir = c.command - 4;
  } else {
    switch (c.animType) {
      case kAnimSpinCw:
      case kAnimRandom:
        dir = c.animFrame & 3;
        break;
      case kAnimSpinCcw:
        // Frames 0, 1, 2, 3 give directions 0, 3, 2, 1, the reverse of the clockwise spin.
        dir = (4 - c.animFrame) % 4;
        break;
      case kAnimFixed:
      case kAnimFixedNoFrames:
        dir = c.facing & 3;
        break;
      default:
        dir = stepping ? c.command : (c.facing & 3);
        break;
    }
  }
  const int column =
      (c.animType == kAnimWalkNoFrames || c.animType == kAnimFixedNoFrames) ? 0 : c.animFrame % 2;
  if (c.display == kShown) {
    if (!frontOff) BlitFigure(c.graphic, c.graphic < 256 ? column : 0, dir, px, py);
    // Used up only when the character is displayed; a hidden one keeps its one-shot direction for
    // later.
    c.oneShot = -1;
    if (rear) {
      const int f = c.facing & 3;
      // The rear half lies one cell behind the front, opposite to the facing.
      int rx = px - kCell * kDx[f], ry = py - kCell * kDy[f];
      if (looping_) {
        if (rx <= -32) rx += mapW;
        if (ry <= -32) ry += mapH;
      }
      if (rx > -32 && ry > -32 && rx < 640 && ry < 480) {
        BlitFigure(c.vehicle == kWagon ? 62 : 63, column, f, rx, ry);
      }
    }
  }

  // Party ghosts pass through everything and take no cell.
  const bool ghost = c.display == kRemoved;
  if (!frontOff && !ghost) {
    // From the middle of a step the character takes up its target cell and gives up the one it
    // leaves.
    const bool atTarget = c.phase >= 2;
    const int cx = atTarget ? c.targetX : c.x, cy = atTarget ? c.targetY : c.y;
    const int col = ViewColumn(cx), row = ViewRow(cy);
    const int layer = std::clamp(c.layer, 0, 2);
    if (col <= 20 && row <= 15 && OccupancyGrid::Inside(layer, col, row)) {
      grid_.Set(layer, col, row, &c);
      c.onScreen = 1;
    }
    if (rear) {
      const int f = c.facing & 3;
      int bx = cx - kDx[f], by = cy - kDy[f];
      // The rear half blocks its own cell, with the same character entered. Set ignores cells
      // outside the grid.
      if (WrapCell(bx, by)) grid_.Set(layer, ViewColumn(bx), ViewRow(by), &c);
    }
  }
  // In the last phase of a step the direction just drawn becomes the facing, so the figure keeps
  // looking that way when it stops.
  if (c.phase == 3) c.facing = dir;
}

}  // namespace field

/*
 * Keeps one timed line of text and paints it over the finished picture. Show stores the text and
 * start time, NeedsFrame tells whether a frame is due, and Draw renders the text into a cached
 * texture when there is none for the current scale, then copies it with the opacity for its age.
 * The texture belongs to this object and depends on the renderer, so Forget must run before that
 * renderer is destroyed.
 */
#include "platform/backends/sdl/SdlNotice.h"

#include <algorithm>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Cp932.h"
#include "platform/Display.h"
#include "platform/Text.h"

namespace platform::detail {

namespace {
constexpr Rgb kBand{16, 16, 24};
constexpr Rgb kInk{255, 255, 255};
constexpr uint8_t kBandAlpha = 200;
}  // namespace

void SdlNotice::Show(const std::string& utf8, uint32_t nowMs) {
  if (utf8 != text_) {
    text_ = utf8;
    // Only a new text drops the texture; showing the same one again just restarts its time.
    Forget();
  }
  since_ = nowMs;
  active_ = true;
}

int SdlNotice::Opacity(uint32_t sinceMs) {
  if (sinceMs <= kShowMs) return 255;
  if (sinceMs >= kShowMs + kFadeMs) return 0;
  // Falls linearly: at 2250 ms it is 255 * 250 / 500 = 127.
  return static_cast<int>(255 * (kShowMs + kFadeMs - sinceMs) / kFadeMs);
}

bool SdlNotice::NeedsFrame(uint32_t nowMs) const {
  // The unsigned difference stays right when the millisecond counter wraps round.
  if (active_ && Opacity(nowMs - since_) > 0) return true;
  return drawn_;
}

void SdlNotice::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
  textureUnit_ = 0;
}

// On failure no texture is left and the notice stays active, so the next Draw tries again.
bool SdlNotice::Build(SDL_Renderer* renderer, int unit) {
  Forget();
  // Drawn at the window's size, so that it is as sharp as the window allows.
  std::shared_ptr<Font> font = Font::Create(FontSpec{-14 * unit, 400, ""});
  if (!font) return false;
  const std::string cp932 = Utf8ToCp932(text_);
  const int pad = 6 * unit;
  width_ = std::min(font->MeasureWidth(cp932) + 2 * pad, kDisplayWidth * unit);
  height_ = font->Height() + pad;
  Canvas canvas(width_, height_, RgbPixel(kBand));
  Rect r{pad, 0, width_ - pad, height_};
  DrawText(canvas, *font, cp932, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, kInk);
  std::vector<uint32_t> argb(static_cast<size_t>(width_) * height_);
  const uint32_t band = RgbPixel(kBand);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      // Only pixels of exactly the band's colour become translucent.
      const uint32_t p = canvas.At(x, y);
      // The band lets the picture show through a little; the letters do not.
      const uint32_t alpha = p == band ? kBandAlpha : 0xFF;
      argb[static_cast<size_t>(y) * width_ + x] = (alpha << 24) | (p & 0x00FFFFFFu);
    }
  texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width_,
                               height_);
  if (texture_ == nullptr) return false;
  SDL_UpdateTexture(texture_, nullptr, argb.data(), width_ * 4);
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  textureUnit_ = unit;
  return true;
}

void SdlNotice::Draw(SDL_Renderer* renderer, const SDL_Rect& box, uint32_t nowMs) {
  drawn_ = false;
  if (!active_) return;
  const int opacity = Opacity(nowMs - since_);
  if (opacity <= 0) {
    // With drawn_ already cleared, NeedsFrame now returns false until the next Show.
    active_ = false;
    return;
  }
  const int unit = std::max(1, box.h / kDisplayHeight);
  if (texture_ == nullptr || textureUnit_ != unit) {
    if (!Build(renderer, unit)) return;
  }
  // This multiplies the alpha of each pixel, so band and letters fade together.
  SDL_SetTextureAlphaMod(texture_, static_cast<Uint8>(opacity));
  const int margin = 8 * unit;
  const SDL_Rect to{box.x + margin, box.y + box.h - margin - height_, std::min(width_, box.w),
                    height_};
  SDL_RenderCopy(renderer, texture_, nullptr, &to);
  drawn_ = true;
}

}  // namespace platform::detail
